// Waves, the march with its turns and descents, acid, landings, the speed-up on a
// kill and the fleet's drawing.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "fleet/fleet.h"
#include "test_support.h"

namespace {

using Sounds = std::vector<std::string>;

// Checks wave layout, the fleet's per-frame pass, landings and drawing through global state: the
// game record, the invader and building arrays, and the headless logs of sounds and pictures. Most
// tests put invaders into chosen slots, set a sideways speed, run updateFleet once per simulated
// frame and compare the result with worked numbers. The wave tests set the preceding wave and let
// advanceWave lay out the next one. State carries over within a test, so loops over cases rebuild
// whatever the previous case could have changed.
class FleetTest : public GameTest {
 protected:
  // A live invader at (x, y), the fleet marching sideways by dx.
  static Invader& place(int slot, float x, float y, int32_t hp = 10) {
    // Overwrites the whole slot, so acid, freeze and animation left by an earlier case are gone.
    // Current and maximum hit points start equal, which makes the invader unhurt for drawing.
    invaders[slot] = Invader{.animPhase = 0, .acidFrames = 0, .x = x, .y = y,
                             .frozenFrames = 0, .hp = hp, .maxHp = hp};
    return invaders[slot];
  }

  // Clears any descent in progress, so the next updateFleet moves the fleet sideways. It leaves
  // nextFleetDx alone; a test that calls moveInvader directly has to set that itself.
  static void march(float dx) {
    game.fleetDx = dx;
    game.fleetDy = 0.0f;
    game.descentFrames = 0;
  }

  // Scans the whole array for non-zero hit points, so it also notices invaders outside the slots a
  // wave should fill.
  static int liveCount() {
    return static_cast<int>(std::count_if(invaders.begin(), invaders.end(),
                                          [](const Invader& i) { return i.hp != 0; }));
  }

  // The wave after `previous`, laid out on an empty fleet.
  static void nextWaveAfter(uint8_t previous) {
    // advanceWave steps on from game.wave, so the preceding number goes in here. Emptying the
    // fleet keeps leftovers of an earlier layout out of liveCount.
    game.wave = previous;
    clearFleet();
    advanceWave();
  }
};

// Expected layout of one wave. perRow follows from the spacing: columns start at x 32 and must
// stay below 576, so spacing 48 gives 12 (the last at 32 + 11 * 48 = 560), 36 gives 16 and 144
// gives 4.
struct WaveRow {
  int wave;
  int count;
  int hp;
  float speed;
  float spacing;
  int perRow;
};

class WaveTable : public FleetTest, public ::testing::WithParamInterface<WaveRow> {};

TEST_P(WaveTable, LaysOutTheWave) {
  const WaveRow& row = GetParam();
  // Starting from nothing keeps the income below the cap of 160, so it can be read off directly:
  // even wave 255 pays just 255 / 2 = 127.
  game.money = 0;
  nextWaveAfter(static_cast<uint8_t>(row.wave - 1));
  EXPECT_EQ(game.wave, row.wave);
  EXPECT_EQ(game.money, row.wave / 2);
  EXPECT_EQ(liveCount(), row.count);
  EXPECT_NE(invaders[row.count - 1].hp, 0);
  EXPECT_EQ(invaders[0].hp, row.hp);
  EXPECT_EQ(invaders[0].maxHp, row.hp);
  EXPECT_NEAR(game.fleetDx, row.speed, 5e-5);
  // Wave 8 has a single invader and so no gap to measure; its spacing is exercised by the full
  // formation below.
  if (row.count > 1) {
    EXPECT_EQ(invaders[1].x - invaders[0].x, row.spacing);
  }

  // A full formation with the same spacing shows the length of a row.
  setUpWave(255, 1, 1.0f, row.spacing);
  // The loop has no bound of its own. It ends because 255 invaders at no more than 16 per row are
  // sure to reach a second row with a different y.
  int perRow = 0;
  while (invaders[perRow].y == invaders[0].y) ++perRow;
  EXPECT_EQ(perRow, row.perRow);
  EXPECT_EQ(invaders[perRow].x, 32.0f);
  EXPECT_LT(invaders[perRow - 1].x, 576.0f);
}

// The remainder of the wave by 4 picks the kind: in these rows 1 and 2 use spacing 48, 3 uses 36
// and 0 uses 144. Waves 7 and 51 have four invaders per wave number (28 and 204), while 127 and
// 255 stop at 255.
INSTANTIATE_TEST_SUITE_P(
    Fleet, WaveTable,
    ::testing::Values(WaveRow{5, 10, 8, 0.4f, 48, 12}, WaveRow{6, 6, 4, 0.66f, 48, 12},
                      WaveRow{7, 28, 5, 0.36f, 36, 16}, WaveRow{8, 1, 110, 0.416f, 144, 4},
                      WaveRow{9, 18, 12, 0.56f, 48, 12}, WaveRow{50, 50, 29, 3.3f, 48, 12},
                      WaveRow{51, 204, 30, 1.68f, 36, 16}, WaveRow{52, 10, 620, 1.824f, 144, 4},
                      WaveRow{53, 106, 64, 2.32f, 48, 12}, WaveRow{100, 20, 2260, 3.36f, 144, 4},
                      WaveRow{127, 255, 180, 3.96f, 36, 16},
                      WaveRow{174, 174, 337, 10.74f, 48, 12},
                      WaveRow{255, 255, 721, 7.8f, 36, 16}),
    [](const ::testing::TestParamInfo<WaveRow>& info) {
      // GoogleTest needs unique names within a suite, so a wave can appear in the table just once.
      return "Wave" + std::to_string(info.param.wave);
    });

// Over all 256 waves, the limits every wave keeps: at most 255 invaders that fit the
// hit points' 16 bits, a fleet that marches right, a formation of one of the three
// spacings, money up to the cap, and each of the four kinds of wave never easier than
// its kind four waves before.
TEST_F(FleetTest, EveryWaveKeepsTheLimits) {
  struct Seen {
    int count = 0;
    int hp = 0;
    float speed = 0.0f;
    float spacing = 0.0f;
  };
  // Kept for all waves, because each one is compared with the entry four places back.
  Seen seen[256];
  for (int w = 0; w < 256; ++w) {
    SCOPED_TRACE("wave " + std::to_string(w));
    // One below the cap, so any income lands exactly on 160. Waves 0 and 1 pay wave / 2 = 0 and
    // leave 159; wave 2 pays 1, and larger incomes are cut off.
    game.money = 159;
    // Adding 255 and narrowing to 8 bits is a step back by one that also works at the start: w = 0
    // gives 255, whose successor wraps to 0, and w = 1 gives 256, which narrows to 0.
    nextWaveAfter(static_cast<uint8_t>(w + 255));
    ASSERT_EQ(game.wave, w);
    EXPECT_EQ(game.money, w < 2 ? 159 : 160);
    Seen& now = seen[w];
    now.count = liveCount();
    // Stored before the empty waves are skipped, because wave 8 compares its speed with that of
    // wave 4, which has no invaders.
    now.speed = game.fleetDx;
    // The wrap's wave 0 and the first of the big invaders' waves have none.
    if (w == 0 || w == 4) {
      EXPECT_EQ(now.count, 0);
      continue;
    }
    ASSERT_GE(now.count, 1);
    ASSERT_LE(now.count, 255);
    now.hp = invaders[0].hp;
    EXPECT_GE(now.hp, 1);
    EXPECT_LE(now.hp, 65535);
    for (int i = 0; i < now.count; ++i) {
      ASSERT_EQ(invaders[i].hp, now.hp) << "invader " << i;
      ASSERT_EQ(invaders[i].maxHp, now.hp) << "invader " << i;
    }
    EXPECT_GT(now.speed, 0.0f);
    EXPECT_LT(now.speed, 16.0f);
    if (now.count > 1) {
      now.spacing = invaders[1].x - invaders[0].x;
      EXPECT_TRUE(now.spacing == 36.0f || now.spacing == 48.0f || now.spacing == 144.0f)
          << now.spacing;
    }
    // Waves 1 to 3 have no earlier wave of their kind with invaders; wave 5, compared with wave 1,
    // is the first to go on.
    if (w <= 4) continue;
    const Seen& before = seen[w - 4];
    EXPECT_GE(now.count, before.count);
    EXPECT_GE(now.hp, before.hp);
    EXPECT_GT(now.speed, before.speed);
    // The spacing stays 0 in the record of a wave with fewer than two invaders, so it can be
    // compared only when both waves had a gap to measure.
    if (now.count > 1 && before.count > 1) {
      EXPECT_EQ(now.spacing, before.spacing);
    }
  }
}

TEST_F(FleetTest, FirstWaveIsOneRowAboveTheField) {
  advanceWave();
  EXPECT_EQ(game.wave, 5);
  // The wave's income is 5 / 2 = 2, so 17 means the game starts with 15.
  EXPECT_EQ(game.money, 17);
  EXPECT_EQ(liveCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(invaders[i].x, 32.0f + 48.0f * static_cast<float>(i));
    EXPECT_NEAR(invaders[i].y, -28.2353f, 1e-4);
    EXPECT_EQ(invaders[i].animPhase, i % 2 * 32);
    EXPECT_EQ(invaders[i].hp, 8);
  }
  EXPECT_EQ(game.descentFrames, 30);
  // The opening descent divides by 30 but moves down on 29 frames, so the row drops 29 * 32 / 30 =
  // 30.93 pixels, from -28.24 to about 2.70. A descent after a turn divides by one frame less and
  // covers the full 32.
  EXPECT_EQ(game.fleetDy, 32.0f / 30.0f);

  // The next row starts on the other picture, so the pictures form a checkerboard.
  setUpWave(14, 3, 1.0f, 48.0f);
  EXPECT_EQ(invaders[12].x, 32.0f);
  EXPECT_EQ(invaders[12].y, invaders[0].y + 32.0f);
  // The starting phase depends on row plus column, not on the slot. Slot 12 is even but sits in
  // row 1, column 0, so it starts at 32; slot 13, in row 1, column 1, starts at 0.
  EXPECT_EQ(invaders[12].animPhase, 32);
  EXPECT_EQ(invaders[13].animPhase, 0);
}

TEST_F(FleetTest, WaveCounterWrapsToAnEmptyWaveZero) {
  game.money = 0;
  nextWaveAfter(255);
  EXPECT_EQ(game.wave, 0);
  EXPECT_TRUE(isFleetEmpty());
  advanceWave();
  EXPECT_EQ(game.wave, 1);
  EXPECT_EQ(liveCount(), 2);
  EXPECT_EQ(invaders[0].hp, 4);
  // Integer division makes the income of wave 1 zero.
  EXPECT_EQ(game.money, 0);

  // No new wave once the lives are gone.
  clearFleet();
  game.lives = 0;
  advanceWave();
  EXPECT_EQ(game.wave, 1);
  EXPECT_TRUE(isFleetEmpty());
}

// The opening descent moves the fleet down on 29 frames and sideways on the 30th; a
// frozen invader covers half of both.
TEST_F(FleetTest, OpeningDescent) {
  advanceWave();
  // Long enough to outlast the 30 updates below, since a freeze loses one frame per update; the
  // invader therefore moves at half speed throughout.
  invaders[1].frozenFrames = 100;
  const float y0 = invaders[0].y;
  for (int frame = 1; frame <= 29; ++frame) updateFleet();
  EXPECT_EQ(invaders[0].x, 32.0f);
  EXPECT_NEAR(invaders[0].y - y0, 29.0f * 32.0f / 30.0f, 1e-3);
  EXPECT_NEAR(invaders[1].y - y0, 29.0f * 16.0f / 30.0f, 1e-3);
  EXPECT_EQ(game.descentFrames, 1);

  const float yDone = invaders[0].y;
  // The last descent frame stops the vertical speed before moving, so y stays put and the sideways
  // march resumes in the same update. The frozen neighbour, which began at 32 + 48 = 80, moves
  // half of 0.4.
  updateFleet();
  EXPECT_EQ(invaders[0].y, yDone);
  EXPECT_EQ(invaders[0].x, 32.0f + 0.4f);
  EXPECT_EQ(invaders[1].x, 80.0f + 0.2f);
  EXPECT_EQ(game.fleetDy, 0.0f);
}

struct TurnCase {
  int wave;
  int frames;  // descent frames N: the drop takes N - 1 of them
};

class TurnDescent : public FleetTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnDescent, DropsThirtyTwoPixels) {
  const TurnCase& c = GetParam();
  game.wave = static_cast<uint8_t>(c.wave);
  // One step short of turning: the update first moves the invader to 593 and then turns the fleet,
  // so the crossing step is kept and the way back starts from 593.
  place(0, 592.0f, 100.0f);
  march(1.0f);
  updateFleet();
  EXPECT_EQ(invaders[0].x, 593.0f);
  EXPECT_EQ(game.descentFrames, c.frames);
  EXPECT_EQ(game.fleetDx, -1.0f);
  // The drop is spread over one frame less than the counter: wave 5 has 30 frames, and 29 moves of
  // 32 / 29 make 32 pixels. A counter of 1 would divide by zero; the smallest in the table is 2,
  // which drops all 32 pixels in one frame.
  EXPECT_EQ(game.fleetDy, 32.0f / static_cast<float>(c.frames - 1));

  for (int frame = 1; frame < c.frames; ++frame) updateFleet();
  EXPECT_EQ(invaders[0].x, 593.0f);
  EXPECT_NEAR(invaders[0].y, 132.0f, 1e-3);
  // The last counted frame brings the first step in the new direction, with no further drop.
  updateFleet();
  EXPECT_EQ(invaders[0].x, 592.0f);
  EXPECT_NEAR(invaders[0].y, 132.0f, 1e-3);
}

// The count does not fall steadily with the wave: 158 takes 2 frames, 162 and 167 take 3, and 168
// takes 2 again.
INSTANTIATE_TEST_SUITE_P(Fleet, TurnDescent,
                         ::testing::Values(TurnCase{5, 30}, TurnCase{6, 14}, TurnCase{8, 29},
                                           TurnCase{22, 13}, TurnCase{158, 2},
                                           TurnCase{162, 3}, TurnCase{167, 3},
                                           TurnCase{168, 2}, TurnCase{174, 2},
                                           TurnCase{255, 2}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                           return "Wave" + std::to_string(info.param.wave);
                         });

TEST_F(FleetTest, OnlyTheFirstInvaderPastAnEdgeTurns) {
  struct Case {
    const char* name;
    // In the turning cases both invaders cross the edge in the same update, for example to 593 and
    // 592.5. Two reversals would cancel out and leave the old direction, which the check on
    // fleetDx would catch.
    float x0, x1, dx;
    bool turns;
  };
  const Case cases[] = {
      {"right", 592.0f, 591.5f, 1.0f, true},
      {"left", 16.0f, 15.8f, -1.0f, true},
      {"past the left edge marching right", 10.0f, 12.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest runs SetUp once per test, so the later cases call it themselves to begin from the
    // fixture's starting state.
    SetUp();
    place(0, c.x0, 100.0f);
    place(1, c.x1, 150.0f);
    march(c.dx);
    updateFleet();
    EXPECT_EQ(game.fleetDx, c.turns ? -c.dx : c.dx);
    EXPECT_EQ(game.descentFrames, c.turns ? 30 : 0);
  }
}

TEST_F(FleetTest, StepAndAnimationOfOneInvader) {
  struct Case {
    const char* name;
    bool frozen;
    float dx, dy;
    uint8_t phase;
    float moveX, moveY;
    uint8_t endPhase;
  };
  // The expected phases fit a step of six times the sideways speed, without its sign and cut to a
  // whole number: 0.3 gives 1 and 2.5 gives 15. Freezing halves it, so 2.5 gives 7. A descending
  // invader still animates by its sideways speed. The sum wraps at 256 before the check against
  // 63: 250 + 12 becomes 6 and stays, while 60 + 15 = 75 restarts at 0.
  const Case cases[] = {
      {"marching", false, 0.3f, 0.0f, 0, 0.3f, 0.0f, 1},
      {"frozen below a third", true, 0.3f, 0.0f, 5, 0.15f, 0.0f, 5},
      {"frozen leftward", true, -2.5f, 0.0f, 0, -1.25f, 0.0f, 7},
      {"descending", false, 2.5f, 1.5f, 0, 0.0f, 1.5f, 15},
      {"frozen descending", true, 2.5f, 1.5f, 0, 0.0f, 0.75f, 7},
      {"step capped at 31", false, 10.74f, 0.0f, 20, 10.74f, 0.0f, 51},
      {"past 63 restarts at 0", false, 2.5f, 0.0f, 60, 2.5f, 0.0f, 0},
      {"8-bit wrap first", false, 2.0f, 0.0f, 250, 2.0f, 0.0f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Invader& invader = place(0, 300.0f, 100.0f);
    invader.animPhase = c.phase;
    invader.frozenFrames = c.frozen ? 5 : 0;
    game.fleetDx = c.dx;
    game.fleetDy = c.dy;
    // moveInvader is called without updateFleet around it, so the case supplies this value along
    // with both speeds.
    game.nextFleetDx = c.dx;
    moveInvader(invader);
    EXPECT_EQ(invader.x, 300.0f + c.moveX);
    EXPECT_EQ(invader.y, 100.0f + c.moveY);
    EXPECT_EQ(invader.animPhase, c.endPhase);
    EXPECT_EQ(invader.frozenFrames, c.frozen ? 4 : 0);
  }
}

TEST_F(FleetTest, AcidEatsOnePointInFiveFramesWithAcidUp) {
  for (bool acidUp : {false, true}) {
    SCOPED_TRACE(acidUp ? "AcidUp" : "no AcidUp");
    SetUp();
    game.research[static_cast<int>(ResearchId::AcidUp)] = acidUp ? 1 : 0;
    march(0.0f);
    place(0, 300.0f, 100.0f).acidFrames = 30;
    std::vector<int> hp;
    // One frame longer than the acid. Six frames find a multiple of five left (30 down to 5),
    // which takes 10 hit points to 4; the 31st finds 0 and must not eat another point.
    for (int frame = 0; frame < 31; ++frame) {
      updateFleet();
      hp.push_back(invaders[0].hp);
    }
    // Frames 1, 6, 11, ... find 30, 25, 20, ... frames of acid left.
    const std::vector<int> withAcidUp = {9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 6,
                                         6, 6, 6, 6, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(hp, acidUp ? withAcidUp : std::vector<int>(31, 10));
    EXPECT_EQ(invaders[0].acidFrames, 0);
  }
}

TEST_F(FleetTest, KillSpeedsTheFleetUpButCapsOnlyRightward) {
  struct Case {
    float dx, expected;
  };
  // The cap can also slow a fleet down: a kill at 10.74 brings it to 6. At 5.9 the product 6.195
  // is cut to 6, and 5.0 reaches 5.25 freely. Leftward, -10.74 grows to about -11.28 because no
  // cap applies there.
  const Case cases[] = {
      {10.74f, 6.0f}, {5.9f, 6.0f}, {5.0f, 5.0f * 1.05f}, {-10.74f, -10.74f * 1.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    place(0, 300.0f, 100.0f, 3);
    march(c.dx);
    damageInvader(0, 3);
    EXPECT_EQ(invaders[0].hp, 0);
    EXPECT_EQ(game.fleetDx, c.expected);
    EXPECT_EQ(game.nextFleetDx, c.expected);
    // Taking the sounds also empties the log; without that, the second case would find two
    // entries.
    EXPECT_EQ(headless::takeSounds(), Sounds{"boom.wav"});
  }
}

// A kill later in the pass than a turn keeps the march's direction, but the descent
// stays ordered.
TEST_F(FleetTest, AcidKillAfterATurnKeepsTheDirection) {
  game.research[static_cast<int>(ResearchId::AcidUp)] = 1;
  place(0, 592.0f, 100.0f);
  // Slot 1 is handled after slot 0 has ordered the turn. Five frames of acid left is a biting
  // frame, so its single hit point goes in this pass. The speed-up works from the unturned speed,
  // giving 1.05 instead of -1.05, while the drop of 32 / 29 per frame stands.
  place(1, 300.0f, 100.0f, 1).acidFrames = 5;
  march(1.0f);
  updateFleet();
  EXPECT_EQ(invaders[1].hp, 0);
  EXPECT_EQ(game.fleetDx, 1.05f);
  EXPECT_EQ(game.descentFrames, 30);
  EXPECT_EQ(game.fleetDy, 32.0f / 29.0f);
}

// A landing in wave 8 costs two units, each paid by a bunker if one is left and otherwise by a
// life. From 20 lives, one bunker therefore gives one save, one loss and 19 lives.
TEST_F(FleetTest, HeavyLandingSpendsBunkersBeforeLives) {
  struct Case {
    const char* name;
    std::vector<std::pair<BuildingType, int>> bunkersIn;  // type and upgrade entry
    int lives;
    Sounds sounds;
    long bunkersLeft;
  };
  const Case cases[] = {
      {"no bunker", {}, 18, {"land.wav", "land.wav"}, 0},
      {"one bunker", {{BuildingType::Mine, 3}}, 19, {"save.wav", "land.wav"}, 0},
      {"two bunkers in one mine", {{BuildingType::Mine, 0}, {BuildingType::Mine, 9}}, 20,
       {"save.wav", "save.wav"}, 0},
      {"three bunkers", {{BuildingType::Mine, 2}, {BuildingType::Mine, 7}, {BuildingType::Mine, 9}},
       20, {"save.wav", "save.wav"}, 1},
      {"a bunker only counts in a mine", {{BuildingType::Tank, 0}}, 18,
       {"land.wav", "land.wav"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    game.wave = 8;
    for (size_t i = 0; i < c.bunkersIn.size(); ++i) {
      Building& building = buildings[5];
      building.type = c.bunkersIn[i].first;
      building.upgrades[c.bunkersIn[i].second] = UpgradeId::Bunker;
    }
    // A bystander in an entry that no case uses for a bunker; the landing must take out bunkers
    // alone.
    buildings[5].upgrades[1] = UpgradeId::Damage;
    // Already past the ground line, so one update lands it although the march has no vertical
    // speed.
    place(0, 300.0f, 381.0f);
    march(0.5f);
    updateFleet();
    EXPECT_EQ(invaders[0].hp, 0);
    EXPECT_EQ(game.lives, c.lives);
    EXPECT_EQ(headless::takeSounds(), c.sounds);
    EXPECT_EQ(buildings[5].upgrades[1], UpgradeId::Damage);
    const auto& upgrades = buildings[5].upgrades;
    EXPECT_EQ(std::count(upgrades.begin(), upgrades.end(), UpgradeId::Bunker), c.bunkersLeft);
    // With bunkers in entries 2, 7 and 9, the survivor in 9 shows that they are spent from the
    // lowest entry up.
    if (c.bunkersIn.size() == 3) {
      EXPECT_EQ(upgrades[9], UpgradeId::Bunker);
    }
  }
}

TEST_F(FleetTest, LandingWithNoLivesLeftStillSounds) {
  game.wave = 5;
  game.lives = 0;
  place(0, 300.0f, 381.0f);
  march(0.5f);
  updateFleet();
  // The count must stay at zero and not step below it, while the sound plays as for any other
  // landing.
  EXPECT_EQ(game.lives, 0);
  EXPECT_EQ(headless::takeSounds(), Sounds{"land.wav"});
}

TEST_F(FleetTest, InvaderKilledByAcidOnTheGroundLineStillLands) {
  game.wave = 5;
  game.research[static_cast<int>(ResearchId::AcidUp)] = 1;
  place(0, 300.0f, 380.5f, 1).acidFrames = 5;
  march(0.5f);
  updateFleet();
  EXPECT_EQ(game.lives, 19);
  // The kill does not end the invader's turn in the pass: it booms first, then still lands and
  // costs a life, in that order.
  EXPECT_EQ(headless::takeSounds(), (Sounds{"boom.wav", "land.wav"}));
}

// A Swarm invader costs a life only on an odd draw: some of forty do, not all.
TEST_F(FleetTest, SwarmLandingsDependOnTheDraw) {
  game.wave = 7;
  // More lives than invaders, so the count cannot run out and hide a loss. The forty stand between
  // x 100 and 490, away from both edges, so no turn interferes.
  game.lives = 200;
  for (int i = 0; i < 40; ++i) place(i, 100.0f + 10.0f * static_cast<float>(i), 381.0f);
  march(0.1f);
  updateFleet();
  EXPECT_TRUE(isFleetEmpty());
  EXPECT_GT(game.lives, 160);
  EXPECT_LT(game.lives, 200);
  // Each lost life makes one sound, and a landing that costs nothing is silent.
  EXPECT_EQ(headless::takeSounds().size(), 200u - game.lives);
}

TEST_F(FleetTest, DrawTintsByHitPointsAcidAndFreeze) {
  struct Case {
    const char* name;
    uint8_t wave;
    int32_t hp;
    bool acid, frozen;
    uint8_t phase;
    const char* picture;
    float r, g, b;
  };
  // A hurt invader is dimmed to its share of hit points, here 2 / 8 = 0.25, with some channels
  // kept at full: red when plain, blue when frozen, green under acid, green and blue under both.
  // An unhurt one stays white whatever affects it. Phases up to 31 show the first picture and 32
  // to 63 the "b" picture.
  const Case cases[] = {
      {"unhurt", 5, 8, false, false, 0, "invader1.png", 1, 1, 1},
      {"unhurt under acid and frozen", 6, 8, true, true, 0, "invader3.png", 1, 1, 1},
      {"hurt", 5, 2, false, false, 31, "invader1.png", 1, 0.25f, 0.25f},
      {"frozen", 5, 2, false, true, 32, "invader1b.png", 0.25f, 0.25f, 1},
      {"acid", 7, 2, true, false, 0, "invader4.png", 0.25f, 1, 0.25f},
      {"acid and frozen", 8, 2, true, true, 63, "invader2b.png", 0.25f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFleet();
    game.wave = c.wave;
    Invader& invader = place(3, 40.0f, 60.0f, 8);
    invader.hp = c.hp;
    invader.acidFrames = c.acid ? 9 : 0;
    invader.frozenFrames = c.frozen ? 9 : 0;
    invader.animPhase = c.phase;
    // A second invader, beyond an empty slot, checks that gaps draw nothing and that pictures come
    // out in slot order.
    place(5, 200.0f, 60.0f);
    headless::clearDraws();
    drawFleet();
    const auto& draws = headless::currentDraws();
    ASSERT_EQ(draws.size(), 2u);
    const headless::Draw& d = draws[0];
    EXPECT_EQ(d.op, headless::DrawOp::Blend);
    EXPECT_STREQ(d.picture, c.picture);
    EXPECT_EQ(d.v[4], 40.0f);
    EXPECT_EQ(d.v[5], 60.0f);
    EXPECT_EQ(d.r, c.r);
    EXPECT_EQ(d.g, c.g);
    EXPECT_EQ(d.b, c.b);
    EXPECT_EQ(d.a, 1.0f);
    EXPECT_EQ(draws[1].v[4], 200.0f);
  }
}

// The first frame of a game in the real runner: wave 5 laid out and paid.
TEST(FleetSim, FirstFrameOfAGame) {
  const sim::Result r = sim::run(
      "mouse 320 100\nframes 1\npress left\nframes 1\nrelease left\nframes 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::vector<nlohmann::json> dumps = sim::dumps(r);
  ASSERT_EQ(dumps.size(), 1u);
  const nlohmann::json& d = dumps[0];
  EXPECT_EQ(d["state"]["wave"], 5);
  EXPECT_EQ(d["state"]["money"], 17);
  ASSERT_EQ(d["invaders"].size(), 10u);
  // The last of the ten columns: 32 + 9 * 48 = 464. It is still the starting x because the opening
  // descent has not yet reached its sideways frame.
  EXPECT_EQ(d["invaders"][9][1], 464);
}

}  // namespace

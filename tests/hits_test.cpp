// How weapons touch invaders: damage, point hits, acid, blasts, the beam, missile
// homing and the tank's target search.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "test_support.h"
#include "weapons/weapons.h"

namespace {

using Sounds = std::vector<std::string>;

// Checks how each weapon picks invaders and what it does to them, calling the hit functions
// directly on invaders placed by their centre. Expected values come from worked damage, distances
// and speeds, and many cases sit exactly on a limit to show that it is excluded. Freeze and acid
// act through counters on the invader, research flags switch extra effects on, and a kill also
// changes the fleet's speed and the sound log. One test leaves the game aside and compares two
// ways of finding a beam's first touching sample. Cases in a loop share state, so each places its
// invaders anew.
class HitsTest : public GameTest {
 protected:
  // A live invader whose centre is (cx, cy).
  static Invader& placeAt(int slot, float cx, float cy, int32_t hp = 10) {
    // Positions are stored as the top left corner of a 32-pixel box, so the centre lies 16 pixels
    // further on both axes.
    invaders[slot] = Invader{.animPhase = 0, .acidFrames = 0, .x = cx - 16.0f,
                             .y = cy - 16.0f, .frozenFrames = 0, .hp = hp, .maxHp = hp};
    return invaders[slot];
  }

  // Switches research on and never off; tests that need both settings in one loop write the flag
  // themselves.
  static void own(ResearchId id) { game.research[static_cast<int>(id)] = 1; }
};

TEST_F(HitsTest, BoxEdgesMiss) {
  struct Case {
    float x, y;
    bool hit;
  };
  // The box runs from (100, 200) to (132, 232).
  const Case cases[] = {
      {100.0f, 216.0f, false},    {132.0f, 216.0f, false},    {116.0f, 200.0f, false},
      {116.0f, 232.0f, false},    {100.001f, 216.0f, true},   {131.999f, 216.0f, true},
      {116.0f, 200.001f, true},   {116.0f, 231.999f, true},   {99.0f, 216.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    // Placed afresh for each point, so a hit in an earlier case does not lower the starting 10 hit
    // points.
    placeAt(0, 116.0f, 216.0f);
    EXPECT_EQ(hitInvaderAt(c.x, c.y, 1), c.hit);
    EXPECT_EQ(invaders[0].hp, c.hit ? 9 : 10);
  }
}

TEST_F(HitsTest, LowestLiveSlotTakesTheHit) {
  struct Case {
    const char* name;
    bool freezeShot;
    bool slot1Frozen;
    int hitSlot;
  };
  const Case cases[] = {
      {"bullet", false, false, 1},
      {"bullet through a frozen one", false, true, 1},
      {"shard passes the frozen one", true, true, 2},
      {"shard", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both boxes contain the shot at (120, 118), and slot 2's centre is the nearer one. Slot 1
    // still takes the hit, so slot order decides and not distance.
    placeAt(2, 116.0f, 116.0f);
    placeAt(1, 126.0f, 120.0f).frozenFrames = c.slot1Frozen ? 5 : 0;
    const bool hit = c.freezeShot ? freezeInvaderAt(120.0f, 118.0f, 3, 40)
                                  : hitInvaderAt(120.0f, 118.0f, 3);
    EXPECT_TRUE(hit);
    EXPECT_EQ(invaders[1].hp, c.hitSlot == 1 ? 7 : 10);
    EXPECT_EQ(invaders[2].hp, c.hitSlot == 2 ? 7 : 10);
    if (c.freezeShot) {
      EXPECT_EQ(invaders[c.hitSlot].frozenFrames, 40);
    }
  }
}

TEST_F(HitsTest, FreezeHitFreezesOnlySurvivorsWithTheLow16Bits) {
  placeAt(0, 116.0f, 116.0f, 5);
  // The duration is cut to 16 bits: 65536 + 7 leaves 7 frames. A multiple of 65536 would therefore
  // leave no freeze at all.
  EXPECT_TRUE(freezeInvaderAt(116.0f, 116.0f, 1, 65536 + 7));
  EXPECT_EQ(invaders[0].frozenFrames, 7);

  // One hit point, so the shard kills. A dead invader gets no freeze here, unlike one killed by
  // the beam.
  placeAt(1, 216.0f, 116.0f, 1);
  EXPECT_TRUE(freezeInvaderAt(216.0f, 116.0f, 1, 40));
  EXPECT_EQ(invaders[1].hp, 0);
  EXPECT_EQ(invaders[1].frozenFrames, 0);
  EXPECT_FALSE(freezeInvaderAt(400.0f, 116.0f, 1, 40));
}

TEST_F(HitsTest, DamageDoublesUnderAcidThenPiercesIn16Bits) {
  struct Case {
    uint16_t amount;
    bool acid, pierce;
    int32_t loss;
  };
  // Acid doubles first, then piercing adds a third, rounded down, so 2 stays 2 and 3 becomes 4.
  // Each step wraps at 65536: 59999 doubles to 119998 and wraps to 54462; adding 18154 gives
  // 72616, which wraps to 7080. Wrapping just once at the end would give a different number.
  const Case cases[] = {
      {3, false, false, 3},         {3, true, false, 6},          {3, false, true, 4},
      {3, true, true, 8},           {2, false, true, 2},          {59999, false, false, 59999},
      {59999, false, true, 14462},  {59999, true, false, 54462},  {59999, true, true, 7080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + (c.acid ? " acid" : "") + (c.pierce ? " pierce" : ""));
    game.research[static_cast<int>(ResearchId::Pierce)] = c.pierce ? 1 : 0;
    // More hit points than the largest loss in the table, so no case kills and the sound log has
    // to stay empty.
    placeAt(0, 116.0f, 116.0f, 100000).acidFrames = c.acid ? 10 : 0;
    damageInvader(0, c.amount);
    EXPECT_EQ(invaders[0].hp, 100000 - c.loss);
  }
  EXPECT_TRUE(headless::takeSounds().empty());
}

TEST_F(HitsTest, KillStopsAtZeroAndSpeedsTheFleetUp) {
  game.fleetDx = 1.0f;
  placeAt(0, 116.0f, 116.0f, 8);
  // Overkill is cut to exactly zero. Liveness is tested as hit points other than zero, so a
  // negative remainder would count as alive.
  damageInvader(0, 200);
  EXPECT_EQ(invaders[0].hp, 0);
  EXPECT_EQ(game.fleetDx, 1.05f);
  EXPECT_EQ(headless::takeSounds(), Sounds{"boom.wav"});
}

// The drop's own acid does not double its hit; the splash reaches centres strictly
// within the radius, and a killed invader still takes the acid.
TEST_F(HitsTest, AcidHitThenSplash) {
  struct Case {
    float radius;
    int32_t hp;
    bool splashed;
  };
  // Slot 1 is 40 pixels from the drop, so a radius of 41 reaches it and 40 does not. In the last
  // case the direct hit kills slot 0, which must still carry the acid.
  const Case cases[] = {{41.0f, 10, true}, {40.0f, 10, false}, {41.0f, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    clearFleet();
    placeAt(0, 116.0f, 116.0f, c.hp);
    placeAt(1, 156.0f, 116.0f);
    placeAt(2, 300.0f, 116.0f);
    EXPECT_TRUE(acidInvaderAt(116.0f, 116.0f, 4, 30, c.radius));
    // A loss of 4 and not 8 shows that the damage is dealt before the acid is laid on.
    EXPECT_EQ(invaders[0].hp, c.hp - 4);
    EXPECT_EQ(invaders[0].acidFrames, 30);
    EXPECT_EQ(invaders[1].acidFrames, c.splashed ? 30 : 0);
    EXPECT_EQ(invaders[1].hp, 10);
    EXPECT_EQ(invaders[2].acidFrames, 0);
  }
  // The splash depends on a direct hit. Slot 2 is 200 pixels away, well inside the radius of 1000,
  // but the drop touches no box, so nothing is splashed.
  EXPECT_FALSE(acidInvaderAt(500.0f, 116.0f, 4, 30, 1000.0f));
  EXPECT_EQ(invaders[2].acidFrames, 0);
}

TEST_F(HitsTest, BlastDamagesAndGravityPulls) {
  struct Case {
    const char* name;
    bool gravity;
    float kx, ky, radius;
    uint16_t damage;
    int32_t hp;
    float x, y;
  };
  // The invader's box starts at (100, 100); its centre is (116, 116).
  const Case cases[] = {
      {"plain", false, 120.0f, 90.0f, 40.0f, 2, 8, 100.0f, 100.0f},
      {"pulled across and up", true, 120.0f, 90.0f, 40.0f, 2, 8, 110.0f, 95.0f},
      {"below the top edge: across only", true, 130.0f, 120.0f, 40.0f, 2, 8, 115.0f, 100.0f},
      {"killed: not pulled", true, 120.0f, 90.0f, 40.0f, 10, 0, 100.0f, 100.0f},
      {"on the radius: missed", true, 116.0f, 156.0f, 40.0f, 2, 10, 100.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.research[static_cast<int>(ResearchId::Gravity)] = c.gravity ? 1 : 0;
    placeAt(0, 116.0f, 116.0f);
    blastInvaders(c.kx, c.ky, c.radius, c.damage);
    EXPECT_EQ(invaders[0].hp, c.hp);
    EXPECT_EQ(invaders[0].x, c.x);
    EXPECT_EQ(invaders[0].y, c.y);
  }
}

// However many samples come near it, an invader takes one hit and one freeze, and a
// killed one is frozen too.
TEST_F(HitsTest, BeamHitsEachNearInvaderOnce) {
  game.fleetDx = 1.0f;
  // The beam reaches centres less than 32 pixels away: slot 1 at 31 is hit and slot 2 at 33 is
  // not. Slot 3's short freeze is replaced by the new 40 frames.
  placeAt(0, 300.0f, 200.0f);
  placeAt(1, 331.0f, 150.0f);
  placeAt(2, 333.0f, 250.0f);
  placeAt(3, 280.0f, 100.0f).frozenFrames = 3;
  placeAt(4, 300.0f, 300.0f, 2);
  beamInvaders(300.0f, 416.0f, 300.0f, 0.0f, 3, 40);
  const int32_t hp[] = {7, 7, 10, 7, 0};
  const int32_t frozen[] = {40, 40, 0, 40, 40};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(invaders[i].hp, hp[i]) << i;
    EXPECT_EQ(invaders[i].frozenFrames, frozen[i]) << i;
  }
  EXPECT_EQ(game.fleetDx, 1.05f);
  EXPECT_EQ(headless::takeSounds(), Sounds{"boom.wav"});
  // Without the freeze research the beam must leave no shards behind.
  EXPECT_EQ(projectiles[0].kind, ProjectileKind::Free);
}

// A 320-pixel beam samples every pixel from its start up to, not including, its end.
TEST_F(HitsTest, BeamEndIsNotSampled) {
  struct Case {
    float cy;
    bool hit;
  };
  // Samples run from y 400 down to 81. A centre at 49 is exactly 32 from the last one and misses,
  // but would be 31 from the end point at 80, so a hit there would mean that the end is sampled.
  // At the start, 432 is exactly 32 away and misses too.
  const Case cases[] = {{49.0f, false}, {49.5f, true}, {432.0f, false}, {431.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cy);
    placeAt(0, 100.0f, c.cy);
    beamInvaders(100.0f, 400.0f, 100.0f, 80.0f, 1, 40);
    EXPECT_EQ(invaders[0].hp, c.hit ? 9 : 10);
  }
}

TEST_F(HitsTest, BeamThrowsFreezeShardPairsWithFreezeResearch) {
  own(ResearchId::FreezeResearch);
  placeAt(0, 300.0f, 200.0f);
  placeAt(1, 500.0f, 200.0f);
  placeAt(2, 300.0f, 100.0f);
  beamInvaders(300.0f, 416.0f, 300.0f, 0.0f, 1, 45);
  struct Shard {
    float x, y, vx;
  };
  // Each invader hit by the beam yields a pair at its centre, leftward shard first, in slot order.
  // Slot 1 is out of reach and adds none. The shards pass on the beam's freeze time as their
  // parameter.
  const Shard shards[] = {{300, 200, -8}, {300, 200, 8}, {300, 100, -8}, {300, 100, 8}};
  for (int i = 0; i < 4; ++i) {
    const Projectile& p = projectiles[i];
    EXPECT_EQ(p.kind, ProjectileKind::FreezeShard) << i;
    EXPECT_EQ(p.x, shards[i].x);
    EXPECT_EQ(p.y, shards[i].y);
    EXPECT_EQ(p.vx, shards[i].vx);
    EXPECT_EQ(p.vy, 0.0f);
    EXPECT_EQ(p.damage, 1);
    EXPECT_EQ(p.param, 45.0f);
  }
  EXPECT_EQ(projectiles[4].kind, ProjectileKind::Free);
}

// The shards start inside the invader the beam froze, fly through it and through any
// other frozen one, and freeze the first unfrozen invader they enter.
TEST_F(HitsTest, FreezeShardsPassFrozenInvaders) {
  own(ResearchId::FreezeResearch);
  placeAt(0, 216.0f, 116.0f);
  // 40 pixels from the beam, so it is out of the beam's reach and only a shard can freeze it. The
  // right shard enters its box at x 248 on the fourth frame.
  placeAt(1, 256.0f, 116.0f);
  placeAt(2, 150.0f, 116.0f).frozenFrames = 500;
  beamInvaders(216.0f, 416.0f, 216.0f, 0.0f, 3, 40);
  ASSERT_EQ(invaders[0].frozenFrames, 40);
  ASSERT_EQ(invaders[1].frozenFrames, 0);
  // Only projectiles move here, so no freeze counts down and the exact 40 and 500 can be checked
  // afterwards. Forty steps of 8 pixels carry the left shard well past slot 2.
  for (int frame = 0; frame < 40; ++frame) updateProjectiles();
  EXPECT_EQ(invaders[0].hp, 7);
  // A shard deals 1 damage although the beam that threw it dealt 3.
  EXPECT_EQ(invaders[1].hp, 9);
  EXPECT_EQ(invaders[1].frozenFrames, 40);
  EXPECT_EQ(invaders[2].hp, 10);
  EXPECT_EQ(invaders[2].frozenFrames, 500);
}

// The shortcut must find the very sample the plain scan finds, on beams of every
// shape, including ones that graze invaders at 32 pixels.
TEST(Beam, ShortcutFindsTheSameFirstSample) {
  // The fixed seed makes each run test the same beams. The standard defines this generator's
  // output exactly, while its distributions may differ between libraries, so uniform does its own
  // scaling.
  std::mt19937 generator(20240607u);
  auto uniform = [&generator](float low, float high) {
    return low + (high - low) * static_cast<float>(generator() % 1000001u) / 1000000.0f;
  };
  // Both searches get the same start and the same step, one 320th of the beam. The result is the
  // index of the first touching sample, negative if none touches, and the caller uses it to count
  // hits.
  auto compare = [](float ax, float ay, float bx, float by, float kx, float ky) {
    const float sx = (bx - ax) / 320.0f;
    const float sy = (by - ay) / 320.0f;
    const int plain = beamFirstSamplePlain(ax, ay, sx, sy, kx, ky);
    EXPECT_EQ(beamFirstSample(ax, ay, sx, sy, kx, ky), plain)
        << ax << " " << ay << " " << bx << " " << by << " " << kx << " " << ky;
    return plain;
  };

  int hits = 0;
  int lateHits = 0;
  int grazes = 0;
  for (int beam = 0; beam < 4000; ++beam) {
    float ax = uniform(-100.0f, 740.0f);
    float ay = uniform(-100.0f, 580.0f);
    float bx = uniform(-400.0f, 1040.0f);
    float by = uniform(-100.0f, 580.0f);
    // Each shape gets an equal share of the beams, and remainders 6 and 7 keep the random ends.
    // Beams with no length or nearly none have steps at or close to zero, where a division by the
    // step would break down.
    switch (beam % 8) {
      case 0: bx = ax; by = ay; break;                 // no length at all
      case 1: bx = ax; break;                          // vertical
      case 2: by = ay; break;                          // horizontal
      case 3: bx = ax + uniform(-1e-3f, 1e-3f); break; // nearly vertical
      case 4: ax = std::round(ax) + 15.0f; ay = 416.0f; by = 0.0f; break;  // a tank's beam
      case 5: bx = ax + uniform(-0.5f, 0.5f); by = ay + uniform(-0.5f, 0.5f); break;
      default: break;
    }
    const float sx = (bx - ax) / 320.0f;
    const float sy = (by - ay) / 320.0f;
    for (int n = 0; n < 60; ++n) {
      // Centres around a sample, at 0 to 40 pixels, many right at 32.
      const int j = static_cast<int>(generator() % 340u) - 10;
      const float qx = ax + static_cast<float>(j) * sx;
      const float qy = ay + static_cast<float>(j) * sy;
      const float angle = uniform(0.0f, 6.2831853f);
      // A third of the centres lie within a ten-thousandth of the 32-pixel limit, where a rounding
      // difference between the two searches would change the answer.
      float distance = n % 3 == 0 ? 32.0f + uniform(-1e-4f, 1e-4f) : uniform(0.0f, 40.0f);
      float kx = qx + distance * std::cos(angle);
      float ky = qy + distance * std::sin(angle);
      if (n % 10 == 1) {  // exactly 32 pixels sideways or straight up
        kx = qx + (n % 20 == 1 ? 32.0f : 0.0f);
        ky = qy + (n % 20 == 1 ? 0.0f : -32.0f);
      }
      const int first = compare(ax, ay, bx, by, kx, ky);
      if (first >= 0) ++hits;
      // A hit at sample 0 needs no search along the beam, so hits further on are counted apart.
      if (first > 0) ++lateHits;
      const float dx = kx - qx;
      const float dy = ky - qy;
      // 1024 is 32 squared, so this counts centres within about 0.008 pixels of the limit from
      // their chosen point.
      if (std::fabs(dx * dx + dy * dy - 1024.0f) < 0.5f) ++grazes;
    }
  }
  // Far beyond the field the full scan is the answer; it must still agree.
  compare(3.0e7f, 1.0f, -3.0e7f, 2.0f, 0.0f, 1.5f);
  // All samples of this beam fall on one point. A centre 32 below it sits on the limit, and the
  // next call moves it to 31.9, just inside.
  compare(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 33.0f);
  compare(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 32.9f);
  // Guards against a test that passes because hardly anything was touched: out of 240000
  // comparisons, enough must be hits, late hits and near-limit centres.
  EXPECT_GT(hits, 50000);
  EXPECT_GT(lateHits, 40000);
  EXPECT_GT(grazes, 40000);
}

TEST_F(HitsTest, MissileHoming) {
  struct Centre {
    float x, y;
  };
  struct Case {
    const char* name;
    std::vector<Centre> centres;
    float vx, vy;
    bool close;
    float endVx, endVy;
  };
  // The missile is at (300, 300).
  const float nudged = -4.0f - 0.2f;
  // Each live invader adds 0.2 per axis towards itself, so two invaders up and to the right give
  // 0.4 and -4.4. Speeds stop at 6, and a zero x step becomes 0.1 if there is an invader.
  // Closeness fits a sum of whole-pixel distances below 32: 15.9 and 16.9 count as 15 + 16 = 31,
  // while 16 + 16 is too far. A close invader ends the search, so the one at (500, 100) adds
  // nothing.
  const Case cases[] = {
      {"no invader: untouched, even a zero x step", {}, 0.0f, -4.0f, false, 0.0f, -4.0f},
      {"every invader nudges", {{400, 100}, {500, 150}}, 0.0f, -4.0f, false, 0.2f + 0.2f,
       nudged - 0.2f},
      {"clamped", {{400, 100}}, 5.9f, -5.9f, false, 6.0f, -6.0f},
      {"a zero x step becomes 0.1", {{200, 100}}, 0.2f, -4.0f, false, 0.1f, nudged},
      {"straight above", {{300, 100}}, 0.0f, -4.0f, false, 0.1f, nudged},
      {"close by whole pixels", {{315.9f, 316.9f}, {500, 100}}, 0.0f, 0.0f, true, 0.2f, 0.2f},
      {"32 whole pixels is not close", {{316.0f, 316.0f}}, 0.0f, 0.0f, false, 0.2f, 0.2f},
      {"close to the left and above", {{284.1f, 283.2f}}, 1.0f, 1.0f, true, 1.0f - 0.2f,
       1.0f - 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFleet();
    for (size_t i = 0; i < c.centres.size(); ++i)
      placeAt(static_cast<int>(i) * 3, c.centres[i].x, c.centres[i].y);
    // Copies, because steerMissile changes the speeds it is given.
    float vx = c.vx;
    float vy = c.vy;
    EXPECT_EQ(steerMissile(300.0f, 300.0f, vx, vy), c.close);
    EXPECT_EQ(vx, c.endVx);
    EXPECT_EQ(vy, c.endVy);
  }
}

TEST_F(HitsTest, ColumnTargetIsTheLowestUnfrozenSlotStrictlyInTheBand) {
  struct Case {
    const char* name;
    std::vector<float> centres;  // slot i's centre x; negative: frozen at minus that
    uint16_t target;
  };
  // Band centre 116, half width 16: centres strictly between 84 and 148.
  const Case cases[] = {
      {"edges excluded", {84.0f, 148.0f, 147.9f}, 3},
      {"lowest slot, not the nearest", {200.0f, 147.0f, 116.0f}, 2},
      {"frozen never chosen", {-116.0f, -120.0f}, 0},
      {"frozen passed over", {-116.0f, 120.0f}, 2},
      {"no invader", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearFleet();
    for (size_t i = 0; i < c.centres.size(); ++i)
      placeAt(static_cast<int>(i), std::fabs(c.centres[i]), 100.0f).frozenFrames =
          c.centres[i] < 0 ? 9 : 0;
    EXPECT_EQ(findColumnTarget(116.0f, 16.0f), c.target);
  }
}

TEST_F(HitsTest, CentreOfALiveSlotOnly) {
  placeAt(4, 120.0f, 130.0f);
  float x = 1.0f;
  float y = 2.0f;
  // Takes the plain slot number, without the extra one that findColumnTarget adds to its result.
  invaderCentre(4, x, y);
  EXPECT_EQ(x, 120.0f);
  EXPECT_EQ(y, 130.0f);
  // An empty slot and the index just past the array must both leave the caller's values untouched,
  // so the coordinates are set again before each call.
  for (uint16_t slot : {uint16_t{5}, uint16_t{kInvaderSlots}}) {
    x = 1.0f;
    y = 2.0f;
    invaderCentre(slot, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
  }
}

}  // namespace

// The projectile pool: taking and reusing slots, the limits of the field, the
// lifetimes of flashes and beams, and what each kind does when it meets an invader.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "test_support.h"
#include "weapons/weapons.h"

namespace {

using Kind = ProjectileKind;
using Sounds = std::vector<std::string>;

// Fills the global pool and the invader array by hand, steps the pool with updateProjectiles() and
// reads the same globals back. Spawning returns the slot taken, or -1 when none is free, and a
// shot that turns into a flash stays in its own slot, so a test can follow one index throughout.
// Tests that loop over cases must empty the pool between them, because they expect their shot in
// slot 0.
void placeInvader(int slot, float x, float y, int32_t hp) {
  invaders[slot] = Invader{.animPhase = 0, .acidFrames = 0, .x = x, .y = y, .frozenFrames = 0,
                           .hp = hp, .maxHp = hp};
}

// These step to the nearest float beyond the limit, so a case pair tells a strict comparison from
// an inclusive one. The second argument of nextafter only gives the direction: a limit has to lie
// between -1000 and 1000, as -32, 512 and 672 do.
float justBelow(float limit) { return std::nextafter(limit, -1000.0f); }
float justAbove(float limit) { return std::nextafter(limit, 1000.0f); }

}  // namespace

using ProjectilesTest = GameTest;

TEST_F(ProjectilesTest, FullPoolRefusesAndTheFreedSlotIsTakenNext) {
  for (int i = 0; i < kProjectileSlots; ++i)
    ASSERT_EQ(spawnProjectile(Kind::Bullet, 1, 2, 3, 4, 5, 6), i);
  const auto before = projectiles;
  EXPECT_EQ(spawnProjectile(Kind::Missile, 9, 9, 9, 9, 9, 9), -1);
  // Comparing the bytes of the whole pool shows that the refused spawn wrote to no slot, not just
  // that it returned -1.
  EXPECT_EQ(std::memcmp(&before, &projectiles, sizeof projectiles), 0);

  projectiles[137].kind = Kind::Free;
  // A leftover value in the freed slot: spawning takes no effectFrames argument, so it has to set
  // the field to 0 itself, which is checked below. Of the two holes, 137 and 222, the lower one
  // goes first.
  projectiles[137].effectFrames = 99;
  projectiles[222].kind = Kind::Free;
  ASSERT_EQ(spawnProjectile(Kind::AcidDrop, 10, 20, -1, -8, 7, 16), 137);
  const Projectile& p = projectiles[137];
  EXPECT_EQ(p.kind, Kind::AcidDrop);
  EXPECT_EQ(p.x, 10.0f);
  EXPECT_EQ(p.y, 20.0f);
  EXPECT_EQ(p.vx, -1.0f);
  EXPECT_EQ(p.vy, -8.0f);
  EXPECT_EQ(p.damage, 7);
  EXPECT_EQ(p.effectFrames, 0);
  EXPECT_EQ(p.param, 16.0f);
  EXPECT_EQ(spawnProjectile(Kind::Bullet, 0, 0, 0, 0, 1, 0), 222);
  EXPECT_EQ(spawnProjectile(Kind::Bullet, 0, 0, 0, 0, 1, 0), -1);
}

// Shots standing still, so the position tested is the one given; every limit is
// strict and each kind has only the limits it has.
TEST_F(ProjectilesTest, FieldLimitsAreStrictAndPerKind) {
  struct Case {
    const char* name;
    Kind kind;
    float x, y;
    bool freed;
  };
  // Bullets are freed only past the top, missiles past any of the four sides, and shards and drops
  // past the left, right and top but not the bottom. The cases at 2000 and -2000 pin down the
  // limits that a kind does not have.
  const Case cases[] = {
      {"bullet at the top line", Kind::Bullet, 100, -32, false},
      {"bullet past the top", Kind::Bullet, 100, justBelow(-32), true},
      {"bullet far right", Kind::Bullet, 2000, 100, false},
      {"bullet far left", Kind::Bullet, -2000, 100, false},
      {"bullet far below", Kind::Bullet, 100, 2000, false},
      {"missile at the left line", Kind::Missile, -32, 100, false},
      {"missile past the left", Kind::Missile, justBelow(-32), 100, true},
      {"missile at the right line", Kind::Missile, 672, 100, false},
      {"missile past the right", Kind::Missile, justAbove(672), 100, true},
      {"missile at the top line", Kind::Missile, 100, -32, false},
      {"missile past the top", Kind::Missile, 100, justBelow(-32), true},
      {"missile at the bottom line", Kind::Missile, 100, 512, false},
      {"missile past the bottom", Kind::Missile, 100, justAbove(512), true},
      {"shard at the left line", Kind::FreezeShard, -32, 100, false},
      {"shard past the left", Kind::FreezeShard, justBelow(-32), 100, true},
      {"shard at the right line", Kind::FreezeShard, 672, 100, false},
      {"shard past the right", Kind::FreezeShard, justAbove(672), 100, true},
      {"shard at the top line", Kind::FreezeShard, 100, -32, false},
      {"shard past the top", Kind::FreezeShard, 100, justBelow(-32), true},
      {"shard far below", Kind::FreezeShard, 100, 2000, false},
      {"drop at the left line", Kind::AcidDrop, -32, 100, false},
      {"drop past the left", Kind::AcidDrop, justBelow(-32), 100, true},
      {"drop at the right line", Kind::AcidDrop, 672, 100, false},
      {"drop past the right", Kind::AcidDrop, justAbove(672), 100, true},
      {"drop at the top line", Kind::AcidDrop, 100, -32, false},
      {"drop past the top", Kind::AcidDrop, 100, justBelow(-32), true},
      {"drop far below", Kind::AcidDrop, 100, 2000, false},
  };
  for (const Case& c : cases) {
    clearProjectiles();
    ASSERT_EQ(spawnProjectile(c.kind, c.x, c.y, 0, 0, 1, 16), 0);
    updateProjectiles();
    EXPECT_EQ(projectiles[0].kind == Kind::Free, c.freed) << c.name;
  }
}

TEST_F(ProjectilesTest, BulletIsHitTestedOnlyUpToTheTopLine) {
  struct Case {
    const char* name;
    float y;
    int32_t hpAfter;
  };
  const Case cases[] = {
      {"at the top line", -32, 20 - 5},
      {"past the top", justBelow(-32), 20},
  };
  for (const Case& c : cases) {
    clearProjectiles();
    placeInvader(0, 80, -60, 20);  // its box holds both points
    spawnProjectile(Kind::Bullet, 100, c.y, 0, 0, 5, 0);
    updateProjectiles();
    // The bullet is gone in both cases, once because it hit and once because it left the field, so
    // only the invader's hp tells them apart: 15 after the hit, 20 when the field limit came
    // first.
    EXPECT_EQ(projectiles[0].kind, Kind::Free) << c.name;
    EXPECT_EQ(invaders[0].hp, c.hpAfter) << c.name;
  }
}

TEST_F(ProjectilesTest, FlashesShrinkForFifteenFramesAndBeamsLastEight) {
  struct Case {
    Kind kind;
    uint8_t damage;
    float param;
    int frames;
  };
  const Case cases[] = {
      {Kind::BlastFlash, 15, 32, 15},
      {Kind::AcidFlash, 15, 32, 15},
      {Kind::DischargeFlash, 15, 32, 15},
      {Kind::Beam, 1, 8, 8},
  };
  for (const Case& c : cases) {
    clearProjectiles();
    spawnProjectile(c.kind, 300, 200, 0, 0, c.damage, c.param);
    float size = c.param;
    // Checks the frames before the last one. A flash uses damage as its countdown: 14 updates take
    // it from 15 to 1 while param shrinks to 32 * 0.8^14, about 1.407, and the 15th update frees
    // the slot. A beam with param 8 must survive seven updates and go in the eighth.
    for (int frame = 1; frame < c.frames; ++frame) {
      updateProjectiles();
      ASSERT_EQ(projectiles[0].kind, c.kind) << static_cast<int>(c.kind) << " frame " << frame;
      if (c.kind == Kind::Beam) continue;
      size *= 0.8f;
      // The expected size is multiplied step by step in float, as a power computed at once could
      // round differently and fail this exact comparison.
      EXPECT_EQ(projectiles[0].param, size);
      EXPECT_EQ(projectiles[0].damage, c.damage - frame);
    }
    if (c.kind != Kind::Beam) {
      EXPECT_NEAR(projectiles[0].param, 1.407f, 0.001f);
    }
    updateProjectiles();
    EXPECT_EQ(projectiles[0].kind, Kind::Free) << static_cast<int>(c.kind);
  }
}

TEST_F(ProjectilesTest, KindsTheGameNeverMakesAreNeitherMovedNorDrawn) {
  projectiles[5] = Projectile{.x = 100, .y = 100, .vx = 3, .vy = 3, .kind = static_cast<Kind>(9),
                              .damage = 1, .effectFrames = 0, .param = 4};
  // The slot is not Free, yet its x stays at 100 in spite of a vx of 3, and its param of 4 neither
  // shrinks nor counts down.
  updateProjectiles();
  drawProjectiles();
  EXPECT_EQ(projectiles[5].x, 100.0f);
  EXPECT_EQ(projectiles[5].param, 4.0f);
  EXPECT_TRUE(headless::currentDraws().empty());
}

// The missile explodes where it is after moving; the blast follows Gravity while the
// flash keeps the unwidened radius, and a flash beyond the field is not kept.
TEST_F(ProjectilesTest, MissileBlastsAndTurnsIntoAFlash) {
  struct Case {
    const char* name;
    bool gravity;
    float y;
    bool flashKept;
    int32_t farHpAfter;
  };
  const Case cases[] = {
      {"plain", false, 200, true, 50},
      {"gravity widens the blast to 48", true, 200, true, 50 - 7},
      {"below the field", false, 520, false, 50},
  };
  for (const Case& c : cases) {
    // The test library calls SetUp() once per test, so it is called again here to give each case a
    // fresh start.
    SetUp();
    game.research[static_cast<int>(ResearchId::Gravity)] = c.gravity ? 1 : 0;
    placeInvader(0, 284, c.y - 20, 50);  // centre 4 off the missile: explodes
    placeInvader(1, 324, c.y - 20, 50);  // centre 40 to the right
    placeInvader(2, 334, c.y - 20, 50);  // centre 50 to the right: never reached
    // Spawned 4 lower with a step of -4, the missile stands at exactly (300, c.y) when it is
    // tested. An invader's centre is 16 right of and below its x and y, so the first one's is
    // (300, c.y - 4). The second, 40 to the right, is outside the plain radius of 32 but inside
    // the widened 48.
    spawnProjectile(Kind::Missile, 300, c.y + 4, 0, -4, 7, 32);
    updateProjectiles();
    const Projectile& p = projectiles[0];
    EXPECT_EQ(invaders[0].hp, 50 - 7) << c.name;
    EXPECT_EQ(invaders[1].hp, c.farHpAfter) << c.name;
    EXPECT_EQ(invaders[2].hp, 50) << c.name;
    EXPECT_EQ(headless::takeSounds(), (Sounds{"misboom.wav"})) << c.name;
    // At y 520 the missile is already past the bottom limit of 512, but it still explodes, hurts
    // the first invader and makes its sound; only the flash is dropped.
    if (!c.flashKept) {
      EXPECT_EQ(p.kind, Kind::Free) << c.name;
      continue;
    }
    EXPECT_EQ(p.kind, Kind::BlastFlash) << c.name;
    EXPECT_EQ(p.damage, 15) << c.name;  // made this frame, aged from the next
    EXPECT_EQ(p.param, 32.0f) << c.name;
    EXPECT_EQ(p.x, 300.0f);
    EXPECT_EQ(p.y, c.y);
  }
}

// A missile launched straight up is nudged right by 0.2 and then left by 0.2: in
// float that is exactly 0 again, which creeps on at 0.1.
TEST_F(ProjectilesTest, MissileStepBackToZeroBecomesATenth) {
  // The target is far above the missile, so two steps of -4 cannot bring them together and only
  // the steering shows.
  placeInvader(0, 400, -200, 50);
  spawnProjectile(Kind::Missile, 300, 400, 0, -4, 7, 32);
  updateProjectiles();
  EXPECT_EQ(projectiles[0].vx, 0.2f);
  // Moves the target from the right of the missile to its left, so that the second nudge has the
  // opposite sign.
  invaders[0].x = 100;
  updateProjectiles();
  EXPECT_EQ(projectiles[0].kind, Kind::Missile);
  EXPECT_EQ(projectiles[0].vx, 0.1f);
}

// Each frame the drop's x step changes by k / 2000 - 0.25 for a whole k in 0..1000,
// added in float, and the new step moves it from the next frame on.
TEST_F(ProjectilesTest, AcidDropDriftsInWholeStepsOfFloat) {
  spawnProjectile(Kind::AcidDrop, 300, 400, 0.1f, -8, 4, 16);
  for (int frame = 0; frame < 12; ++frame) {
    const Projectile before = projectiles[0];
    updateProjectiles();
    const Projectile& p = projectiles[0];
    EXPECT_EQ(p.x, before.x + before.vx);
    bool wholeStep = false;
    // Tries each possible step and repeats the float addition in the same order as the expected
    // sum, because subtracting the two speeds would bring in rounding of its own. The ends of the
    // range are k 0 for -0.25 and k 1000 for +0.25; k 500 leaves the speed as it was.
    for (int k = 0; k <= 1000; ++k)
      wholeStep |= before.vx + (static_cast<float>(k) / 2000.0f - 0.25f) == p.vx;
    EXPECT_TRUE(wholeStep) << "frame " << frame << ": " << before.vx << " to " << p.vx;
  }
}

TEST_F(ProjectilesTest, AcidDropThatHitsSplashesAndTurnsIntoAFlash) {
  placeInvader(0, 284, 264, 50);
  placeInvader(1, 300, 264, 50);   // centre 16 from the drop: splashed
  placeInvader(2, 340, 264, 50);   // centre 56 from the drop: untouched
  const int32_t slot = spawnProjectile(Kind::AcidDrop, 300, 288, 0, -8, 4, 24);
  // Spawning leaves effectFrames at 0, so the acid's duration has to be set afterwards. The drop
  // then moves to (300, 280), the centre of the first invader, and its param of 24 is the splash
  // radius that takes in the second one at 16 but not the third at 56.
  projectiles[slot].effectFrames = 30;
  updateProjectiles();
  const Projectile& p = projectiles[slot];
  EXPECT_EQ(p.kind, Kind::AcidFlash);
  EXPECT_EQ(p.damage, 15);
  EXPECT_EQ(p.param, 24.0f);
  EXPECT_EQ(invaders[0].hp, 50 - 4);
  EXPECT_EQ(invaders[0].acidFrames, 30);
  EXPECT_EQ(invaders[1].acidFrames, 30);
  EXPECT_EQ(invaders[2].acidFrames, 0);
  EXPECT_EQ(headless::takeSounds(), (Sounds{"acid.wav"}));
}

TEST_F(ProjectilesTest, FreezeShardPassesFrozenInvadersAndStopsAtTheFirstUnfrozen) {
  placeInvader(0, 284, 184, 50);
  invaders[0].frozenFrames = 12;
  placeInvader(1, 324, 184, 50);
  // The first update brings the shard to x 300, over the frozen invader, which it passes without
  // harm. Steps of 8 then take it through 308, 316 and 324 to 332, so four more updates are enough
  // to reach the second invader. The param of 30.9 becomes 30 frozen frames: the fraction is cut
  // off, not rounded.
  spawnProjectile(Kind::FreezeShard, 292, 200, 8, 0, 1, 30.9f);
  updateProjectiles();
  EXPECT_EQ(projectiles[0].kind, Kind::FreezeShard);
  EXPECT_EQ(invaders[0].hp, 50);
  for (int frame = 0; frame < 4 && projectiles[0].kind != Kind::Free; ++frame)
    updateProjectiles();
  EXPECT_EQ(projectiles[0].kind, Kind::Free);
  EXPECT_EQ(invaders[1].hp, 49);
  EXPECT_EQ(invaders[1].frozenFrames, 30);
}

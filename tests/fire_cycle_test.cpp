// The buildings' fire cycle: the cadence of each type, what an action makes and
// plays, the Mine at the money cap, the Tank's wait for a target, the power pulse
// and boosts, and what still happens when the projectile pool is full.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "fleet/fleet.h"
#include "test_support.h"
#include "weapons/weapons.h"

namespace {

using Kind = ProjectileKind;
using Sounds = std::vector<std::string>;

struct Stats {
  uint8_t power;
  float range;
  uint16_t effectFrames;
  uint16_t reload;
};

// A building as placement leaves it: waiting one full reload.
Building& build(int slot, BuildingType type, float x, Stats s) {
  buildings[slot] = Building{.x = x, .type = type, .cooldown = s.reload, .upgrades = {},
                             .upgradePrice = 1, .power = s.power, .range = s.range,
                             .effectFrames = s.effectFrames, .reload = s.reload,
                             .boostFrames = 0, .boost = 0};
  return buildings[slot];
}

constexpr Stats kGunTower{.power = 2, .range = 0, .effectFrames = 0, .reload = 30};
constexpr Stats kMine{.power = 0, .range = 0, .effectFrames = 0, .reload = 600};
constexpr Stats kLauncher{.power = 7, .range = 32, .effectFrames = 0, .reload = 150};
constexpr Stats kTank{.power = 1, .range = 32, .effectFrames = 30, .reload = 90};
constexpr Stats kStation{.power = 1, .range = 32, .effectFrames = 30, .reload = 150};
constexpr Stats kTruck{.power = 4, .range = 16, .effectFrames = 30, .reload = 60};

void placeInvader(int slot, float x, float y, int32_t hp) {
  invaders[slot] = Invader{.animPhase = 0, .acidFrames = 0, .x = x, .y = y, .frozenFrames = 0,
                           .hp = hp, .maxHp = hp};
}

void own(ResearchId id) { game.research[static_cast<int>(id)] = 1; }

void fillPool() {
  for (int i = 0; i < kProjectileSlots; ++i)
    spawnProjectile(Kind::Beam, 0, 0, 0, 0, 1, 100);
}

struct Shot {
  Kind kind;
  float x, y, vx, vy;
  uint8_t damage;
  uint16_t effectFrames;
  float param;
};

void expectShot(int slot, const Shot& s, const char* name) {
  const Projectile& p = projectiles[slot];
  EXPECT_EQ(p.kind, s.kind) << name << " slot " << slot;
  EXPECT_EQ(p.x, s.x) << name << " slot " << slot;
  EXPECT_EQ(p.y, s.y) << name << " slot " << slot;
  EXPECT_EQ(p.vx, s.vx) << name << " slot " << slot;
  EXPECT_EQ(p.vy, s.vy) << name << " slot " << slot;
  EXPECT_EQ(p.damage, s.damage) << name << " slot " << slot;
  EXPECT_EQ(p.effectFrames, s.effectFrames) << name << " slot " << slot;
  EXPECT_EQ(p.param, s.param) << name << " slot " << slot;
}

}  // namespace

using FireTest = GameTest;

// A new building acts on its (reload + 1)-th tick and every reload + 1 ticks after.
TEST_F(FireTest, EachTypeActsAfterAFullReloadAndMakesItsShot) {
  struct Case {
    const char* name;
    BuildingType type;
    Stats stats;
    Sounds sounds;
    std::vector<Shot> shots;
  };
  const Case cases[] = {
      {"gun tower", BuildingType::GunTower, kGunTower, {"gun.wav"},
       {{Kind::Bullet, 223, 412, 0, -24, 2, 0, 0}}},
      {"launcher", BuildingType::Launcher, kLauncher, {"missile.wav"},
       {{Kind::Missile, 223, 412, 0, -4, 7, 0, 32}}},
      {"truck: its own shot first", BuildingType::Truck, kTruck, {"truckshoot.wav", "gun.wav"},
       {{Kind::AcidDrop, 215, 412, 0, -8, 4, 30, 16}}},
      {"power station without discharge", BuildingType::PowerStation, kStation,
       {"power.wav"}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    build(3, c.type, 208, c.stats);
    std::vector<int> acted;
    const int period = c.stats.reload + 1;
    for (int tick = 1; tick <= 2 * period; ++tick) {
      tickBuildings();
      if (buildings[3].cooldown == c.stats.reload) acted.push_back(tick);
      if (tick == period) {
        EXPECT_EQ(headless::takeSounds(), c.sounds) << c.name;
        for (size_t i = 0; i < c.shots.size(); ++i) expectShot(i, c.shots[i], c.name);
        EXPECT_EQ(projectiles[c.shots.size()].kind, Kind::Free) << c.name;
        clearProjectiles();
      }
    }
    EXPECT_EQ(acted, (std::vector<int>{period, 2 * period})) << c.name;
  }
}

TEST_F(FireTest, FreeSlotsDoNotTick) {
  buildings[0].cooldown = 3;
  build(1, BuildingType::GunTower, 48, kGunTower);
  tickBuildings();
  EXPECT_EQ(buildings[0].cooldown, 3);
  EXPECT_EQ(buildings[1].cooldown, 29);
}

// A Mine pays below the cap only; at the cap it is silent and stays due.
TEST_F(FireTest, MinePaysUpToTheCapAndWaitsThere) {
  struct Case {
    uint16_t money;
    uint16_t boost;
    uint16_t moneyAfter;
    uint16_t cooldownAfter;
    Sounds sounds;
  };
  const Case cases[] = {
      {100, 0, 101, 600, {"mine.wav"}},
      {100, 1, 102, 600, {"mine.wav"}},
      {158, 4, 160, 600, {"mine.wav"}},
      {159, 4, 160, 600, {"mine.wav"}},
      {159, 0, 160, 600, {"mine.wav"}},
      {160, 4, 160, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Building& mine = build(0, BuildingType::Mine, 16, kMine);
    mine.cooldown = 0;
    mine.boost = c.boost;
    mine.boostFrames = 5;
    game.money = c.money;
    tickBuildings();
    EXPECT_EQ(game.money, c.moneyAfter) << c.money << " boost " << c.boost;
    EXPECT_EQ(mine.cooldown, c.cooldownAfter) << c.money << " boost " << c.boost;
    EXPECT_EQ(headless::takeSounds(), c.sounds) << c.money << " boost " << c.boost;
  }
}

TEST_F(FireTest, WaitingMinePaysInTheFirstFrameBelowTheCap) {
  Building& mine = build(0, BuildingType::Mine, 16, kMine);
  mine.cooldown = 0;
  game.money = 160;
  for (int tick = 0; tick < 5; ++tick) tickBuildings();
  EXPECT_EQ(mine.cooldown, 0);
  game.money = 150;
  tickBuildings();
  EXPECT_EQ(game.money, 151);
  EXPECT_EQ(mine.cooldown, 600);
}

// The band of a Tank at x 208 with range 32 holds invader centres strictly between
// 176 and 272; frozen invaders are never chosen.
TEST_F(FireTest, TankHoldsFireUntilAnUnfrozenInvaderIsInItsBand) {
  Building& tank = build(0, BuildingType::Tank, 208, kTank);
  tank.cooldown = 0;
  placeInvader(0, 256, 100, 50);  // centre 272: outside
  placeInvader(1, 200, 100, 50);  // centre 216: inside, but frozen
  invaders[1].frozenFrames = 40;
  for (int tick = 0; tick < 3; ++tick) tickBuildings();
  EXPECT_EQ(tank.cooldown, 0);
  EXPECT_EQ(projectiles[0].kind, Kind::Free);
  EXPECT_TRUE(headless::takeSounds().empty());

  placeInvader(2, 207, 184, 50);  // centre (223, 200): straight above the muzzle
  tickBuildings();
  EXPECT_EQ(tank.cooldown, 90);
  expectShot(0, {Kind::Beam, 223, 416, 223, 0, 1, 0, 8}, "beam");
  EXPECT_EQ(invaders[2].hp, 49);
  EXPECT_EQ(invaders[2].frozenFrames, 30);
  EXPECT_EQ(headless::takeSounds(), (Sounds{"laser.wav"}));
}

TEST_F(FireTest, TankAimsThroughItsTargetAndShootsUpAtADeadOne) {
  Building& tank = build(0, BuildingType::Tank, 208, kTank);
  placeInvader(4, 248, 200, 50);  // centre (264, 216): 41 right, 200 up
  fireBuilding(tank, 4);
  EXPECT_EQ(projectiles[0].vx, beamEndX(223, 416, 264, 216));
  EXPECT_GT(projectiles[0].vx, 264.0f);
  fireBuilding(tank, 9);  // a free slot
  EXPECT_EQ(projectiles[1].vx, 223.0f);
  EXPECT_EQ(projectiles[1].vy, 0.0f);
}

// With the pool full only the projectiles are missing: sounds, cooldowns and the
// damage of beams and discharges all happen.
TEST_F(FireTest, FullPoolDropsOnlyTheProjectile) {
  struct Case {
    const char* name;
    BuildingType type;
    Stats stats;
    Sounds sounds;
    int32_t hpAfter;
  };
  const Case cases[] = {
      {"truck", BuildingType::Truck, kTruck, {"truckshoot.wav", "gun.wav"}, 100},
      {"gun tower", BuildingType::GunTower, kGunTower, {"gun.wav"}, 100},
      {"launcher", BuildingType::Launcher, kLauncher, {"missile.wav"}, 100},
      {"tank with freeze research", BuildingType::Tank, kTank, {"laser.wav"}, 99},
      {"power station with discharge", BuildingType::PowerStation, kStation,
       {"power.wav", "boom.wav"}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    own(ResearchId::FreezeResearch);
    own(ResearchId::Discharge);
    own(ResearchId::Triple);
    Building& b = build(0, c.type, 208, c.stats);
    b.cooldown = 0;
    placeInvader(0, 207, 364, 100);  // centre (223, 380): in the tank's band and the blast
    fillPool();
    const auto before = projectiles;
    tickBuildings();
    EXPECT_EQ(std::memcmp(&before, &projectiles, sizeof projectiles), 0) << c.name;
    EXPECT_EQ(b.cooldown, c.stats.reload) << c.name;
    EXPECT_EQ(headless::takeSounds(), c.sounds) << c.name;
    EXPECT_EQ(invaders[0].hp, c.hpAfter) << c.name;
  }
}

TEST_F(FireTest, DischargeBlastsAroundTheStationAndLeavesAFlash) {
  own(ResearchId::Discharge);
  Building& station = build(0, BuildingType::PowerStation, 208, kStation);
  station.cooldown = 0;
  placeInvader(0, 208, 380, 60000);  // centre (224, 396): the blast's own centre
  placeInvader(1, 240, 380, 60000);  // centre 32 away: outside
  tickBuildings();
  expectShot(0, {Kind::DischargeFlash, 224, 396, 0, 0, 15, 0, 32}, "discharge");
  EXPECT_EQ(invaders[0].hp, 1);
  EXPECT_EQ(invaders[1].hp, 60000);
}

TEST_F(FireTest, TripleShotSideBulletsTakeAQuarterPlusOne) {
  struct Case {
    uint8_t power;
    uint16_t boost;
    uint8_t main, side;
  };
  const Case cases[] = {{2, 0, 2, 1}, {12, 0, 12, 4}, {10, 2, 12, 4}, {3, 0, 3, 1}};
  for (const Case& c : cases) {
    SetUp();
    own(ResearchId::Triple);
    Building& tower = build(0, BuildingType::GunTower, 48, kGunTower);
    tower.power = c.power;
    tower.boost = c.boost;
    fireBuilding(tower, 0);
    const std::string name = "d " + std::to_string(c.power + c.boost);
    expectShot(0, {Kind::Bullet, 63, 412, 0, -24, c.main, 0, 0}, name.c_str());
    expectShot(1, {Kind::Bullet, 63, 412, -8, -16, c.side, 0, 0}, name.c_str());
    expectShot(2, {Kind::Bullet, 63, 412, 8, -16, c.side, 0, 0}, name.c_str());
  }
}

// A boost counts for the action of the tick that finds its frames run out, and is
// cleared after it.
TEST_F(FireTest, BoostOutlastsItsFramesByOneTick) {
  Building& tower = build(0, BuildingType::GunTower, 48, kGunTower);
  tower.boost = 3;
  tower.boostFrames = 1;
  const uint8_t expected[] = {5, 5, 2};
  for (int i = 0; i < 3; ++i) {
    tower.cooldown = 0;
    tickBuildings();
    EXPECT_EQ(projectiles[i].damage, expected[i]) << "tick " << i;
  }
  EXPECT_EQ(tower.boost, 0);
}

TEST_F(FireTest, StationsAddTheirPulsesUpToTen) {
  Building& left = build(0, BuildingType::PowerStation, 16, kStation);
  Building& mine = build(1, BuildingType::Mine, 48, kMine);
  Building& right = build(2, BuildingType::PowerStation, 80, kStation);
  left.power = 6;
  left.effectFrames = 45;
  right.power = 6;
  left.cooldown = 0;
  right.cooldown = 0;
  tickBuildings();
  EXPECT_EQ(mine.boost, 10);
  EXPECT_EQ(mine.boostFrames, 45 - 1);  // the larger pulse holds, less this tick
  EXPECT_EQ(left.boost, 6);  // each station reaches itself, not the other
  EXPECT_EQ(right.boost, 6);
  EXPECT_EQ(headless::takeSounds(), (Sounds{"power.wav", "power.wav"}));
}

// Reach 48 from the centre of the cell at 208 spans 176..272: the cells at 144 and
// 272 only touch it and are boosted; 112 and 304 lie beyond.
TEST_F(FireTest, PulseReachesCellsThatTouchItsEdge) {
  const float cells[] = {80, 112, 144, 176, 208, 240, 272, 304, 336};
  const bool boosted[] = {false, false, true, true, true, true, true, false, false};
  for (int i = 0; i < 9; ++i) build(i, BuildingType::Mine, cells[i], kMine);
  boostNeighbours(224, 48, 30, 2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(buildings[i].boost, boosted[i] ? 2 : 0) << cells[i];
    EXPECT_EQ(buildings[i].boostFrames, boosted[i] ? 30 : 0) << cells[i];
  }
}

TEST_F(FireTest, BeamEndXFollowsTheLineToTheTopAndAlwaysEnds) {
  struct Case {
    const char* name;
    float tx, ty;
    float endX;
  };
  const Case cases[] = {
      {"straight up", 100, 200, 100},
      {"right: 666 steps of (0.25, -0.625)", 180, 216, 266.5f},
      {"left", 20, 216, -66.5f},
      {"steep: 333 steps of (0.5, -1.25)", 260, 16, 266.5f},
      {"target at the muzzle height", 300, 416, 100},
      {"target below the muzzle", 300, 430, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(beamEndX(100, 416, c.tx, c.ty), c.endX) << c.name;
  // A target a hair above the muzzle gives an all but flat line; it still ends.
  EXPECT_TRUE(std::isfinite(beamEndX(100, 416, 300, std::nextafter(416.0f, 0.0f))));
}

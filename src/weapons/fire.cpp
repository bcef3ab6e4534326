// The buildings' fire cycle: one tick per building and frame, the action of each
// type when its cooldown has run out, the power station's pulse and the tank's aim.
#include <algorithm>

#include "base/base.h"
#include "fleet/fleet.h"
#include "weapons/weapons.h"

namespace {

// Shots leave a building at its top edge (kBuildingTop); the beam a little lower.
constexpr float kBeamMuzzleY = 416.0f;
constexpr float kGunOffset = 15.0f;    // bullets, missiles and the beam
constexpr float kTruckOffset = 7.0f;   // acid drops

constexpr float kBulletStep = -24.0f;
constexpr float kSideBulletDx = 8.0f;
constexpr float kSideBulletDy = -16.0f;
constexpr float kMissileStep = -4.0f;
constexpr float kAcidDropStep = -8.0f;

constexpr float kBeamFrames = 8.0f;
constexpr float kBeamTop = 0.0f;

constexpr float kDischargeY = 396.0f;
constexpr float kDischargeRadius = 32.0f;
constexpr uint16_t kDischargeDamage = 59999;

constexpr uint16_t kBoostLimit = 10;

// The beam is aimed in whole steps of 1/320 of the muzzle-to-target vector.
constexpr float kBeamSteps = 320.0f;
// Beyond this many steps a float no longer tells one step from the next; only a
// target a hair above the muzzle gets this far, and its beam is all but flat.
constexpr int32_t kBeamStepLimit = 1 << 24;

uint8_t shotDamage(const Building& b) {
  return static_cast<uint8_t>(b.power + b.boost);
}

void fireGunTower(const Building& b) {
  const float x = b.x + kGunOffset;
  spawnProjectile(ProjectileKind::Bullet, x, kBuildingTop, 0.0f, kBulletStep, shotDamage(b), 0.0f);
  if (!owns(ResearchId::Triple)) return;
  const auto side = static_cast<uint8_t>((b.power + b.boost) / 4 + 1);
  spawnProjectile(ProjectileKind::Bullet, x, kBuildingTop, -kSideBulletDx, kSideBulletDy, side, 0.0f);
  spawnProjectile(ProjectileKind::Bullet, x, kBuildingTop, kSideBulletDx, kSideBulletDy, side, 0.0f);
}

// The beam's damage is dealt here and now, whether or not the pool had room for
// the Beam that shows it.
void fireTank(const Building& b, uint16_t target) {
  const float x = b.x + kGunOffset;
  float tx = x;
  float ty = kBeamTop;
  invaderCentre(target, tx, ty);  // a dead target leaves a beam straight up
  const float endX = beamEndX(x, kBeamMuzzleY, tx, ty);
  spawnProjectile(ProjectileKind::Beam, x, kBeamMuzzleY, endX, kBeamTop, shotDamage(b),
                  kBeamFrames);
  beamInvaders(x, kBeamMuzzleY, endX, kBeamTop, static_cast<uint16_t>(b.power + b.boost),
               b.effectFrames);
}

void firePowerStation(const Building& b) {
  if (!owns(ResearchId::Discharge)) return;
  const float x = b.x + kCellCentre;
  blastInvaders(x, kDischargeY, kDischargeRadius, kDischargeDamage);
  spawnProjectile(ProjectileKind::DischargeFlash, x, kDischargeY, 0.0f, 0.0f, kFlashFrames,
                  kDischargeRadius);
}

void fireTruck(const Building& b) {
  const int32_t slot = spawnProjectile(ProjectileKind::AcidDrop, b.x + kTruckOffset, kBuildingTop,
                                       0.0f, kAcidDropStep, shotDamage(b), b.range);
  if (slot >= 0) projectiles[slot].effectFrames = b.effectFrames;
  playSound(SoundId::TruckShoot);
}

// A Mine pays only below the money cap; at the cap it waits, silent, and tries again
// next frame. A boosted Mine pays twice, still never past the cap.
bool runMine(const Building& b) {
  if (game.money >= kMoneyCap) return false;
  earnMoney(b.boost != 0 ? 2 : 1);
  playSound(SoundId::Mine);
  return true;
}

// A Tank without an unfrozen invader in its band holds fire and searches again
// next frame.
bool runTank(Building& b) {
  const uint16_t t = findColumnTarget(b.x + kCellCentre, b.range);
  if (t == 0) return false;
  fireBuilding(b, static_cast<uint16_t>(t - 1));
  playSound(SoundId::Laser);
  return true;
}

// The building's action when due; false when it did nothing and stays due.
bool act(Building& b) {
  switch (b.type) {
    case BuildingType::GunTower:
      fireBuilding(b, 0);
      playSound(SoundId::Gun);
      return true;
    case BuildingType::Mine: return runMine(b);
    case BuildingType::Launcher:
      fireBuilding(b, 0);
      playSound(SoundId::Missile);
      return true;
    case BuildingType::Tank: return runTank(b);
    case BuildingType::PowerStation:
      boostNeighbours(b.x + kCellCentre, b.range, b.effectFrames, b.power);
      playSound(SoundId::Power);
      fireBuilding(b, 0);
      return true;
    case BuildingType::Truck:
      fireBuilding(b, 0);  // plays the truck's own shot first
      playSound(SoundId::Gun);
      return true;
    case BuildingType::None:
    case BuildingType::Count: return false;
  }
  return false;
}

// The boost counts down after the action, so its last frame still adds to a shot.
void tickBuilding(Building& building) {
  if (building.cooldown != 0) {
    --building.cooldown;
  } else if (act(building)) {
    building.cooldown = building.reload;
  }
  if (building.boostFrames != 0) {
    --building.boostFrames;
  } else {
    building.boost = 0;
  }
}

}  // namespace

void clearBuildings() {
  for (Building& b : buildings) b.type = BuildingType::None;
}

void tickBuildings() {
  for (Building& b : buildings) {
    if (b.type != BuildingType::None) tickBuilding(b);
  }
}

void fireBuilding(Building& building, uint16_t target) {
  switch (building.type) {
    case BuildingType::GunTower: fireGunTower(building); break;
    case BuildingType::Launcher:
      spawnProjectile(ProjectileKind::Missile, building.x + kGunOffset, kBuildingTop, 0.0f,
                      kMissileStep, shotDamage(building), building.range);
      break;
    case BuildingType::Tank: fireTank(building, target); break;
    case BuildingType::PowerStation: firePowerStation(building); break;
    case BuildingType::Truck: fireTruck(building); break;
    case BuildingType::Mine:  // fires nothing
    case BuildingType::None:
    case BuildingType::Count: break;
  }
}

// Every cell that meets [centreX - reach, centreX + reach], touching edges included,
// the station's own cell too. Free slots may be touched: placement clears both fields.
void boostNeighbours(float centreX, float reach, uint16_t frames, uint8_t amount) {
  const float left = centreX - reach;
  const float right = centreX + reach;
  for (Building& b : buildings) {
    if (left > b.x + kCellWidth || right < b.x) continue;
    b.boost = static_cast<uint16_t>(std::min<int>(kBoostLimit, b.boost + amount));
    b.boostFrames = std::max(b.boostFrames, frames);
  }
}

// The x at which the line from the muzzle through the target reaches the top of the
// field. A target at or below the muzzle never gets there: its beam goes straight up.
float beamEndX(float x0, float y0, float tx, float ty) {
  if (ty >= y0) return x0;
  const float stepX = (tx - x0) / kBeamSteps;
  const float stepY = (ty - y0) / kBeamSteps;
  float px = x0;
  float py = y0;
  for (int32_t n = 1; py > 0.0f && n <= kBeamStepLimit; ++n) {
    px = x0 + static_cast<float>(n) * stepX;
    py = y0 + static_cast<float>(n) * stepY;
  }
  return px;
}

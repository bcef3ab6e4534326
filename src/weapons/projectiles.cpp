// The projectile pool: taking slots, and the per-frame motion, hit tests and ageing
// of every shot and flash.
#include "fleet/fleet.h"
#include "weapons/weapons.h"

std::array<Projectile, kProjectileSlots> projectiles{};

namespace {

// A shot is freed only once it is strictly beyond these lines, 32 pixels outside the field.
constexpr float kShotMargin = 32.0f;
constexpr float kShotTopLine = -kShotMargin;
constexpr float kShotLeftLine = -kShotMargin;
constexpr float kShotRightLine = kFieldWidth + kShotMargin;
constexpr float kShotBottomLine = kFieldHeight + kShotMargin;

constexpr float kFlashShrink = 0.8f;

// Acid drift: a random nudge of -0.25..+0.25 in steps of 1/2000 each frame.
constexpr int kDriftSteps = 1001;
constexpr float kDriftScale = 2000.0f;
constexpr float kDriftBias = 0.25f;

void freeSlot(Projectile& p) { p.kind = ProjectileKind::Free; }

void move(Projectile& p) {
  p.x += p.vx;
  p.y += p.vy;
}

bool beyondTopOrSides(const Projectile& p) {
  return p.y < kShotTopLine || p.x < kShotLeftLine || p.x > kShotRightLine;
}

void turnIntoFlash(Projectile& p, ProjectileKind flash) {
  p.kind = flash;
  p.damage = kFlashFrames;
}

void updateBullet(Projectile& p) {
  move(p);
  // No side limit: side bullets that leave the field are freed at the top.
  if (p.y < kShotTopLine || hitInvaderAt(p.x, p.y, p.damage)) freeSlot(p);
}

void updateMissile(Projectile& p) {
  move(p);
  if (steerMissile(p.x, p.y, p.vx, p.vy)) {
    playSound(SoundId::MisBoom);
    // Gravity widens the blast only; the flash keeps the missile's own radius.
    const float radius = owns(ResearchId::Gravity) ? p.param * 3.0f / 2.0f : p.param;
    blastInvaders(p.x, p.y, radius, p.damage);
    turnIntoFlash(p, ProjectileKind::BlastFlash);
  }
  if (beyondTopOrSides(p) || p.y > kShotBottomLine) freeSlot(p);
}

void updateBeam(Projectile& p) {
  p.param -= 1.0f;
  if (p.param <= 0.0f) freeSlot(p);
}

void updateFlash(Projectile& p) {
  if (p.damage != 0) p.damage = static_cast<uint8_t>(p.damage - 1);
  p.param *= kFlashShrink;
  if (p.damage == 0) freeSlot(p);
}

void updateFreezeShard(Projectile& p) {
  move(p);
  if (beyondTopOrSides(p) ||
      freezeInvaderAt(p.x, p.y, p.damage, static_cast<int>(p.param))) {
    freeSlot(p);
  }
}

void updateAcidDrop(Projectile& p) {
  move(p);
  const int r = drawRandom();
  p.vx += static_cast<float>(r % kDriftSteps) / kDriftScale - kDriftBias;
  if (beyondTopOrSides(p)) {
    freeSlot(p);
  } else if (acidInvaderAt(p.x, p.y, p.damage, static_cast<uint8_t>(p.effectFrames),
                           p.param)) {
    playSound(SoundId::Acid);
    turnIntoFlash(p, ProjectileKind::AcidFlash);
  }
}

}  // namespace

void clearProjectiles() {
  for (Projectile& p : projectiles) freeSlot(p);
}

int32_t spawnProjectile(ProjectileKind kind, float x, float y, float vx, float vy,
                        uint8_t damage, float param) {
  for (int32_t i = 0; i < kProjectileSlots; ++i) {
    Projectile& p = projectiles[i];
    if (p.kind != ProjectileKind::Free) continue;
    p = Projectile{.x = x, .y = y, .vx = vx, .vy = vy, .kind = kind, .damage = damage,
                   .effectFrames = 0, .param = param};
    return i;
  }
  return -1;
}

// Each slot is handled by the kind it had when its visit began, so a shot that
// turns into a flash starts ageing in the next frame.
void updateProjectiles() {
  for (Projectile& p : projectiles) {
    switch (p.kind) {
      case ProjectileKind::Bullet: updateBullet(p); break;
      case ProjectileKind::Missile: updateMissile(p); break;
      case ProjectileKind::Beam: updateBeam(p); break;
      case ProjectileKind::BlastFlash:
      case ProjectileKind::AcidFlash:
      case ProjectileKind::DischargeFlash: updateFlash(p); break;
      case ProjectileKind::FreezeShard: updateFreezeShard(p); break;
      case ProjectileKind::AcidDrop: updateAcidDrop(p); break;
      case ProjectileKind::Free: break;
    }
  }
}

// Drawing of the projectile pool: plain rectangles and lines, no pictures.
#include <algorithm>

#include "weapons/weapons.h"

namespace {

constexpr Colour kShotWhite{.r = 1.0f, .g = 1.0f, .b = 1.0f, .a = 1.0f};
constexpr Colour kAcidGreen{.r = 0.0f, .g = 1.0f, .b = 0.0f, .a = 1.0f};
constexpr Colour kShardCyan{.r = 0.3f, .g = 1.0f, .b = 1.0f, .a = 1.0f};
constexpr Colour kBeamEdge{.r = 0.0f, .g = 1.0f, .b = 1.0f, .a = 0.4f};
constexpr Colour kBeamCore{.r = 0.0f, .g = 1.0f, .b = 1.0f, .a = 0.8f};
constexpr Colour kBlastRed{.r = 1.0f, .g = 0.0f, .b = 0.0f, .a = 0.6f};
constexpr Colour kAcidFlashGreen{.r = 0.0f, .g = 1.0f, .b = 0.0f, .a = 0.6f};
constexpr Colour kDischargeYellow{.r = 1.0f, .g = 1.0f, .b = 0.0f, .a = 0.6f};

// A bullet of damage 3 or less is a 2 by 10 bar; each point above widens it by 2.
constexpr int kBulletBaseDamage = 3;

void drawBullet(const Projectile& p) {
  // The subtraction is done in int, so damage below 3 gives a negative number that max turns into
  // 0 instead of wrapping. Damage 7 gives h = 4: a bar 10 wide and 14 high, its top edge still at
  // p.y.
  const float h = static_cast<float>(std::max(p.damage - kBulletBaseDamage, 0));
  drawBox(p.x - h, p.y, p.x + h + 2.0f, p.y + 10.0f + h, kShotWhite);
}

void drawMissile(const Projectile& p) {
  // Integer division drops the odd point: damage 4 and 5 both give h = 2, a 6 by 6 square.
  const float h = static_cast<float>(p.damage / 2);
  drawBox(p.x - h, p.y - h, p.x + h + 2.0f, p.y + h + 2.0f, kShotWhite);
}

// vx and vy are an absolute end point here, so they are not added to x and y. The two edge lines
// start 4 pixels apart and meet at that point.
void drawBeam(const Projectile& p) {
  drawSegment(p.x - 2.0f, p.y, p.vx, p.vy, kBeamEdge);
  drawSegment(p.x + 2.0f, p.y, p.vx, p.vy, kBeamEdge);
  drawSegment(p.x, p.y, p.vx, p.vy, kBeamCore);
}

void drawFlash(const Projectile& p, const Colour& c) {
  drawBox(p.x - p.param, p.y - p.param, p.x + p.param, p.y + p.param, c);
}

// The size is fixed because a shard's param holds its freeze frames, not a radius.
void drawFreezeShard(const Projectile& p) {
  drawBox(p.x - 5.0f, p.y - 1.0f, p.x + 6.0f, p.y + 2.0f, kShardCyan);
}

void drawAcidDrop(const Projectile& p) {
  drawBox(p.x - 1.0f, p.y, p.x + 2.0f, p.y + 10.0f, kShotWhite);
  drawBox(p.x - 4.0f, p.y + 3.0f, p.x - 1.0f, p.y + 13.0f, kAcidGreen);
  drawBox(p.x + 2.0f, p.y + 3.0f, p.x + 5.0f, p.y + 13.0f, kAcidGreen);
}

}  // namespace

// Slot order, so a later slot is drawn over an earlier one.
void drawProjectiles() {
  for (const Projectile& p : projectiles) {
    switch (p.kind) {
      case ProjectileKind::Bullet: drawBullet(p); break;
      case ProjectileKind::Missile: drawMissile(p); break;
      case ProjectileKind::Beam: drawBeam(p); break;
      case ProjectileKind::BlastFlash: drawFlash(p, kBlastRed); break;
      case ProjectileKind::FreezeShard: drawFreezeShard(p); break;
      case ProjectileKind::AcidDrop: drawAcidDrop(p); break;
      case ProjectileKind::AcidFlash: drawFlash(p, kAcidFlashGreen); break;
      case ProjectileKind::DischargeFlash: drawFlash(p, kDischargeYellow); break;
      // Freeing a slot changes only its kind, so the old position and size are still there and
      // must not be drawn.
      case ProjectileKind::Free: break;
    }
  }
}

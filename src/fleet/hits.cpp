// Damage, the point hits of moving shots, the acid splash, the blast, missile homing
// and the tank's target search.
#include <algorithm>
#include <cmath>

#include "fleet/fleet.h"

namespace {

constexpr float kSteerNudge = 0.2f;
constexpr float kMissileTopSpeed = 6.0f;
constexpr float kStalledMissileDx = 0.1f;
constexpr float kMissileReach = 32.0f;

bool isLive(const Invader& invader) { return invader.hp != 0; }

// The box is open: a point on any of its edges misses.
bool boxHolds(const Invader& invader, float px, float py) {
  return px > invader.x && py > invader.y && invader.x + kInvaderSize > px &&
         invader.y + kInvaderSize > py;
}

bool centreWithin(const Invader& invader, float kx, float ky, float radius) {
  float dx = invader.x + kInvaderHalf - kx;
  float dy = invader.y + kInvaderHalf - ky;
  return radius * radius > dx * dx + dy * dy;
}

// The first live slot whose box holds the point, or -1; frozen invaders are passed
// over when asked.
int slotAt(float px, float py, bool skipFrozen) {
  for (int i = 0; i < kInvaderSlots; ++i) {
    const Invader& invader = invaders[i];
    if (!isLive(invader) || (skipFrozen && invader.frozenFrames != 0)) continue;
    if (boxHolds(invader, px, py)) return i;
  }
  return -1;
}

void splashAcid(float x, float y, float radius, uint16_t frames) {
  for (Invader& invader : invaders)
    if (isLive(invader) && centreWithin(invader, x, y, radius)) invader.acidFrames = frames;
}

}  // namespace

// Acid doubles first and Pierce multiplies after, each kept in 16 bits, so a huge
// hit can wrap to a small one.
void damageInvader(int slot, uint16_t amount) {
  Invader& invader = invaders[slot];
  if (invader.acidFrames != 0) amount = static_cast<uint16_t>(amount * 2);
  if (owns(ResearchId::Pierce)) amount = static_cast<uint16_t>(amount * 4 / 3);
  invader.hp -= amount;
  if (invader.hp <= 0) {
    invader.hp = 0;
    speedUpOnKill();
  }
}

bool hitInvaderAt(float x, float y, uint8_t damage) {
  int slot = slotAt(x, y, false);
  if (slot < 0) return false;
  damageInvader(slot, damage);
  return true;
}

// A shard flies through frozen invaders; one it kills is not frozen.
bool freezeInvaderAt(float x, float y, uint8_t damage, int frames) {
  int slot = slotAt(x, y, true);
  if (slot < 0) return false;
  damageInvader(slot, damage);
  Invader& invader = invaders[slot];
  if (isLive(invader)) invader.frozenFrames = static_cast<uint16_t>(frames);
  return true;
}

// The acid arrives after the damage, so the hit that brings it is not doubled.
bool acidInvaderAt(float x, float y, uint8_t damage, uint8_t frames, float radius) {
  int slot = slotAt(x, y, false);
  if (slot < 0) return false;
  damageInvader(slot, damage);
  invaders[slot].acidFrames = frames;
  splashAcid(x, y, radius, frames);
  return true;
}

// Gravity pulls a survivor's left edge half way to the blast and lifts its top edge
// half way up to a blast above it; it never pushes an invader down.
void blastInvaders(float x, float y, float radius, uint16_t damage) {
  for (int i = 0; i < kInvaderSlots; ++i) {
    Invader& invader = invaders[i];
    if (!isLive(invader) || !centreWithin(invader, x, y, radius)) continue;
    damageInvader(i, damage);
    if (!owns(ResearchId::Gravity) || !isLive(invader)) continue;
    invader.x = invader.x + (x - invader.x) / 2.0f;
    float lift = (y - invader.y) / 2.0f;
    if (lift < 0.0f) invader.y = invader.y + lift;
  }
}

// Every live invader nudges the missile, not only the nearest one, until the first
// one close enough in slot order sets it off.
bool steerMissile(float x, float y, float& vx, float& vy) {
  for (const Invader& invader : invaders) {
    if (!isLive(invader)) continue;
    float kx = invader.x + kInvaderHalf;
    float ky = invader.y + kInvaderHalf;
    if (kx < x) vx -= kSteerNudge;
    if (kx > x) vx += kSteerNudge;
    if (ky < y) vy -= kSteerNudge;
    if (ky > y) vy += kSteerNudge;
    vx = std::clamp(vx, -kMissileTopSpeed, kMissileTopSpeed);
    vy = std::clamp(vy, -kMissileTopSpeed, kMissileTopSpeed);
    if (vx == 0.0f) vx = kStalledMissileDx;
    if (std::fabs(std::trunc(kx - x)) + std::fabs(std::trunc(ky - y)) < kMissileReach)
      return true;
  }
  return false;
}

// The lowest live, unfrozen slot in the band wins, not the nearest invader.
uint16_t findColumnTarget(float centreX, float halfWidth) {
  float low = centreX - halfWidth - kInvaderHalf;
  float high = centreX + halfWidth + kInvaderHalf;
  for (int i = 0; i < kInvaderSlots; ++i) {
    const Invader& invader = invaders[i];
    if (!isLive(invader) || invader.frozenFrames != 0) continue;
    float centre = invader.x + kInvaderHalf;
    if (centre > low && centre < high) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

// A free slot, or one past the table, leaves the caller's values.
void invaderCentre(uint16_t slot, float& x, float& y) {
  if (slot >= kInvaderSlots || !isLive(invaders[slot])) return;
  x = invaders[slot].x + kInvaderHalf;
  y = invaders[slot].y + kInvaderHalf;
}

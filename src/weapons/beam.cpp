// The tank's beam: 320 samples along the line, and every invader whose centre comes
// within 32 pixels of one of them is hit once.
#include <algorithm>
#include <cmath>

#include "fleet/fleet.h"
#include "weapons/weapons.h"

namespace {

constexpr float kBeamReachSquared = 1024.0f;
constexpr float kShardSpeed = 8.0f;
constexpr uint8_t kShardDamage = 1;

// Past this size the float rounding of a sample could outgrow the shortcut's margin,
// so such a beam is sampled in full.
constexpr double kShortcutLimit = 1.0e6;

bool sampleHits(float ax, float ay, float sx, float sy, float kx, float ky, int j) {
  float qx = ax + static_cast<float>(j) * sx;
  float qy = ay + static_cast<float>(j) * sy;
  float dx = qx - kx;
  float dy = qy - ky;
  return dx * dx + dy * dy < kBeamReachSquared;
}

}  // namespace

int beamFirstSamplePlain(float ax, float ay, float sx, float sy, float kx, float ky) {
  for (int j = 0; j < kBeamSamples; ++j)
    if (sampleHits(ax, ay, sx, sy, kx, ky, j)) return j;
  return -1;
}

// Only the samples whose exact line point lies within 33 pixels (and a margin for
// the float rounding of large coordinates) of the centre can pass the float test,
// so scanning just those, in order, finds the same first sample as the full scan.
int beamFirstSample(float ax, float ay, float sx, float sy, float kx, float ky) {
  double size = std::max({std::fabs(double{ax}), std::fabs(double{ay}), std::fabs(double{kx}),
                          std::fabs(double{ky}), kBeamSamples * std::fabs(double{sx}),
                          kBeamSamples * std::fabs(double{sy})});
  if (!(size < kShortcutLimit)) return beamFirstSamplePlain(ax, ay, sx, sy, kx, ky);
  if (sx == 0.0f && sy == 0.0f) return sampleHits(ax, ay, sx, sy, kx, ky, 0) ? 0 : -1;

  // The centre lies level with sample along / |s|^2 and |across| / |s| pixels beside
  // the line; most invaders are turned away there, before any square root.
  double lengthSquared = double{sx} * sx + double{sy} * sy;
  double rx = double{kx} - ax;
  double ry = double{ky} - ay;
  double along = rx * sx + ry * sy;
  double across = rx * sy - ry * sx;
  double reach = 33.0 + 1.0e-5 * size;
  double room = reach * reach * lengthSquared - across * across;
  if (room <= 0.0) return -1;
  double halfChord = std::sqrt(room);
  double first = (along - halfChord) / lengthSquared;
  double last = (along + halfChord) / lengthSquared;
  if (last < 0.0 || first > kBeamSamples - 1) return -1;

  int low = first <= 1.0 ? 0 : static_cast<int>(std::floor(first)) - 1;
  int high = last >= kBeamSamples - 2 ? kBeamSamples - 1 : static_cast<int>(std::ceil(last)) + 1;
  for (int j = low; j <= high; ++j)
    if (sampleHits(ax, ay, sx, sy, kx, ky, j)) return j;
  return -1;
}

// The end point itself is never sampled. An invader the beam kills still takes the
// freeze, and its shards start inside it, so they only freeze others.
void beamInvaders(float ax, float ay, float bx, float by, uint16_t damage, uint16_t frames) {
  float sx = (bx - ax) / static_cast<float>(kBeamSamples);
  float sy = (by - ay) / static_cast<float>(kBeamSamples);
  for (int i = 0; i < kInvaderSlots; ++i) {
    Invader& invader = invaders[i];
    if (invader.hp == 0) continue;
    float kx = invader.x + kInvaderHalf;
    float ky = invader.y + kInvaderHalf;
    if (beamFirstSample(ax, ay, sx, sy, kx, ky) < 0) continue;
    damageInvader(i, damage);
    invader.frozenFrames = frames;
    if (!owns(ResearchId::FreezeResearch)) continue;
    for (float shardDx : {-kShardSpeed, kShardSpeed})
      spawnProjectile(ProjectileKind::FreezeShard, kx, ky, shardDx, 0.0f, kShardDamage,
                      static_cast<float>(frames));
  }
}

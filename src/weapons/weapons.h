// Weapons: the 400-slot pool of projectiles and effects, and the buildings' fire
// cycle.
#pragma once

#include <array>
#include <cstdint>

#include "ground/ground.h"

struct Building;

struct Projectile {
  float x;
  float y;
  float vx;               // a Beam keeps its end point in vx, vy
  float vy;
  ProjectileKind kind;    // Free = free slot
  uint8_t damage;         // frames left for the flash kinds
  uint16_t effectFrames;  // acid frames an AcidDrop gives
  float param;
};

constexpr int kProjectileSlots = 400;
constexpr uint8_t kFlashFrames = 15;  // every flash is drawn in this many frames
extern std::array<Projectile, kProjectileSlots> projectiles;

// Pool.
void clearProjectiles();
// Lowest free slot, or -1 when the pool is full; the caller then does without.
int32_t spawnProjectile(ProjectileKind kind, float x, float y, float vx, float vy,
                        uint8_t damage, float param);
void updateProjectiles();
void drawProjectiles();

// Fire cycle.
void clearBuildings();
void tickBuildings();
void fireBuilding(Building& building, uint16_t target);
void boostNeighbours(float centreX, float reach, uint16_t frames, uint8_t amount);
float beamEndX(float x0, float y0, float tx, float ty);

// The tank's beam, which hits every invader along it and leaves freeze shards.
void beamInvaders(float ax, float ay, float bx, float by, uint16_t damage, uint16_t frames);
// The beam's first sample (j of a + j * s) within 32 pixels of the centre k, or -1.
// The plain form tries all 320 samples; the other skips those that cannot reach.
constexpr int kBeamSamples = 320;
int beamFirstSample(float ax, float ay, float sx, float sy, float kx, float ky);
int beamFirstSamplePlain(float ax, float ay, float sx, float sy, float kx, float ky);

// Weapons: the 400-slot pool of projectiles and effects, and the buildings' fire
// cycle.
#pragma once

#include <array>
#include <cstdint>

#include "shell/shell.h"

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
void tickBuilding(Building& building);
void fireBuilding(Building& building, uint16_t target);
void boostNeighbours(float centreX, float reach, uint16_t frames, uint8_t amount);
float beamEndX(float x0, float y0, float tx, float ty);

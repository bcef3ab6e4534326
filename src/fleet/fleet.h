// The invader fleet: the 256-slot invader table, waves, the march, descents and
// landings, and every hit test and area damage against invaders.
#pragma once

#include <array>
#include <cstdint>

#include "ground/ground.h"

struct Invader {
  uint8_t animPhase;      // 0..31 first picture, 32..63 second
  uint16_t acidFrames;
  float x;                // top-left of the 32x32 box
  float y;
  int32_t frozenFrames;
  int32_t hp;             // 0 = free slot
  int32_t maxHp;
};

constexpr uint8_t kSecondPicturePhase = 32;
constexpr int kInvaderSlots = 256;
constexpr float kInvaderSize = 32.0f;  // the box; distances are measured from its centre
constexpr float kInvaderHalf = 16.0f;
extern std::array<Invader, kInvaderSlots> invaders;

// Waves and motion.
void clearFleet();
void advanceWave();
void setUpWave(uint8_t count, int32_t hitPoints, float speed, float spacing);
bool isFleetEmpty();
void updateFleet();
void moveInvader(Invader& invader);
void speedUpOnKill();
void drawFleet();

// Hit tests and area damage; slots are scanned in index order, lowest wins.
void damageInvader(int slot, uint16_t amount);
bool hitInvaderAt(float x, float y, uint8_t damage);
bool freezeInvaderAt(float x, float y, uint8_t damage, int frames);
bool acidInvaderAt(float x, float y, uint8_t damage, uint8_t frames, float radius);
void blastInvaders(float x, float y, float radius, uint16_t damage);
bool steerMissile(float x, float y, float& vx, float& vy);
uint16_t findColumnTarget(float centreX, float halfWidth);  // slot + 1, 0 = none
void invaderCentre(uint16_t slot, float& x, float& y);

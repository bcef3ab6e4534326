// The four invader kinds, shared by the fleet's own files: what a wave's number
// makes of its formation, its pictures and the cost of a landing.
#pragma once

#include <array>
#include <cstdint>

#include "ground/ground.h"

// The kind of a wave is its number mod 4.
enum class InvaderKind : uint8_t { Heavy, Standard, Fast, Swarm };
constexpr int kInvaderKinds = 4;

struct KindRules {
  InvaderKind kind;
  uint8_t countMul;    // count = 2w * countMul / countDiv
  uint8_t countDiv;
  uint8_t hpMul;       // hit points = base * hpMul / hpDiv
  uint8_t hpDiv;
  float speedFactor;
  float spacing;
  SpriteId picture;    // the second picture is the next SpriteId
  uint8_t landings;    // landing events per invader that reaches the ground
  bool landsOnOddDraw; // a Swarm invader lands only on an odd draw of the random source
};

constexpr std::array<KindRules, kInvaderKinds> kKindRules{{
    {.kind = InvaderKind::Heavy, .countMul = 1, .countDiv = 10, .hpMul = 10, .hpDiv = 1,
     .speedFactor = 0.8f, .spacing = 144.0f, .picture = SpriteId::Invader2, .landings = 2,
     .landsOnOddDraw = false},
    {.kind = InvaderKind::Standard, .countMul = 1, .countDiv = 1, .hpMul = 1, .hpDiv = 1,
     .speedFactor = 1.0f, .spacing = 48.0f, .picture = SpriteId::Invader1, .landings = 1,
     .landsOnOddDraw = false},
    {.kind = InvaderKind::Fast, .countMul = 1, .countDiv = 2, .hpMul = 1, .hpDiv = 2,
     .speedFactor = 1.5f, .spacing = 48.0f, .picture = SpriteId::Invader3, .landings = 1,
     .landsOnOddDraw = false},
    {.kind = InvaderKind::Swarm, .countMul = 2, .countDiv = 1, .hpMul = 1, .hpDiv = 2,
     .speedFactor = 0.75f, .spacing = 36.0f, .picture = SpriteId::Invader4, .landings = 1,
     .landsOnOddDraw = true},
}};
static_assert([] {
  for (int i = 0; i < kInvaderKinds; ++i)
    if (static_cast<int>(kKindRules[i].kind) != i) return false;
  return true;
}());

inline const KindRules& waveRules() { return kKindRules[game.wave % kInvaderKinds]; }

// The fleet's march: sideways steps, turns and descents at the edges, acid, landings
// and the speed-up when an invader dies.
#include <algorithm>
#include <cmath>

#include "base/base.h"
#include "fleet/fleet.h"
#include "fleet/kinds.h"

namespace {

constexpr float kRightTurnLine = 592.0f;
constexpr float kLeftTurnLine = 16.0f;
constexpr float kLandingLine = kBuildingTop - kInvaderSize;  // 380: the box reaches the buildings' row
constexpr float kTurnDrop = 32.0f;
constexpr float kTurnDescentOrder = 1.0f;
constexpr int kWavesPerShorterDescent = 6;
constexpr int kLongestDescentFrames = 30;
constexpr int kShortestDescentFrames = 2;
constexpr int kFastHalvesAbove = 3;
constexpr float kKillSpeedFactor = 1.05f;
constexpr float kRightwardSpeedLimit = 6.0f;
constexpr float kFrozenAnimFactor = 3.0f;
constexpr float kAnimFactor = 6.0f;
constexpr float kMaxAnimStep = 31.0f;
constexpr uint8_t kAnimCycle = 64;
constexpr uint16_t kAcidUpInterval = 5;

// Steps in float, so a huge leftward speed cannot overflow a conversion.
uint8_t animationStep(float factor) {
  return static_cast<uint8_t>(std::min(std::fabs(std::trunc(game.fleetDx * factor)), kMaxAnimStep));
}

bool useBunker() {
  for (Building& building : buildings) {
    if (building.type != BuildingType::Mine) continue;
    for (UpgradeId& entry : building.upgrades) {
      if (entry == UpgradeId::Bunker) {
        entry = UpgradeId::Free;
        return true;
      }
    }
  }
  return false;
}

void invaderLanded() {
  if (useBunker()) {
    playSound(SoundId::Save);
    return;
  }
  if (game.lives > 0) --game.lives;
  playSound(SoundId::Land);
}

void landInvader(Invader& invader) {
  invader.hp = 0;
  const KindRules& rules = waveRules();
  if (rules.landsOnOddDraw && drawRandom() % 2 == 0) return;
  for (int i = 0; i < rules.landings; ++i) invaderLanded();
}

// A turn drops the fleet 32 pixels over N - 1 frames; N shrinks with the wave and a
// Fast wave descends in about half the frames.
void turnFleet(float dx, float dy) {
  game.nextFleetDx = dx;
  game.nextFleetDy = dy;
  if (!(dy > 0.0f)) return;
  int shortening = game.wave / kWavesPerShorterDescent;
  int frames = kLongestDescentFrames - shortening;
  if (shortening > kLongestDescentFrames - kShortestDescentFrames) frames = kShortestDescentFrames;
  if (waveRules().kind == InvaderKind::Fast && frames > kFastHalvesAbove) frames /= 2;
  game.descentFrames = frames;
  game.nextFleetDy = kTurnDrop / static_cast<float>(frames - 1);
}

}  // namespace

void updateFleet() {
  game.nextFleetDx = game.fleetDx;
  game.nextFleetDy = game.fleetDy;
  if (game.descentFrames != 0) {
    --game.descentFrames;
    if (game.descentFrames == 0) {
      game.fleetDy = 0.0f;
      game.nextFleetDy = 0.0f;
    }
  }
  for (Invader& invader : invaders)
    if (invader.hp != 0) moveInvader(invader);
  game.fleetDx = game.nextFleetDx;
  game.fleetDy = game.nextFleetDy;
}

// An invader moves sideways or down in one frame, never both. A frozen one covers
// half the distance, also of a descent, and so falls out of the formation for good.
void moveInvader(Invader& invader) {
  uint8_t step = 0;
  if (invader.frozenFrames != 0) {
    --invader.frozenFrames;
    if (game.fleetDy == 0.0f)
      invader.x += game.fleetDx / 2.0f;
    else
      invader.y += game.fleetDy / 2.0f;
    step = animationStep(kFrozenAnimFactor);
  } else {
    if (game.fleetDy == 0.0f)
      invader.x += game.fleetDx;
    else
      invader.y += game.fleetDy;
    step = animationStep(kAnimFactor);
  }
  invader.animPhase = static_cast<uint8_t>(invader.animPhase + step);
  if (invader.animPhase >= kAnimCycle) invader.animPhase = 0;

  if (invader.acidFrames != 0) {
    if (owns(ResearchId::AcidUp) && invader.acidFrames % kAcidUpInterval == 0) {
      invader.hp -= 1;
      if (invader.hp <= 0) {
        invader.hp = 0;
        speedUpOnKill();
      }
    }
    --invader.acidFrames;
  }

  // Only the first invader past an edge turns the fleet: after it nextFleetDx points
  // the other way. An invader killed by acid just now still turns and lands.
  if (invader.x > kRightTurnLine && game.fleetDx > 0.0f && game.nextFleetDx > 0.0f)
    turnFleet(-game.fleetDx, kTurnDescentOrder);
  else if (invader.x < kLeftTurnLine && game.fleetDx < 0.0f && game.nextFleetDx < 0.0f)
    turnFleet(-game.fleetDx, kTurnDescentOrder);

  if (invader.y > kLandingLine) landInvader(invader);
}

// Only a rightward step is capped; a leftward one grows until the next turn. Inside
// the march this also overrides a turn ordered earlier in the same pass, so the
// fleet keeps its direction while the descent stays ordered.
void speedUpOnKill() {
  game.fleetDx = game.fleetDx * kKillSpeedFactor;
  if (game.fleetDx > kRightwardSpeedLimit) game.fleetDx = kRightwardSpeedLimit;
  game.nextFleetDx = game.fleetDx;
  playSound(SoundId::Boom);
}

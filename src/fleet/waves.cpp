// The invader table and the rules that turn a wave number into a formation.
#include <algorithm>

#include "fleet/fleet.h"
#include "fleet/kinds.h"

std::array<Invader, kInvaderSlots> invaders{};

namespace {

constexpr float kFirstColumnX = 32.0f;
constexpr float kRowEndX = 576.0f;
constexpr float kRowWidthEstimate = 544.0f;
constexpr float kRowPitch = 32.0f;
constexpr int32_t kOpeningDescentFrames = 30;
constexpr float kOpeningDescentStep = 32.0f / 30.0f;
constexpr int kMaxWaveCount = 255;

}  // namespace

void clearFleet() {
  for (Invader& invader : invaders) invader.hp = 0;
}

bool isFleetEmpty() {
  return std::none_of(invaders.begin(), invaders.end(),
                      [](const Invader& invader) { return invader.hp != 0; });
}

// Wave 255 is followed by wave 0, a Heavy wave of no invaders, and so by wave 1.
void advanceWave() {
  if (!isFleetEmpty() || game.lives == 0) return;
  game.wave = static_cast<uint8_t>(game.wave + 1);
  int w = game.wave;
  earnMoney(w / 2);

  int count = 2 * w;
  float speed = 0.2f + 0.04f * static_cast<float>(w);
  auto hitPoints = static_cast<uint16_t>(11 * w / 10 + 3);
  if (w > 50) hitPoints = static_cast<uint16_t>(hitPoints * w / 50);

  const KindRules& rules = waveRules();
  count = count * rules.countMul / rules.countDiv;
  hitPoints = static_cast<uint16_t>(hitPoints * rules.hpMul / rules.hpDiv);
  speed = speed * rules.speedFactor;
  count = std::min(count, kMaxWaveCount);
  setUpWave(static_cast<uint8_t>(count), hitPoints, speed, rules.spacing);
}

// Rows start above the field, about as many as the formation has, and neighbours
// alternate between the two pictures like a checkerboard.
void setUpWave(uint8_t count, int32_t hitPoints, float speed, float spacing) {
  clearFleet();
  float columnX = kFirstColumnX;
  float rowY = -(static_cast<float>(count) / (kRowWidthEstimate / spacing)) * kRowPitch;
  int parity = 0;
  for (int i = 0; i < count; ++i) {
    invaders[i] = Invader{
        .animPhase = static_cast<uint8_t>((i + parity) % 2 * kSecondPicturePhase),
        .acidFrames = 0,
        .x = columnX,
        .y = rowY,
        .frozenFrames = 0,
        .hp = hitPoints,
        .maxHp = hitPoints,
    };
    columnX += spacing;
    if (columnX >= kRowEndX) {
      columnX = kFirstColumnX;
      rowY += kRowPitch;
      parity = 1 - parity;
    }
  }
  game.fleetDx = speed;
  game.fleetDy = kOpeningDescentStep;
  game.descentFrames = kOpeningDescentFrames;
}

// The fleet's pictures, tinted by the hit points left and by acid and freeze.
#include "fleet/fleet.h"
#include "fleet/kinds.h"

namespace {

// Damage shows red, or blue when frozen, green under acid and cyan under both; an
// unhurt invader is drawn untinted in every state.
void drawInvader(const Invader& invader) {
  auto picture = static_cast<uint8_t>(waveRules().picture);
  if (invader.animPhase >= kSecondPicturePhase) ++picture;
  float ratio = static_cast<float>(invader.hp) / static_cast<float>(invader.maxHp);
  bool acid = invader.acidFrames != 0;
  bool frozen = invader.frozenFrames != 0;
  drawSpriteTinted(static_cast<SpriteId>(picture), invader.x, invader.y,
                   {acid || frozen ? ratio : 1.0f, acid ? 1.0f : ratio, frozen ? 1.0f : ratio, 1.0f});
}

}  // namespace

void drawFleet() {
  for (const Invader& invader : invaders)
    if (invader.hp != 0) drawInvader(invader);
}

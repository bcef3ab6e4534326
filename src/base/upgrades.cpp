#include <algorithm>

#include "base/base.h"
#include "base/tables.h"

namespace {

constexpr uint8_t kTopUpgradePrice = 10;
constexpr uint16_t kDrillStep = 30;
constexpr float kRadiusGain = 10.0f;
constexpr float kRangeGain = 16.0f;
constexpr uint16_t kFreezeGain = 30;
constexpr uint16_t kTimeGain = 15;

// A reload at or below the step stays as it is; the running cooldown never waits
// longer than the new reload.
void shortenReload(Building& b, uint16_t step) {
  if (b.reload > step) b.reload = static_cast<uint16_t>(b.reload - step);
  b.cooldown = std::min(b.cooldown, b.reload);
}

void applyUpgrade(Building& b, UpgradeId id) {
  const base::BuildingKind& kind = base::kindOf(b.type);
  switch (id) {
    case UpgradeId::Free: break;
    case UpgradeId::Damage: b.power = static_cast<uint8_t>(b.power + kind.damageGain); break;
    case UpgradeId::Reload: shortenReload(b, kind.reloadStep); break;
    case UpgradeId::Drill: shortenReload(b, kDrillStep); break;
    case UpgradeId::Radius: b.range += kRadiusGain; break;
    case UpgradeId::Range: b.range += kRangeGain; break;
    case UpgradeId::Freeze: b.effectFrames = static_cast<uint16_t>(b.effectFrames + kFreezeGain); break;
    case UpgradeId::Time: b.effectFrames = static_cast<uint16_t>(b.effectFrames + kTimeGain); break;
    case UpgradeId::Bunker: break;  // a stored life, spent by a landing invader
    case UpgradeId::Count: break;
  }
}

}  // namespace

// The n-th upgrade costs n up to the tenth; an entry freed by a spent Bunker is
// refilled at the current price.
void buyUpgrade(UpgradeId id) {
  Building& b = base::selectedBuilding();
  const auto entry = std::find(b.upgrades.begin(), b.upgrades.end(), UpgradeId::Free);
  if (entry == b.upgrades.end() || !spendMoney(b.upgradePrice)) {
    playSound(SoundId::NoMoney);
    return;
  }
  *entry = id;
  if (b.upgradePrice < kTopUpgradePrice) ++b.upgradePrice;
  applyUpgrade(b, id);
  playSound(SoundId::Upgrade);
}

int researchButtonAt() {
  for (int n = 0; n < kResearchItems; ++n) {
    if (base::isMouseOn(base::kResearchBarPositions[n])) return n + 1;
  }
  return 0;
}

// Every item takes a full money bar.
void buyResearch(ResearchId id) {
  if (spendMoney(base::kResearchPrice)) {
    playSound(SoundId::Research);
    game.research[static_cast<int>(id)] = 1;
  } else {
    playSound(SoundId::NoMoney);
  }
}

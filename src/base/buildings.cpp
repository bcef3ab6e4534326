#include <algorithm>

#include "base/base.h"
#include "base/tables.h"

std::array<Building, kBuildingSlots> buildings{};

uint8_t buildPrice(BuildingType type) { return base::kindOf(type).price; }

SpriteId buildingSprite(BuildingType type) { return base::kindOf(type).sprite; }

// Two buildings exactly one cell apart may stand side by side.
bool isCellFree(float x) {
  for (const Building& b : buildings) {
    if (b.type != BuildingType::None && b.x > x - kCellWidth && b.x < x + kCellWidth) return false;
  }
  return true;
}

// A new building waits one full reload before it first acts.
void placeBuilding(float x, BuildingType type) {
  for (Building& b : buildings) {
    if (b.type != BuildingType::None) continue;
    const base::BuildingKind& kind = base::kindOf(type);
    b.x = x;
    b.type = type;
    b.upgrades.fill(UpgradeId::Free);
    b.upgradePrice = 1;
    b.boostFrames = 0;
    b.boost = 0;
    b.power = kind.power;
    b.range = kind.range;
    b.effectFrames = kind.effectFrames;
    b.reload = kind.reload;
    b.cooldown = b.reload;
    return;
  }
}

// On the shared edge of two neighbours the lower slot wins.
int buildingAt() {
  for (int i = 0; i < kBuildingSlots; ++i) {
    const Building& b = buildings[i];
    if (b.type != BuildingType::None && isMouseIn(b.x, kBuildingTop, b.x + kCellWidth, kGroundTop))
      return i + 1;
  }
  return 0;
}

// Half of what the building and its upgrades cost, taking entry i as bought for i + 1.
void sellSelected() {
  Building& b = base::selectedBuilding();
  int value = buildPrice(b.type);
  for (int i = 0; i < kUpgradeEntries; ++i) {
    if (b.upgrades[i] != UpgradeId::Free) value += i + 1;
  }
  earnMoney(value / 2);
  b.type = BuildingType::None;
}

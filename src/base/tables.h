// The base's fixed tables, shared by its input, upgrade and drawing files only: what
// each building type costs and starts with, where the bottom bars' buttons stand and
// answer, each type's panel, and the upgrade and research labels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/base.h"
#include "ground/ground.h"

namespace base {

constexpr int kBarPositions = 6;
constexpr uint16_t kResearchPrice = kMoneyCap;  // every item takes a full money bar

struct BuildingKind {
  BuildingType type;
  uint8_t price;
  uint8_t barPosition;  // place on the build bar; unused for None
  SpriteId sprite;
  uint8_t power;
  float range;
  uint16_t effectFrames;
  uint16_t reload;
  uint8_t damageGain;   // what a Damage upgrade adds to power
  uint16_t reloadStep;  // what a Reload upgrade takes off reload
};

// Fields a type never reads are 0.
constexpr std::array<BuildingKind, kBuildingTypes> kBuildingKinds{{
    {.type = BuildingType::None, .price = 0, .barPosition = 0, .sprite = SpriteId::Invader1,
     .power = 0, .range = 0.0f, .effectFrames = 0, .reload = 0, .damageGain = 0, .reloadStep = 0},
    {.type = BuildingType::GunTower, .price = 3, .barPosition = 0, .sprite = SpriteId::GunTower,
     .power = 2, .range = 0.0f, .effectFrames = 0, .reload = 30, .damageGain = 1, .reloadStep = 6},
    {.type = BuildingType::Mine, .price = 4, .barPosition = 1, .sprite = SpriteId::Mine,
     .power = 0, .range = 0.0f, .effectFrames = 0, .reload = 600, .damageGain = 1, .reloadStep = 10},
    {.type = BuildingType::Launcher, .price = 5, .barPosition = 2, .sprite = SpriteId::Launcher,
     .power = 7, .range = 32.0f, .effectFrames = 0, .reload = 150, .damageGain = 2, .reloadStep = 10},
    {.type = BuildingType::Tank, .price = 6, .barPosition = 3, .sprite = SpriteId::Tank,
     .power = 1, .range = 32.0f, .effectFrames = 30, .reload = 90, .damageGain = 1, .reloadStep = 10},
    {.type = BuildingType::PowerStation, .price = 10, .barPosition = 5, .sprite = SpriteId::Power,
     .power = 1, .range = 32.0f, .effectFrames = 30, .reload = 150, .damageGain = 1, .reloadStep = 10},
    {.type = BuildingType::Truck, .price = 7, .barPosition = 4, .sprite = SpriteId::Truck,
     .power = 4, .range = 16.0f, .effectFrames = 30, .reload = 60, .damageGain = 1, .reloadStep = 6},
}};

// Any other value reads as None, whose picture is the first sprite.
constexpr const BuildingKind& kindOf(BuildingType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kBuildingKinds.size() ? kBuildingKinds[index] : kBuildingKinds[0];
}

// The build bar's types by position: the Truck comes before the PowerStation.
constexpr std::array<BuildingType, kBarPositions> kBuildBar = [] {
  std::array<BuildingType, kBarPositions> bar{};
  for (int i = 1; i < kBuildingTypes; ++i) bar[kBuildingKinds[i].barPosition] = kBuildingKinds[i].type;
  return bar;
}();

// A bottom bar button: drawn at drawX, answering from hitLeft to hitRight. Answering
// edges step by 48 while the drawn buttons step by 50, so position n answers 2n pixels
// left of its picture. The research bar mirrors this from the right.
struct BarPosition {
  float drawX;
  float hitLeft;
  float hitRight;
};

constexpr float kBarTop = 448;
constexpr float kBarBottom = kFieldBottom;

constexpr std::array<BarPosition, kBarPositions> kBuildBarPositions{{
    {.drawX = 15, .hitLeft = 15, .hitRight = 47},
    {.drawX = 65, .hitLeft = 63, .hitRight = 97},
    {.drawX = 115, .hitLeft = 111, .hitRight = 147},
    {.drawX = 165, .hitLeft = 159, .hitRight = 197},
    {.drawX = 215, .hitLeft = 207, .hitRight = 247},
    {.drawX = 265, .hitLeft = 255, .hitRight = 297},
}};

struct ResearchItem {
  ResearchId id;
  SpriteId label;
  BarPosition at;
};

constexpr std::array<ResearchItem, kResearchItems> kResearchButtons{{
    {.id = ResearchId::Gravity, .label = SpriteId::Gravity,
     .at = {.drawX = 590, .hitLeft = 590, .hitRight = 622}},
    {.id = ResearchId::Triple, .label = SpriteId::Triple,
     .at = {.drawX = 540, .hitLeft = 542, .hitRight = 572}},
    {.id = ResearchId::FreezeResearch, .label = SpriteId::FreezeResearch,
     .at = {.drawX = 490, .hitLeft = 494, .hitRight = 522}},
    {.id = ResearchId::Pierce, .label = SpriteId::Pierce,
     .at = {.drawX = 440, .hitLeft = 446, .hitRight = 472}},
    {.id = ResearchId::AcidUp, .label = SpriteId::AcidUp,
     .at = {.drawX = 390, .hitLeft = 398, .hitRight = 422}},
    {.id = ResearchId::Discharge, .label = SpriteId::Discharge,
     .at = {.drawX = 340, .hitLeft = 350, .hitRight = 372}},
}};

constexpr int kUpgradeIds = 9;

struct UpgradeLabel {
  UpgradeId id;
  SpriteId label;
};

constexpr std::array<UpgradeLabel, kUpgradeIds> kUpgradeLabels{{
    {.id = UpgradeId::Free, .label = SpriteId::Invader1},  // a free entry shows no label
    {.id = UpgradeId::Damage, .label = SpriteId::Damage},
    {.id = UpgradeId::Reload, .label = SpriteId::Reload},
    {.id = UpgradeId::Drill, .label = SpriteId::Drill},
    {.id = UpgradeId::Radius, .label = SpriteId::Radius},
    {.id = UpgradeId::Range, .label = SpriteId::Range},
    {.id = UpgradeId::Freeze, .label = SpriteId::Freeze},
    {.id = UpgradeId::Time, .label = SpriteId::Time},
    {.id = UpgradeId::Bunker, .label = SpriteId::Bunker},
}};

constexpr SpriteId upgradeLabel(UpgradeId id) { return kUpgradeLabels[static_cast<std::size_t>(id)].label; }

// A selected building's panel: its upgrades at bar positions 0, 1, ..., then the sell
// button at position buttons - 1. A free slot has no panel at all.
struct Panel {
  BuildingType type;
  uint8_t buttons;
  std::array<UpgradeId, 4> upgrades;
};

constexpr std::array<Panel, kBuildingTypes> kPanels{{
    {.type = BuildingType::None, .buttons = 0, .upgrades = {}},
    {.type = BuildingType::GunTower, .buttons = 3, .upgrades = {UpgradeId::Damage, UpgradeId::Reload}},
    {.type = BuildingType::Mine, .buttons = 3, .upgrades = {UpgradeId::Drill, UpgradeId::Bunker}},
    {.type = BuildingType::Launcher, .buttons = 4,
     .upgrades = {UpgradeId::Damage, UpgradeId::Reload, UpgradeId::Radius}},
    {.type = BuildingType::Tank, .buttons = 5,
     .upgrades = {UpgradeId::Damage, UpgradeId::Reload, UpgradeId::Range, UpgradeId::Freeze}},
    {.type = BuildingType::PowerStation, .buttons = 5,
     .upgrades = {UpgradeId::Damage, UpgradeId::Reload, UpgradeId::Range, UpgradeId::Time}},
    {.type = BuildingType::Truck, .buttons = 4,
     .upgrades = {UpgradeId::Reload, UpgradeId::Time, UpgradeId::Radius}},
}};

constexpr const Panel& panelOf(BuildingType type) { return kPanels[static_cast<std::size_t>(type)]; }

constexpr bool tablesInOrder() {
  for (int i = 0; i < kBuildingTypes; ++i) {
    if (static_cast<int>(kBuildingKinds[i].type) != i) return false;
    if (static_cast<int>(kPanels[i].type) != i) return false;
  }
  for (int i = 0; i < kResearchItems; ++i)
    if (static_cast<int>(kResearchButtons[i].id) != i) return false;
  for (int i = 0; i < kUpgradeIds; ++i)
    if (static_cast<int>(kUpgradeLabels[i].id) != i) return false;
  return true;
}
static_assert(tablesInOrder(), "row i of each base table must be kind i");

constexpr bool barsFollowTheirSteps() {
  for (int n = 0; n < kBarPositions; ++n) {
    const BarPosition& build = kBuildBarPositions[n];
    const BarPosition& research = kResearchButtons[n].at;
    if (build.drawX != 15 + 50 * n || build.hitLeft != 15 + 48 * n || build.hitRight != 47 + 50 * n)
      return false;
    if (research.drawX != 590 - 50 * n || research.hitLeft != 590 - 48 * n ||
        research.hitRight != 622 - 50 * n)
      return false;
  }
  return true;
}
static_assert(barsFollowTheirSteps(), "bar buttons stand 50 apart and answer 48 apart");

// Every type has its own build button, and every panel ends in its sell button.
constexpr bool barsAndPanelsComplete() {
  for (int n = 0; n < kBarPositions; ++n)
    if (kindOf(kBuildBar[n]).barPosition != n || kBuildBar[n] == BuildingType::None) return false;
  for (int i = 1; i < kBuildingTypes; ++i) {
    int upgrades = 0;
    for (UpgradeId id : kPanels[i].upgrades) upgrades += id != UpgradeId::Free;
    if (kPanels[i].buttons != upgrades + 1) return false;
  }
  return true;
}
static_assert(barsAndPanelsComplete(), "a build button per type and a sell button per panel");

inline bool isMouseOn(const BarPosition& at) { return isMouseIn(at.hitLeft, kBarTop, at.hitRight, kBarBottom); }

inline Building& selectedBuilding() { return buildings[game.selectedSlot]; }

}  // namespace base

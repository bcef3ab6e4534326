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
constexpr auto kBuildingKinds = std::to_array<BuildingKind>({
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
});
static_assert(kBuildingKinds.size() == kBuildingTypes, "a row per building type");

// Any other value reads as None, whose picture is the first sprite.
constexpr const BuildingKind& kindOf(BuildingType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kBuildingKinds.size() ? kBuildingKinds[index] : kBuildingKinds[0];
}

// The build bar has a button for every type but None; a selected building's panel
// uses the same positions. The research bar has a button for every item.
constexpr int kBuildButtons = kBuildingTypes - 1;

// The build bar's types by position: the Truck comes before the PowerStation.
constexpr std::array<BuildingType, kBuildButtons> kBuildBar = [] {
  std::array<BuildingType, kBuildButtons> bar{};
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
constexpr float kBarBottom = kFieldHeight;
constexpr float kBarButtonSize = 32;

template <int count>
constexpr std::array<BarPosition, count> barPositions(int drawX, int hitRight, int direction) {
  std::array<BarPosition, count> bar{};
  for (int n = 0; n < count; ++n) {
    bar[n] = {.drawX = static_cast<float>(drawX + direction * 50 * n),
              .hitLeft = static_cast<float>(drawX + direction * 48 * n),
              .hitRight = static_cast<float>(hitRight + direction * 50 * n)};
  }
  return bar;
}

constexpr auto kBuildBarPositions = barPositions<kBuildButtons>(15, 47, 1);
constexpr auto kResearchBarPositions = barPositions<kResearchItems>(590, 622, -1);

// Each bar keeps to its side: a type or an item added to the game needs room first.
constexpr bool barsApart() {
  const BarPosition& lastBuild = kBuildBarPositions.back();
  const BarPosition& lastResearch = kResearchBarPositions.back();  // the research bar's leftmost
  return lastBuild.drawX + kBarButtonSize < lastResearch.drawX &&
         lastBuild.hitRight < lastResearch.hitLeft;
}
static_assert(barsApart(), "the build bar must end left of the research bar");

struct ResearchItem {
  ResearchId id;
  SpriteId label;
};

// Item n stands at research bar position n.
constexpr auto kResearchButtons = std::to_array<ResearchItem>({
    {.id = ResearchId::Gravity, .label = SpriteId::Gravity},
    {.id = ResearchId::Triple, .label = SpriteId::Triple},
    {.id = ResearchId::FreezeResearch, .label = SpriteId::FreezeResearch},
    {.id = ResearchId::Pierce, .label = SpriteId::Pierce},
    {.id = ResearchId::AcidUp, .label = SpriteId::AcidUp},
    {.id = ResearchId::Discharge, .label = SpriteId::Discharge},
});
static_assert(kResearchButtons.size() == kResearchItems, "a row per research item");

struct UpgradeLabel {
  UpgradeId id;
  SpriteId label;
};

constexpr auto kUpgradeLabels = std::to_array<UpgradeLabel>({
    {.id = UpgradeId::Free, .label = SpriteId::Invader1},  // a free entry shows no label
    {.id = UpgradeId::Damage, .label = SpriteId::Damage},
    {.id = UpgradeId::Reload, .label = SpriteId::Reload},
    {.id = UpgradeId::Drill, .label = SpriteId::Drill},
    {.id = UpgradeId::Radius, .label = SpriteId::Radius},
    {.id = UpgradeId::Range, .label = SpriteId::Range},
    {.id = UpgradeId::Freeze, .label = SpriteId::Freeze},
    {.id = UpgradeId::Time, .label = SpriteId::Time},
    {.id = UpgradeId::Bunker, .label = SpriteId::Bunker},
});
static_assert(kUpgradeLabels.size() == kUpgradeIds, "a row per upgrade");

constexpr SpriteId upgradeLabel(UpgradeId id) { return kUpgradeLabels[static_cast<std::size_t>(id)].label; }

// A selected building's panel: its upgrades at bar positions 0, 1, ..., then the sell
// button at position buttons - 1. A free slot has no panel at all.
struct Panel {
  BuildingType type;
  uint8_t buttons;
  std::array<UpgradeId, 4> upgrades;
};

constexpr auto kPanels = std::to_array<Panel>({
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
});
static_assert(kPanels.size() == kBuildingTypes, "a panel per building type");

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

// Every type has its own build button, and every panel ends in its sell button.
constexpr bool barsAndPanelsComplete() {
  for (int n = 0; n < kBuildButtons; ++n)
    if (kindOf(kBuildBar[n]).barPosition != n || kBuildBar[n] == BuildingType::None) return false;
  for (int i = 1; i < kBuildingTypes; ++i) {
    int upgrades = 0;
    for (UpgradeId id : kPanels[i].upgrades) upgrades += id != UpgradeId::Free;
    if (kPanels[i].buttons != upgrades + 1 || kPanels[i].buttons > kBuildButtons) return false;
  }
  return true;
}
static_assert(barsAndPanelsComplete(), "a build button per type and a sell button per panel");

inline bool isMouseOn(const BarPosition& at) { return isMouseIn(at.hitLeft, kBarTop, at.hitRight, kBarBottom); }

inline Building& selectedBuilding() { return buildings[game.selectedSlot]; }

}  // namespace base

#include <algorithm>

#include "base/base.h"
#include "base/tables.h"

namespace {

constexpr int kFirstCell = static_cast<int>(kFirstCellX);
constexpr int kLastCell = static_cast<int>(kLastCellX);
constexpr int kCellStep = static_cast<int>(kCellWidth);

// A click on a build button is used up even when the money does not cover it.
void idleClick() {
  const BuildingType type = buildButtonAt();
  if (type != BuildingType::None) {
    if (canAfford(buildPrice(type))) {
      game.uiMode = UiMode::Placing;
      game.placeType = type;
      playSound(SoundId::Select);
    }
    return;
  }
  // A bought research button lets the click through to the buildings.
  const int research = researchButtonAt();
  if (research > 0 && game.research[research - 1] == 0) {
    buyResearch(static_cast<ResearchId>(research - 1));
    return;
  }
  const int slot = buildingAt();
  if (slot > 0) {
    game.uiMode = UiMode::Selected;
    game.selectedSlot = static_cast<uint8_t>(slot - 1);
    playSound(SoundId::Select);
  }
}

// Placing goes on after each building until the money no longer covers the next one.
// Only the mouse x counts: a click on the bottom bar places too.
void placingInput(bool leftClick, bool rightClick) {
  const uint8_t price = buildPrice(game.placeType);
  if (!canAfford(price)) {
    game.uiMode = UiMode::Idle;
    playSound(SoundId::NoMoney);
  } else if (rightClick) {
    game.uiMode = UiMode::Idle;
    playSound(SoundId::Cancel);
  } else if (leftClick && isCellFree(game.placeX) && spendMoney(price)) {
    placeBuilding(game.placeX, game.placeType);
    playSound(SoundId::Place);
  }
}

// The selected building's panel; positions it does not list do not answer.
void panelClick() {
  const base::Panel& panel = base::panelOf(base::selectedBuilding().type);
  for (int n = 0; n < panel.buttons; ++n) {
    if (!base::isMouseOn(base::kBuildBarPositions[n])) continue;
    if (n < panel.buttons - 1) {
      buyUpgrade(panel.upgrades[n]);
    } else {
      sellSelected();
      playSound(SoundId::Sell);
      game.uiMode = UiMode::Idle;
    }
    return;
  }
}

void selectedInput(bool leftClick, bool rightClick) {
  if (rightClick) {
    playSound(SoundId::Cancel);
    game.uiMode = UiMode::Idle;
  } else if (leftClick) {
    const int slot = buildingAt();
    if (slot > 0) {
      game.selectedSlot = static_cast<uint8_t>(slot - 1);
      playSound(SoundId::Select);
    } else {
      panelClick();
    }
  }
}

// The cell whose 32 pixels hold the mouse x; left of the first cell gives the first,
// right of the last gives the last.
void snapPlaceX() {
  const int m = static_cast<int>(mouseX());
  const int cell = kFirstCell + kCellStep * ((m - kFirstCell) / kCellStep);
  game.placeX = static_cast<float>(std::clamp(cell, kFirstCell, kLastCell));
}

}  // namespace

// Acts on presses only: the button memories are stored on every path, and a new game
// sets them to 1 so that a button held over from the title screen does not click.
void updateBaseInput() {
  const bool left = isMouseDown(0);
  const bool right = isMouseDown(1);
  snapPlaceX();
  const bool leftClick = left && game.prevLeftDown == 0;
  const bool rightClick = right && game.prevRightDown == 0;
  switch (game.uiMode) {
    case UiMode::Idle:
      if (leftClick) idleClick();
      break;
    case UiMode::Placing:
      placingInput(leftClick, rightClick);
      break;
    case UiMode::Selected:
      selectedInput(leftClick, rightClick);
      break;
    case UiMode::Count: break;
  }
  game.prevLeftDown = left;
  game.prevRightDown = right;
}

BuildingType buildButtonAt() {
  for (int n = 0; n < base::kBuildButtons; ++n) {
    if (base::isMouseOn(base::kBuildBarPositions[n])) return base::kBuildBar[n];
  }
  return BuildingType::None;
}

// The buildings and the heads-up display. Drawing only reads the game; the hover
// highlights follow the buttons' answering rectangles, not their drawn boxes.
#include "base/base.h"
#include "base/tables.h"

namespace {

constexpr Colour kHalo = {0, 1, 1, 0.5f};
constexpr Colour kTankBand = {0, 1, 1, 0.3f};
constexpr Colour kPowerBand = {1, 1, 0, 0.3f};
constexpr Colour kMineBar = {0, 1, 0, 1};
constexpr Colour kBoosted = {1, 1, 0, 1};
constexpr Colour kGround = {0.5f, 0.5f, 0.5f, 1};
constexpr Colour kFrame = {1, 1, 1, 1};
constexpr Colour kGhostFree = {0, 1, 0, 0.6f};
constexpr Colour kGhostTaken = {1, 0, 0, 0.6f};
constexpr Colour kTakenEntry = {0.5f, 0.5f, 0.5f, 0.5f};

constexpr float kMineBarFull = 18.5f;
constexpr float kLifeX = 628;
constexpr float kLifeSpacing = 24;
constexpr int kLifePictures = kNewGameStart.lives;  // one for each life a game starts with
constexpr int kMoneyCells = 240;
constexpr int kPriceCells = 10;
constexpr float kButtonAlpha = 0.5f;
constexpr float kDimPicture = 0.7f;
constexpr float kUpgradeListRight = 592;
constexpr float kUpgradeListStep = 36;

// Four pictures shifted by 2 pixels make a cyan halo; a Tank and a PowerStation also
// show their reach up to the ground.
void drawSelectionMarks(const Building& b) {
  const SpriteId sprite = buildingSprite(b.type);
  drawSpriteTinted(sprite, b.x - 2, kBuildingTop - 2, kHalo);
  drawSpriteTinted(sprite, b.x - 2, kBuildingTop + 2, kHalo);
  drawSpriteTinted(sprite, b.x + 2, kBuildingTop + 2, kHalo);
  drawSpriteTinted(sprite, b.x + 2, kBuildingTop - 2, kHalo);
  const float centre = b.x + kCellCentre;
  if (b.type == BuildingType::Tank) drawBox(centre - b.range, 0, centre + b.range, kGroundTop, kTankBand);
  if (b.type == BuildingType::PowerStation) drawBox(centre - b.range, 0, centre + b.range, kGroundTop, kPowerBand);
}

// Empty right after the Mine paid, 18 pixels tall when it is due.
void drawMineBar(const Building& b) {
  const float h = static_cast<float>(
      static_cast<int>(kMineBarFull - static_cast<float>(b.cooldown) * kMineBarFull / static_cast<float>(b.reload)));
  drawBox(b.x + 10, kGroundTop - h, b.x + 22, kGroundTop, kMineBar);
}

// The column fills from the bottom; lost lives fade from the top down.
void drawLives() {
  for (int i = 0; i < kLifePictures; ++i) {
    const float y = kFieldHeight - kLifeSpacing * static_cast<float>(i + 1);
    if (i < game.lives) {
      drawSprite(SpriteId::Life, kLifeX, y);
    } else {
      drawSpriteAlpha(SpriteId::Life, kLifeX, y, 0.3f);
    }
  }
}

// Cells 10 wide and 2 tall, one every 3 pixels upward from bottom.
void drawCellBar(int count, int lit, float x, float bottom) {
  for (int i = 0; i < count; ++i) {
    const float top = bottom - 2 - static_cast<float>(3 * i);
    drawBox(x, top, x + 10, bottom - static_cast<float>(3 * i), {0.7f, 0.7f, 1.0f, i < lit ? 1.0f : 0.4f});
  }
}

// Only the lowest 160 cells lie inside the field, which is all the money can light.
void drawMoneyBar() { drawCellBar(kMoneyCells, game.money, 0, kFieldHeight); }

void drawButtonFrame(float x, float y) {
  drawBox(x - 1, y - 2, x + 33, y - 1, kFrame);
  drawBox(x - 1, y + 33, x + 33, y + 34, kFrame);
  drawBox(x - 2, y - 1, x - 1, y + 33, kFrame);
  drawBox(x + 33, y - 1, x + 34, y + 33, kFrame);
}

// Green when the money covers the price, red otherwise; lighter under the mouse.
void drawBuyButton(float x, float y, SpriteId picture, uint8_t price, bool hover) {
  drawButtonFrame(x, y);
  Colour c = hover ? Colour{1, 0.5f, 0.5f, kButtonAlpha} : Colour{1, 0, 0, kButtonAlpha};
  if (canAfford(price)) c = hover ? Colour{0.6f, 1, 0.6f, kButtonAlpha} : Colour{0, 1, 0, kButtonAlpha};
  drawBox(x, y, x + 32, y + 32, c);
  drawSpriteAlpha(picture, x, y, hover ? 1.0f : kDimPicture);
  if (price > 0) drawCellBar(kPriceCells, price, x + 36, y + 32);
}

// Blue once bought; otherwise yellow when affordable, red when not. No price cells:
// every item costs a full money bar.
void drawResearchButton(float x, float y, SpriteId picture, bool bought, bool hover) {
  drawButtonFrame(x, y);
  Colour c = hover ? Colour{1, 0.5f, 0.5f, kButtonAlpha} : Colour{1, 0, 0, kButtonAlpha};
  if (bought) {
    c = {0, 0, 1, kButtonAlpha};
  } else if (canAfford(base::kResearchPrice)) {
    c = hover ? Colour{1, 1, 0.6f, kButtonAlpha} : Colour{1, 1, 0, kButtonAlpha};
  }
  drawBox(x, y, x + 32, y + 32, c);
  drawSpriteAlpha(picture, x, y, hover && !bought ? 1.0f : kDimPicture);
}

void drawUpgradeEntry(float x, float y, UpgradeId id) {
  drawButtonFrame(x, y);
  if (id == UpgradeId::Free) return;
  drawBox(x, y, x + 32, y + 32, kTakenEntry);
  drawSpriteAlpha(base::upgradeLabel(id), x, y, kDimPicture);
}

void drawBarButton(int n, SpriteId picture, uint8_t price) {
  const base::BarPosition& at = base::kBuildBarPositions[n];
  drawBuyButton(at.drawX, base::kBarTop, picture, price, base::isMouseOn(at));
}

void drawResearchSlot(int n, SpriteId picture) {
  const base::BarPosition& at = base::kResearchBarPositions[n];
  drawResearchButton(at.drawX, base::kBarTop, picture, game.research[n] != 0, base::isMouseOn(at));
}

void drawIdleBars() {
  for (int n = 0; n < base::kBuildButtons; ++n) {
    const BuildingType type = base::kBuildBar[n];
    drawBarButton(n, buildingSprite(type), buildPrice(type));
  }
  for (int n = 0; n < kResearchItems; ++n) drawResearchSlot(n, base::kResearchButtons[n].label);
}

void drawGhost() {
  drawSpriteTinted(buildingSprite(game.placeType), game.placeX, kBuildingTop,
         isCellFree(game.placeX) ? kGhostFree : kGhostTaken);
}

// The panel's buttons, then the upgrade list from the right: entry 0 at x 592.
void drawPanel() {
  const Building& b = base::selectedBuilding();
  const base::Panel& panel = base::panelOf(b.type);
  for (int n = 0; n < panel.buttons; ++n) {
    if (n < panel.buttons - 1) {
      drawBarButton(n, base::upgradeLabel(panel.upgrades[n]), b.upgradePrice);
    } else {
      drawBarButton(n, SpriteId::Sell, 0);
    }
  }
  for (int i = 0; i < kUpgradeEntries; ++i) {
    drawUpgradeEntry(kUpgradeListRight - kUpgradeListStep * static_cast<float>(i), base::kBarTop,
                     b.upgrades[i]);
  }
}

}  // namespace

void drawBuildings() {
  for (int i = 0; i < kBuildingSlots; ++i) {
    const Building& b = buildings[i];
    if (game.uiMode == UiMode::Selected && i == game.selectedSlot) drawSelectionMarks(b);
    if (b.type == BuildingType::Mine) drawMineBar(b);
    if (b.type == BuildingType::None) continue;
    if (b.boostFrames != 0) {
      drawSpriteTinted(buildingSprite(b.type), b.x, kBuildingTop, kBoosted);
    } else {
      drawSprite(buildingSprite(b.type), b.x, kBuildingTop);
    }
  }
}

void drawHud() {
  drawBox(12, kGroundTop, 626, 446, kGround);
  drawLives();
  drawMoneyBar();
  switch (game.uiMode) {
    case UiMode::Idle: drawIdleBars(); break;
    case UiMode::Placing: drawGhost(); break;
    case UiMode::Selected: drawPanel(); break;
    case UiMode::Count: break;
  }
}

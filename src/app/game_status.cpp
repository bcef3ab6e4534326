/*
 * Fills the caller's record from the game's global state, starting afresh on each call and
 * changing nothing in the game. The screen is translated first, because it decides whether waves
 * are reported and whether buttons are listed. The button cues follow the same price, position and
 * panel tables as the HUD drawing but repeat its colour rules in their own code, so a change to
 * those rules must be made in both places.
 */
#include "app/game_status.h"

#include <algorithm>

#include "base/base.h"
#include "base/tables.h"
#include "player/best_waves.h"
#include "screens/screens.h"

namespace {

ShownScreen shownAs(Screen screen) {
  switch (screen) {
    case Screen::Title: return ShownScreen::Title;
    case Screen::Play: return ShownScreen::Play;
    case Screen::Paused: return ShownScreen::Paused;
    case Screen::GameOver: return ShownScreen::GameOver;
  }
  return ShownScreen::Title;
}

void addButton(GameStatus& status, float x, ButtonCue cue) {
  // Once the list is full, further buttons are dropped, which keeps the index below inside the
  // array.
  if (status.buttonCount == kMaxCuedButtons) return;
  status.buttons[status.buttonCount++] = {.x = static_cast<int16_t>(x),
                                          .y = static_cast<int16_t>(base::kBarTop), .cue = cue};
}

ButtonCue affordable(bool yes) { return yes ? ButtonCue::Affordable : ButtonCue::Unaffordable; }

// The buttons the HUD shows in this mode, as it colours them: a build button by its
// price, research bought or by the full bar, an upgrade by its price while the list has
// room, the sell button always.
void addButtons(GameStatus& status) {
  switch (game.uiMode) {
    case UiMode::Idle:
      for (int n = 0; n < base::kBuildButtons; ++n)
        addButton(status, base::kBuildBarPositions[n].drawX,
                  affordable(canAfford(buildPrice(base::kBuildBar[n]))));
      for (int n = 0; n < kResearchItems; ++n)
        addButton(status, base::kResearchBarPositions[n].drawX,
                  game.research[n] != 0 ? ButtonCue::Bought
                                        : affordable(canAfford(base::kResearchPrice)));
      break;
    case UiMode::Selected: {
      const Building& b = base::selectedBuilding();
      const base::Panel& panel = base::panelOf(b.type);
      // With all ten entries taken, the upgrades read as unaffordable however much money there is,
      // since buyUpgrade refuses without a Free entry.
      const bool room = std::find(b.upgrades.begin(), b.upgrades.end(), UpgradeId::Free) !=
                        b.upgrades.end();
      // The last position sells: a Tank's panel has 5 buttons, so 0 to 3 are upgrades and 4 is the
      // sell button.
      for (int n = 0; n < panel.buttons; ++n)
        addButton(status, base::kBuildBarPositions[n].drawX,
                  n == panel.buttons - 1 ? ButtonCue::Affordable
                                         : affordable(room && canAfford(b.upgradePrice)));
      break;
    }
    case UiMode::Placing:
    case UiMode::Count: break;
  }
}

}  // namespace

void gameStatus(GameStatus& status) {
  status.screen = shownAs(shownScreen);
  status.waves = status.screen == ShownScreen::Title ? 0 : wavesReached(game.wave);
  status.lives = game.lives;
  status.money = game.money;
  status.moneyCap = kMoneyCap;
  status.placing = game.uiMode == UiMode::Placing;
  status.soundOn = game.soundOn == 1;
  // The count restarts here because addButton appends at it; off the Play screen it stays 0.
  status.buttonCount = 0;
  if (status.screen == ShownScreen::Play) addButtons(status);
}

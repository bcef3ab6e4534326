// A fresh game for the base's tests, with the mouse driven pass by pass.
#pragma once

#include <string>
#include <vector>

#include "base/base.h"
#include "test_support.h"

using Sounds = std::vector<std::string>;

class BaseTest : public GameTest {
 protected:
  // The player has let go of the button that started the game.
  void SetUp() override {
    GameTest::SetUp();
    updateBaseInput();
    headless::takeSounds();
  }

  // One input pass with the mouse at (x, y) and the given button down.
  static void press(int x, int y, int button = 0) {
    headless::setMouse(x, y);
    headless::setButton(button, true);
    updateBaseInput();
  }

  static void release(int button = 0) {
    headless::setButton(button, false);
    updateBaseInput();
  }

  static void click(int x, int y, int button = 0) {
    press(x, y, button);
    release(button);
  }

  // Stands a building in the lowest free slot and returns that slot.
  static int stand(BuildingType type, float x) {
    int slot = 0;
    while (buildings[slot].type != BuildingType::None) ++slot;
    placeBuilding(x, type);
    return slot;
  }

  static void select(int slot) {
    game.uiMode = UiMode::Selected;
    game.selectedSlot = static_cast<uint8_t>(slot);
  }

  // The middle of bottom-left bar position n and of research position n.
  static int barX(int n) { return 31 + 50 * n; }
  static int researchX(int n) { return 606 - 50 * n; }
  static constexpr int kBarY = 464;
};

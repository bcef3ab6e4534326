// What the entry point tells the kit for its words and cues, read from the game: the
// screen, the figures, and the buttons the HUD shows with how their colour reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_status.h"
#include "base_fixture.h"
#include "screens/screens.h"

namespace {

constexpr ButtonCue A = ButtonCue::Affordable;
constexpr ButtonCue U = ButtonCue::Unaffordable;
constexpr ButtonCue B = ButtonCue::Bought;

struct Cue {
  int x;
  ButtonCue cue;
};

class GameStatusTest : public BaseTest {
 protected:
  void TearDown() override { shownScreen = Screen::Title; }
};

// The build bar from the left (prices 3, 4, 5, 6, 7, 10), then the research bar from the
// right, each button at its drawn box on the bar at 448.
TEST_F(GameStatusTest, ButtonsCarryTheirColoursMeaning) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::vector<Cue> cues;
  };
  const auto tower = [this](int money, int upgradePrice, bool full) {
    const int slot = stand(BuildingType::GunTower, 208);
    select(slot);
    buildings[slot].upgradePrice = static_cast<uint8_t>(upgradePrice);
    if (full) buildings[slot].upgrades.fill(UpgradeId::Damage);
    game.money = static_cast<uint16_t>(money);
  };
  const Case cases[] = {
      {"money for the first three, one item bought",
       [] {
         game.money = 5;
         game.research[2] = 1;
       },
       {{15, A}, {65, A}, {115, A}, {165, U}, {215, U}, {265, U},
        {590, U}, {540, U}, {490, B}, {440, U}, {390, U}, {340, U}}},
      {"a full bar",
       [] { game.money = 160; },
       {{15, A}, {65, A}, {115, A}, {165, A}, {215, A}, {265, A},
        {590, A}, {540, A}, {490, A}, {440, A}, {390, A}, {340, A}}},
      {"a panel the money does not cover", [&] { tower(3, 4, false); }, {{15, U}, {65, U}, {115, A}}},
      {"a panel the money covers", [&] { tower(4, 4, false); }, {{15, A}, {65, A}, {115, A}}},
      {"a full upgrade list", [&] { tower(160, 4, true); }, {{15, U}, {65, U}, {115, A}}},
      {"placing", [] { game.uiMode = UiMode::Placing; }, {}},
  };
  for (const Case& c : cases) {
    GameTest::SetUp();
    c.setUp();
    shownScreen = Screen::Play;
    GameStatus status;
    gameStatus(status);
    ASSERT_EQ(status.buttonCount, static_cast<int>(c.cues.size())) << c.what;
    for (int i = 0; i < status.buttonCount; ++i) {
      EXPECT_EQ(status.buttons[i].x, c.cues[i].x) << c.what << ", button " << i;
      EXPECT_EQ(status.buttons[i].y, 448) << c.what << ", button " << i;
      EXPECT_EQ(status.buttons[i].cue, c.cues[i].cue) << c.what << ", button " << i;
    }
    EXPECT_EQ(status.placing, game.uiMode == UiMode::Placing) << c.what;
  }
}

// The screens say which one shows; the figures are the player's: the first wave the game
// plays is wave 1, and only the play screen has buttons to mark.
TEST_F(GameStatusTest, ScreensAndFiguresAreThePlayers) {
  struct Case {
    Screen screen;
    ShownScreen shown;
    int wave;
    int waves;
    int buttons;
  };
  const Case cases[] = {
      {Screen::Title, ShownScreen::Title, 9, 0, 0},
      {Screen::Play, ShownScreen::Play, 5, 1, 12},
      {Screen::Paused, ShownScreen::Paused, 7, 3, 0},
      {Screen::GameOver, ShownScreen::GameOver, 255, 251, 0},
      {Screen::GameOver, ShownScreen::GameOver, 2, 254, 0},  // past 255 the counter wrapped
  };
  for (const Case& c : cases) {
    game.wave = static_cast<uint8_t>(c.wave);
    game.money = 42;
    game.lives = 7;
    game.soundOn = 0;
    shownScreen = c.screen;
    GameStatus status;
    gameStatus(status);
    EXPECT_EQ(status.screen, c.shown) << c.wave;
    EXPECT_EQ(status.waves, c.waves) << c.wave;
    EXPECT_EQ(status.buttonCount, c.buttons) << c.wave;
    EXPECT_EQ(status.money, 42);
    EXPECT_EQ(status.moneyCap, 160);
    EXPECT_EQ(status.lives, 7);
    EXPECT_FALSE(status.soundOn);
  }
}

}  // namespace

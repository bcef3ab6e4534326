// Buying, placing, selecting and selling buildings through the base's input pass.
#include "base_fixture.h"

using BasePlacementTest = BaseTest;

// Each button's rectangle includes both its edges: the gun tower answers from x 15 to 47 and y 448
// to 480, and one pixel further out in either direction gives None. The gaps between the buttons
// belong to no type, as x 48 and 62 show.
TEST_F(BasePlacementTest, BuildButtonsAnswerInTheirOwnRectangles) {
  struct Case {
    int x, y;
    BuildingType type;
  };
  const Case cases[] = {
      {14, 460, BuildingType::None},          {15, 460, BuildingType::GunTower},
      {47, 460, BuildingType::GunTower},      {48, 460, BuildingType::None},
      {62, 460, BuildingType::None},          {63, 460, BuildingType::Mine},
      {97, 460, BuildingType::Mine},          {98, 460, BuildingType::None},
      {111, 460, BuildingType::Launcher},     {147, 460, BuildingType::Launcher},
      {159, 460, BuildingType::Tank},         {197, 460, BuildingType::Tank},
      {207, 460, BuildingType::Truck},        {247, 460, BuildingType::Truck},
      {255, 460, BuildingType::PowerStation}, {297, 460, BuildingType::PowerStation},
      {298, 460, BuildingType::None},         {30, 447, BuildingType::None},
      {30, 448, BuildingType::GunTower},      {30, 480, BuildingType::GunTower},
      {30, 481, BuildingType::None},
  };
  for (const Case& c : cases) {
    headless::setMouse(c.x, c.y);
    EXPECT_EQ(buildButtonAt(), c.type) << c.x << "," << c.y;
  }
}

// Cells are 32 wide and start at x 16, so placeX is 16 + 32 * floor((mouseX - 16) / 32), held
// between 16 and 592. Mouse x 591 gives 16 + 32 * 17 = 560, and 592 starts the last cell, which
// also takes everything to its right.
TEST_F(BasePlacementTest, PlacementSnapsToTheCellUnderTheMouseInEveryMode) {
  struct Case {
    int mouseX;
    float placeX;
  };
  const Case cases[] = {{-40, 16}, {0, 16}, {47, 16}, {48, 48}, {79, 48},
                        {591, 560}, {592, 592}, {639, 592}, {700, 592}};
  for (UiMode mode : {UiMode::Idle, UiMode::Placing, UiMode::Selected}) {
    for (const Case& c : cases) {
      // The mode is set afresh for each case, so nothing an earlier pass did to it carries over.
      // No button is down, so a pass with the mouse merely moved has to be enough to update
      // placeX.
      game.uiMode = mode;
      game.placeType = BuildingType::GunTower;
      headless::setMouse(c.mouseX, 300);
      updateBaseInput();
      EXPECT_EQ(game.placeX, c.placeX) << "mouse x " << c.mouseX;
    }
  }
}

// The test is a distance strictly below 32 between left edges. With the mine at 48, x 17 and 79
// are 31 away and taken, while 16 and 80 are exactly 32 away and free, so buildings may stand edge
// to edge.
TEST_F(BasePlacementTest, ACellIsTakenWithinOneCellWidthOfABuilding) {
  stand(BuildingType::Mine, 48);
  struct Case {
    float x;
    bool free;
  };
  const Case cases[] = {{16, true}, {17, false}, {48, false}, {79, false}, {80, true}};
  for (const Case& c : cases) EXPECT_EQ(isCellFree(c.x), c.free) << c.x;
}

// A building answers on both its edges, from x to x + 32 and from y 412 to 444, so neighbours
// share a column. The mine in slot 0 spans 80 to 112 and the tank in slot 1 spans 48 to 80; at x
// 80 both match and slot 0 wins.
TEST_F(BasePlacementTest, TheBuildingUnderTheMouseIsTheLowestSlotThatHoldsIt) {
  stand(BuildingType::Mine, 80);
  stand(BuildingType::Tank, 48);
  struct Case {
    int x, y;
    // buildingAt returns the slot plus one, which leaves 0 free to mean that no building is there.
    int slotPlusOne;
  };
  const Case cases[] = {{80, 420, 1}, {79, 420, 2}, {48, 412, 2}, {60, 444, 2},
                        {60, 445, 0}, {60, 411, 0}, {47, 420, 0}, {112, 430, 1}};
  for (const Case& c : cases) {
    headless::setMouse(c.x, c.y);
    EXPECT_EQ(buildingAt(), c.slotPlusOne) << c.x << "," << c.y;
  }
}

TEST_F(BasePlacementTest, AButtonTheMoneyDoesNotCoverIsIgnoredSilently) {
  // One short of the gun tower's price of 3.
  game.money = 2;
  click(barX(0), kBarY);
  EXPECT_EQ(game.uiMode, UiMode::Idle);
  EXPECT_EQ(headless::takeSounds(), Sounds{});
}

// Two gun towers at 3 each take 7 down to 1. After the first, 4 is still enough, so placing
// carries on; after the second it is not.
TEST_F(BasePlacementTest, PlacingGoesOnUntilTheMoneyRunsOut) {
  game.money = 7;
  click(barX(0), kBarY);
  EXPECT_EQ(game.uiMode, UiMode::Placing);
  EXPECT_EQ(game.placeType, BuildingType::GunTower);
  // takeSounds also empties the record, so the later check sees only what the two placements
  // caused.
  EXPECT_EQ(headless::takeSounds(), Sounds{"select.wav"});

  // Only the mouse's x picks the cell: 100 falls in the one starting at 80, and 200 in the one
  // starting at 176.
  click(100, 200);
  click(200, 300);
  EXPECT_EQ(game.money, 1);
  EXPECT_EQ(buildings[0].type, BuildingType::GunTower);
  EXPECT_EQ(buildings[0].x, 80.0f);
  EXPECT_EQ(buildings[1].x, 176.0f);
  // The release pass after the second building already finds 1 money too little.
  EXPECT_EQ(headless::takeSounds(), (Sounds{"place.wav", "place.wav", "nomoney.wav"}));
  EXPECT_EQ(game.uiMode, UiMode::Idle);
}

TEST_F(BasePlacementTest, TheLastAffordableBuildingEndsPlacingOnTheNextFrame) {
  game.money = 3;
  click(barX(0), kBarY);
  headless::takeSounds();
  // A press without its release, so the state can be checked between the two input passes. The
  // purchase leaves the mode at Placing; the next pass is the one that finds the money short and
  // ends it.
  press(300, 100);
  EXPECT_EQ(game.money, 0);
  EXPECT_EQ(game.uiMode, UiMode::Placing);
  EXPECT_EQ(headless::takeSounds(), Sounds{"place.wav"});
  release();
  EXPECT_EQ(game.uiMode, UiMode::Idle);
  EXPECT_EQ(headless::takeSounds(), Sounds{"nomoney.wav"});
}

// The slot is filled with leftovers before each placement, so a field that placeBuilding fails to
// reset shows up as a wrong value.
TEST_F(BasePlacementTest, ANewBuildingTakesItsTypesStartingValues) {
  constexpr int kUnread = -1;  // a field the type never reads
  struct Case {
    BuildingType type;
    int power;
    float range;
    int effectFrames;
    uint16_t reload;
  };
  const Case cases[] = {
      {BuildingType::GunTower, 2, kUnread, kUnread, 30},
      {BuildingType::Mine, kUnread, kUnread, kUnread, 600},
      {BuildingType::Launcher, 7, 32, 0, 150},
      {BuildingType::Tank, 1, 32, 30, 90},
      {BuildingType::PowerStation, 1, 32, 30, 150},
      {BuildingType::Truck, 4, 16, 30, 60},
  };
  for (const Case& c : cases) {
    // Clearing the slot makes it free again, so placeBuilding picks slot 0 every time. The
    // leftovers written below leave the type alone, or the slot would count as taken.
    buildings[0] = Building{};
    buildings[0].upgrades.fill(UpgradeId::Bunker);
    buildings[0].upgradePrice = 10;
    buildings[0].boostFrames = 5;
    buildings[0].boost = 3;
    placeBuilding(208, c.type);
    const Building& b = buildings[0];
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.x, 208.0f);
    if (c.power != kUnread) {
      EXPECT_EQ(b.power, c.power);
    }
    if (c.range != kUnread) {
      EXPECT_EQ(b.range, c.range);
    }
    if (c.effectFrames != kUnread) {
      EXPECT_EQ(b.effectFrames, c.effectFrames);
    }
    EXPECT_EQ(b.reload, c.reload);
    EXPECT_EQ(b.cooldown, c.reload);  // a full reload before the first action
    EXPECT_EQ(b.upgrades, (std::array<UpgradeId, kUpgradeEntries>{}));
    EXPECT_EQ(b.upgradePrice, 1);
    EXPECT_EQ(b.boostFrames, 0);
    EXPECT_EQ(b.boost, 0);
  }
}

TEST_F(BasePlacementTest, AClickOnATakenCellIsIgnored) {
  stand(BuildingType::Mine, 80);
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::GunTower;
  // Mouse x 100 snaps to 80, right on the mine. The refusal costs nothing, makes no sound and
  // leaves the player placing, free to try another cell.
  click(100, 200);
  EXPECT_EQ(game.money, 15);
  EXPECT_EQ(buildings[1].type, BuildingType::None);
  EXPECT_EQ(game.uiMode, UiMode::Placing);
  EXPECT_EQ(headless::takeSounds(), Sounds{});
}

TEST_F(BasePlacementTest, WhilePlacingTheBottomBarPlacesInsteadOfChoosing) {
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::GunTower;
  // barX(1) is 81, inside the mine's button, yet as a place to build it snaps to 80. Were the bar
  // still choosing, placeType would turn to Mine.
  click(barX(1), kBarY);
  EXPECT_EQ(game.placeType, BuildingType::GunTower);
  EXPECT_EQ(buildings[0].type, BuildingType::GunTower);
  EXPECT_EQ(buildings[0].x, 80.0f);
}

TEST_F(BasePlacementTest, TheRightButtonCancelsPlacingAndSelectionButNotIdle) {
  struct Case {
    UiMode mode;
    Sounds sounds;
  };
  const Case cases[] = {{UiMode::Idle, {}}, {UiMode::Placing, {"cancel.wav"}}, {UiMode::Selected, {"cancel.wav"}}};
  // The tank covers the point of the right click below, so ending in Idle also shows that the
  // right button selects nothing. The unchanged 15 at the end shows that cancelling neither
  // charges nor refunds.
  stand(BuildingType::Tank, 300);
  for (const Case& c : cases) {
    game.uiMode = c.mode;
    game.placeType = BuildingType::GunTower;
    game.selectedSlot = 0;
    click(310, 420, 1);
    EXPECT_EQ(game.uiMode, UiMode::Idle);
    EXPECT_EQ(headless::takeSounds(), c.sounds);
  }
  EXPECT_EQ(game.money, 15);
}

TEST_F(BasePlacementTest, AClickOnABuildingSelectsIt) {
  stand(BuildingType::Mine, 80);
  stand(BuildingType::Tank, 400);
  click(90, 430);
  EXPECT_EQ(game.uiMode, UiMode::Selected);
  EXPECT_EQ(game.selectedSlot, 0);
  click(420, 415);
  EXPECT_EQ(game.selectedSlot, 1);
  click(420, 415);  // again on the selected one: still a selection sound
  // Three select sounds for four clicks: this one is silent as well as without effect.
  click(300, 300);  // nothing there: the selection stays
  EXPECT_EQ(game.uiMode, UiMode::Selected);
  EXPECT_EQ(game.selectedSlot, 1);
  EXPECT_EQ(headless::takeSounds(), (Sounds{"select.wav", "select.wav", "select.wav"}));
}

TEST_F(BasePlacementTest, AButtonHeldFromTheTitleDoesNotClick) {
  // newGame puts the input back to where the starting button counts as held, undoing the pass the
  // fixture made with it up. Presses are then ignored until a pass sees the button released.
  newGame();
  press(barX(0), kBarY);
  press(barX(0), kBarY);
  EXPECT_EQ(game.uiMode, UiMode::Idle);
  release();
  press(barX(0), kBarY);
  EXPECT_EQ(game.uiMode, UiMode::Placing);
}

TEST_F(BasePlacementTest, AHeldButtonClicksOnlyOnce) {
  game.money = 160;
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::GunTower;
  // The three positions lie in different free cells, 16, 48 and 80, and the money would cover them
  // all, so only the held button prevents a second purchase.
  press(20, 100);
  press(60, 100);
  press(100, 100);
  EXPECT_EQ(buildings[1].type, BuildingType::None);
  EXPECT_EQ(game.money, 157);
}

// The refund is rounded down: a gun tower bought for 3 gives back 1. It counts the upgrades held
// as well as the building, and the sum stops at 160, so a tank sold at 159 adds just 1.
TEST_F(BasePlacementTest, SellingRefundsHalfOfWhatTheBuildingCostUpToTheCap) {
  struct Case {
    const char* name;
    BuildingType type;
    // The sell button's place in the bottom bar, which differs from type to type.
    int sellPosition;
    std::array<int, kUpgradeEntries> taken;  // 1 where an upgrade entry holds an upgrade
    uint16_t moneyBefore;
    uint16_t moneyAfter;
  };
  const Case cases[] = {
      {"plain gun tower", BuildingType::GunTower, 2, {}, 0, 1},
      {"plain power station", BuildingType::PowerStation, 4, {}, 0, 5},
      {"launcher with three", BuildingType::Launcher, 3, {1, 1, 1}, 0, 5},
      {"mine with entries 1 and 3", BuildingType::Mine, 2, {0, 1, 0, 1}, 0, 5},
      {"truck with all ten", BuildingType::Truck, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, 41},
      {"tank clipped at the cap", BuildingType::Tank, 4, {}, 159, 160},
      {"gun tower at the cap", BuildingType::GunTower, 2, {}, 160, 160},
  };
  for (const Case& c : cases) {
    buildings.fill(Building{});
    // A bystander in slot 0 puts the building to be sold in slot 1, so the checks can tell selling
    // the selected slot from selling the first one.
    stand(BuildingType::GunTower, 16);
    const int slot = stand(c.type, 304);
    // Entries are written directly, not bought, so no money moves and gaps such as the mine's are
    // possible.
    for (int i = 0; i < kUpgradeEntries; ++i)
      if (c.taken[i]) buildings[slot].upgrades[i] = UpgradeId::Bunker;
    game.money = c.moneyBefore;
    select(slot);
    headless::takeSounds();
    click(barX(c.sellPosition), kBarY);
    EXPECT_EQ(game.money, c.moneyAfter) << c.name;
    EXPECT_EQ(buildings[slot].type, BuildingType::None) << c.name;
    EXPECT_EQ(buildings[0].type, BuildingType::GunTower) << c.name;
    EXPECT_EQ(game.uiMode, UiMode::Idle) << c.name;
    EXPECT_EQ(headless::takeSounds(), Sounds{"sell.wav"}) << c.name;
  }
}

TEST_F(BasePlacementTest, ASoldSlotIsTheNextToBeTaken) {
  stand(BuildingType::GunTower, 16);
  stand(BuildingType::GunTower, 48);
  select(0);
  click(barX(2), kBarY);
  // The sale has left the mode at Idle, so placing is set by hand. The new mine must fill the hole
  // in slot 0, not go on to slot 2.
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::Mine;
  click(300, 200);
  EXPECT_EQ(buildings[0].type, BuildingType::Mine);
  EXPECT_EQ(buildings[0].x, 272.0f);
  EXPECT_EQ(buildings[2].type, BuildingType::None);
}

// The whole program: the click that starts the game is still held as the game begins.
TEST(BaseSim, AButtonHeldIntoTheGameBuysNothingUntilPressedAgain) {
  // The press at 320, 100 starts the game and stays down while the mouse rests on the gun tower
  // button for three frames, up to the first dump. Later, the frame run after moving to 300, 200
  // has the button up; without it the next press would look like the same hold and place nothing.
  const sim::Result r = sim::run(
      "frames 1\nmouse 320 100\npress left\nframes 1\n"
      "mouse 30 460\nframes 3\ndump\n"
      "release left\nframes 1\npress left\nframes 1\nrelease left\n"
      "mouse 300 200\nframes 1\npress left\nframes 1\nrelease left\nframes 1\ndump draws\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::vector<nlohmann::json> d = sim::dumps(r);
  // Both dumps are indexed below, so a missing one has to stop the test here.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["state"]["uiMode"], 0);
  EXPECT_EQ(d[0]["buildings"].size(), 0u);

  const nlohmann::json& after = d[1];
  EXPECT_EQ(after["state"]["uiMode"], 1);
  // Compared with the first dump, so the test relies on the gun tower's price of 3 but not on the
  // starting money.
  EXPECT_EQ(after["state"]["money"], d[0]["state"]["money"].get<int>() - 3);
  ASSERT_EQ(after["buildings"].size(), 1u);
  EXPECT_EQ(after["buildings"][0][1], 1);
  EXPECT_EQ(after["buildings"][0][2], 272);
  // The run records other sounds too, so only the two that buying and placing make are kept, in
  // order.
  Sounds base;
  for (const std::string s : after["sounds"])
    if (s == "select.wav" || s == "place.wav") base.push_back(s);
  EXPECT_EQ(base, (Sounds{"select.wav", "place.wav"}));
  // The ghost stays under the mouse, red over the new building.
  const nlohmann::json& last = after["draws"].back();
  // The ghost's target, 272 to 304 by 412 to 444, is exactly the cell just built on, since mouse x
  // 300 still snaps to 272.
  EXPECT_EQ(last, (nlohmann::json{"blend", "guntower.png", 0, 0, 16, 16, 272, 412, 304, 444, 1, 0, 0, 0.6}));
}

// Upgrades bought through a selected building's panel, and research bought from the
// research bar.
#include "base_fixture.h"

using UpgradesTest = BaseTest;

namespace {

constexpr int kDamageButton = 0;  // a GunTower's panel: Damage, Reload, sell

}  // namespace

// Ten upgrades at 1 to 10 cost 55 together, so 160 leaves 105, and ten Damage steps of 1 bring
// power from 2 to 12. The price rises after each purchase but the last, ending at 10.
TEST_F(UpgradesTest, TheNthUpgradeCostsNAndTheEleventhIsRefused) {
  const int slot = stand(BuildingType::GunTower, 16);
  select(slot);
  game.money = 160;
  for (int n = 1; n <= 10; ++n) {
    const uint16_t before = game.money;
    click(barX(kDamageButton), kBarY);
    EXPECT_EQ(before - game.money, n) << "upgrade " << n;
    EXPECT_EQ(headless::takeSounds(), Sounds{"upgrade.wav"});
  }
  EXPECT_EQ(game.money, 160 - 55);
  EXPECT_EQ(buildings[slot].upgradePrice, 10);
  EXPECT_EQ(buildings[slot].power, 12);

  // 105 money would cover another purchase, so it is the full list of entries that refuses this
  // click. The refusal plays the same sound as a lack of money and leaves the building selected.
  click(barX(kDamageButton), kBarY);
  EXPECT_EQ(game.money, 160 - 55);
  EXPECT_EQ(buildings[slot].power, 12);
  EXPECT_EQ(buildings[slot].upgradePrice, 10);
  EXPECT_EQ(headless::takeSounds(), Sounds{"nomoney.wav"});
  EXPECT_EQ(game.uiMode, UiMode::Selected);
}

TEST_F(UpgradesTest, AnUpgradeTheMoneyDoesNotCoverChangesNothing) {
  const int slot = stand(BuildingType::Tank, 16);
  buildings[slot].upgradePrice = 4;
  const Building before = buildings[slot];
  select(slot);
  game.money = 3;
  click(barX(kDamageButton), kBarY);
  EXPECT_EQ(game.money, 3);
  EXPECT_EQ(buildings[slot].power, before.power);
  EXPECT_EQ(buildings[slot].upgrades, before.upgrades);
  EXPECT_EQ(headless::takeSounds(), Sounds{"nomoney.wav"});
  EXPECT_EQ(game.uiMode, UiMode::Selected);
}

// Each row applies its change to a copy of the fresh building, and the building upgraded by the
// click must then match that copy. An upgrade that also touched another compared field would fail
// here.
TEST_F(UpgradesTest, EachUpgradeChangesItsOwnField) {
  struct Case {
    const char* name;
    BuildingType type;
    // Index of the button in the type's own panel: Time sits at 3 for PowerStation but at 1 for
    // Truck.
    int position;
    UpgradeId id;
    void (*change)(Building&);
  };
  const Case cases[] = {
      {"gun tower damage", BuildingType::GunTower, 0, UpgradeId::Damage, [](Building& b) { b.power += 1; }},
      {"launcher damage", BuildingType::Launcher, 0, UpgradeId::Damage, [](Building& b) { b.power += 2; }},
      {"tank damage", BuildingType::Tank, 0, UpgradeId::Damage, [](Building& b) { b.power += 1; }},
      {"power station damage", BuildingType::PowerStation, 0, UpgradeId::Damage,
       [](Building& b) { b.power += 1; }},
      {"launcher radius", BuildingType::Launcher, 2, UpgradeId::Radius, [](Building& b) { b.range += 10; }},
      {"truck radius", BuildingType::Truck, 2, UpgradeId::Radius, [](Building& b) { b.range += 10; }},
      {"tank range", BuildingType::Tank, 2, UpgradeId::Range, [](Building& b) { b.range += 16; }},
      {"power station range", BuildingType::PowerStation, 2, UpgradeId::Range,
       [](Building& b) { b.range += 16; }},
      {"tank freeze", BuildingType::Tank, 3, UpgradeId::Freeze, [](Building& b) { b.effectFrames += 30; }},
      {"power station time", BuildingType::PowerStation, 3, UpgradeId::Time,
       [](Building& b) { b.effectFrames += 15; }},
      {"truck time", BuildingType::Truck, 1, UpgradeId::Time, [](Building& b) { b.effectFrames += 15; }},
      {"mine bunker", BuildingType::Mine, 1, UpgradeId::Bunker, [](Building&) {}},
  };
  for (const Case& c : cases) {
    buildings.fill(Building{});
    const int slot = stand(c.type, 208);
    Building expected = buildings[slot];
    c.change(expected);
    select(slot);
    game.money = 1;
    click(barX(c.position), kBarY);
    const Building& b = buildings[slot];
    // Bunker changes none of the fields compared below, so for the mine this entry is what shows
    // that the right button answered.
    EXPECT_EQ(b.upgrades[0], c.id) << c.name;
    EXPECT_EQ(b.power, expected.power) << c.name;
    EXPECT_EQ(b.range, expected.range) << c.name;
    EXPECT_EQ(b.effectFrames, expected.effectFrames) << c.name;
    EXPECT_EQ(b.reload, expected.reload) << c.name;
    EXPECT_EQ(b.cooldown, expected.cooldown) << c.name;
    EXPECT_EQ(b.upgradePrice, 2) << c.name;
    EXPECT_EQ(game.money, 0) << c.name;
  }
}

// Steps that would reach or pass zero are refused but still take the entry and money.
TEST_F(UpgradesTest, ReloadUpgradesStopAtTheirFloors) {
  struct Case {
    BuildingType type;
    int position;
    // GunTower steps by 6: the fourth purchase brings 6, the fifth would reach 0 and is refused,
    // so 6 repeats. Launcher still stands at 50 after ten steps and meets no refusal.
    std::array<uint16_t, kUpgradeEntries> reloads;  // after each purchase
  };
  const Case cases[] = {
      {BuildingType::GunTower, 1, {24, 18, 12, 6, 6, 6, 6, 6, 6, 6}},
      {BuildingType::Truck, 0, {54, 48, 42, 36, 30, 24, 18, 12, 6, 6}},
      {BuildingType::Tank, 1, {80, 70, 60, 50, 40, 30, 20, 10, 10, 10}},
      {BuildingType::Launcher, 1, {140, 130, 120, 110, 100, 90, 80, 70, 60, 50}},
      {BuildingType::PowerStation, 1, {140, 130, 120, 110, 100, 90, 80, 70, 60, 50}},
      {BuildingType::Mine, 0, {570, 540, 510, 480, 450, 420, 390, 360, 330, 300}},
  };
  for (const Case& c : cases) {
    buildings.fill(Building{});
    const int slot = stand(c.type, 400);
    select(slot);
    game.money = 160;
    for (int n = 0; n < kUpgradeEntries; ++n) {
      click(barX(c.position), kBarY);
      EXPECT_EQ(buildings[slot].reload, c.reloads[n]) << static_cast<int>(c.type) << " upgrade " << n + 1;
      // The cooldown may not exceed the reload, so it is pulled down with each shorter value.
      EXPECT_EQ(buildings[slot].cooldown, c.reloads[n]);
    }
    EXPECT_EQ(game.money, 160 - 55);
    EXPECT_EQ(buildings[slot].upgrades[9], buildings[slot].upgrades[0]);
  }
}

// The cooldown becomes the smaller of itself and the new reload: 5 is below 24 and stays, so the
// upgrade neither restarts nor lengthens a wait already running.
TEST_F(UpgradesTest, AShorterReloadOnlyCapsTheRunningCooldown) {
  const int slot = stand(BuildingType::GunTower, 16);
  buildings[slot].cooldown = 5;
  select(slot);
  click(barX(1), kBarY);
  EXPECT_EQ(buildings[slot].reload, 24);
  EXPECT_EQ(buildings[slot].cooldown, 5);
}

// The price follows upgradePrice, not the number of filled entries: three are filled, yet 6 is
// paid, taking 10 to 4, and the next price is 7. The first Free entry is used, so index 1 is
// filled and index 3 stays open.
TEST_F(UpgradesTest, AFreedEntryIsRefilledFirstAtTheCurrentPrice) {
  const int slot = stand(BuildingType::Mine, 16);
  Building& mine = buildings[slot];
  mine.upgrades = {UpgradeId::Drill, UpgradeId::Free, UpgradeId::Drill, UpgradeId::Free, UpgradeId::Drill};
  mine.upgradePrice = 6;
  select(slot);
  game.money = 10;
  click(barX(1), kBarY);
  EXPECT_EQ(mine.upgrades[1], UpgradeId::Bunker);
  EXPECT_EQ(mine.upgrades[3], UpgradeId::Free);
  EXPECT_EQ(game.money, 4);
  EXPECT_EQ(mine.upgradePrice, 7);
}

// A click that meets no button is silent, unlike a refused purchase, which plays nomoney.wav. It
// also costs nothing and keeps the building selected.
TEST_F(UpgradesTest, OnlyThePanelsOwnPositionsAnswer) {
  const int slot = stand(BuildingType::GunTower, 16);
  select(slot);
  for (int x : {barX(3), barX(4), barX(5), 55, 10}) click(x, kBarY);
  EXPECT_EQ(game.money, 15);
  EXPECT_EQ(buildings[slot].upgrades[0], UpgradeId::Free);
  EXPECT_EQ(game.uiMode, UiMode::Selected);
  EXPECT_EQ(headless::takeSounds(), Sounds{});
}

// Freeze answers from x 159, six pixels left of its picture, and 158 is already outside. With 160
// money at the start, the empty second entry means that the second click met no upgrade button.
TEST_F(UpgradesTest, PanelButtonsAnswerLeftOfTheirPictures) {
  const int slot = stand(BuildingType::Tank, 16);
  select(slot);
  game.money = 160;
  click(159, kBarY);  // Freeze, drawn from x 165
  click(158, kBarY);
  EXPECT_EQ(buildings[slot].upgrades[0], UpgradeId::Freeze);
  EXPECT_EQ(buildings[slot].upgrades[1], UpgradeId::Free);
}

TEST_F(UpgradesTest, ResearchCostsAFullMoneyBar) {
  struct Case {
    const char* name;
    uint16_t money;
    int mouseX;
    int boughtItem;  // -1: none
    Sounds sounds;
  };
  const Case cases[] = {
      {"gravity with 159", 159, 606, -1, {"nomoney.wav"}},
      {"gravity with 160", 160, 606, 0, {"research.wav"}},
      {"gravity's right edge", 160, 622, 0, {"research.wav"}},
      {"right of gravity", 160, 623, -1, {}},
      {"between triple and gravity", 160, 580, -1, {}},
      {"triple's left edge", 160, 542, 1, {"research.wav"}},
      {"discharge's drawn edge", 160, 345, -1, {}},
      {"discharge's answering edge", 160, 350, 5, {"research.wav"}},
  };
  for (const Case& c : cases) {
    // The rows share one game, and an item already bought would ignore the click.
    game.research.fill(0);
    game.money = c.money;
    click(c.mouseX, kBarY);
    std::array<uint8_t, kResearchItems> expected{};
    if (c.boughtItem >= 0) expected[c.boughtItem] = 1;
    EXPECT_EQ(game.research, expected) << c.name;
    // A purchase takes all 160, while a refusal or a miss leaves the row's own amount. Gravity's
    // right edge is inclusive: 622 buys, 623 does not.
    EXPECT_EQ(game.money, c.boughtItem >= 0 ? 0 : c.money) << c.name;
    EXPECT_EQ(headless::takeSounds(), c.sounds) << c.name;
    EXPECT_EQ(game.uiMode, UiMode::Idle) << c.name;
  }
}

// The money covers the price, so the earlier purchase alone stops the click, which passes without
// a sound.
TEST_F(UpgradesTest, ABoughtResearchButtonDoesNothing) {
  game.research[static_cast<int>(ResearchId::Pierce)] = 1;
  game.money = 160;
  click(researchX(3), kBarY);
  EXPECT_EQ(game.money, 160);
  EXPECT_EQ(headless::takeSounds(), Sounds{});
}

// While placing, the same click puts the mine at x 592 for 4 money, 160 to 156, although it lands
// on a research button that the money would pay for.
TEST_F(UpgradesTest, ResearchIsSoldOnlyWhileIdle) {
  game.money = 160;
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::Mine;
  click(researchX(0), kBarY);
  EXPECT_EQ(game.research[0], 0);
  EXPECT_EQ(buildings[0].x, 592.0f);
  EXPECT_EQ(game.money, 156);
}

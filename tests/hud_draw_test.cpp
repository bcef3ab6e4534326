// What the buildings and the HUD ask the platform to draw.
#include <cstring>
#include <string>

#include "base_fixture.h"

using headless::Draw;
using headless::DrawOp;
using Rgba = std::array<float, 4>;

namespace {

Rgba colour(const Draw& d) { return {d.r, d.g, d.b, d.a}; }

// Empties the recorded list before drawing, so index 0 is the first draw of this call and the size
// counts nothing older. Take the result anew after each change of state and don't hold it across
// another drawn call, which clears the record again.
const std::vector<Draw>& drawnBuildings() {
  headless::clearDraws();
  drawBuildings();
  return headless::currentDraws();
}

const std::vector<Draw>& drawnHud() {
  headless::clearDraws();
  drawHud();
  return headless::currentDraws();
}

// Compares with exact float equality, which works because the expected edges are small whole
// numbers that a float holds without rounding. Colour is left out, so callers check it separately.
bool isRect(const Draw& d, float x1, float y1, float x2, float y2) {
  return d.op == DrawOp::Rect && d.v[0] == x1 && d.v[1] == y1 && d.v[2] == x2 && d.v[3] == y2;
}

// Looks only at the target corners in v[4] to v[7] and expects a 32 by 32 picture. The first four
// values, the picture's name and its tint are not compared, so a match says only where a picture
// was put.
bool isSprite(const Draw& d, float x, float y) {
  return d.op == DrawOp::Blend && d.v[4] == x && d.v[5] == y && d.v[6] == x + 32 && d.v[7] == y + 32;
}

// Index of the first draw that passes the test, or -1.
template <typename Test>
int find(const std::vector<Draw>& draws, Test test) {
  for (size_t i = 0; i < draws.size(); ++i)
    if (test(draws[i])) return static_cast<int>(i);
  return -1;
}

// Returns the lowest index when several rectangles share the same corners, and -1 when none does.
// Callers assert that the index is at least 0 before they use it, since -1 would read outside the
// vector.
int findRect(const std::vector<Draw>& draws, float x1, float y1, float x2, float y2) {
  return find(draws, [&](const Draw& d) { return isRect(d, x1, y1, x2, y2); });
}

int findSprite(const std::vector<Draw>& draws, float x, float y) {
  return find(draws, [&](const Draw& d) { return isSprite(d, x, y); });
}

// Box colours of the bar buttons, all half transparent: green or, for research, yellow when the
// money suffices, red when it doesn't, blue once bought. The light variants are what a button
// shows while the mouse is on it.
constexpr Rgba kGreen = {0, 1, 0, 0.5f};
constexpr Rgba kLightGreen = {0.6f, 1, 0.6f, 0.5f};
constexpr Rgba kRed = {1, 0, 0, 0.5f};
constexpr Rgba kLightRed = {1, 0.5f, 0.5f, 0.5f};
constexpr Rgba kYellow = {1, 1, 0, 0.5f};
constexpr Rgba kLightYellow = {1, 1, 0.6f, 0.5f};
constexpr Rgba kBlue = {0, 0, 1, 0.5f};
constexpr Rgba kWhite = {1, 1, 1, 1};

}  // namespace

using HudTest = BaseTest;

TEST_F(HudTest, TheMineBarGrowsAsItsCooldownRunsOut) {
  struct Case {
    uint16_t cooldown, reload;
    float height;
  };
  const Case cases[] = {{300, 600, 9}, {600, 600, 0}, {599, 600, 0}, {1, 600, 18},
                        {0, 600, 18},  {150, 300, 9}, {20, 30, 6}};
  const int slot = stand(BuildingType::Mine, 208);
  for (const Case& c : cases) {
    buildings[slot].cooldown = c.cooldown;
    buildings[slot].reload = c.reload;
    const std::vector<Draw>& d = drawnBuildings();
    // The bar stands on the ground line at 444 and grows upwards, 10 pixels in from either side of
    // the picture at 208 to 240. At height 0 a rectangle with equal top and bottom must still be
    // recorded.
    const int bar = findRect(d, 218, 444 - c.height, 230, 444);
    ASSERT_GE(bar, 0) << c.cooldown << "/" << c.reload;
    EXPECT_EQ(colour(d[bar]), (Rgba{0, 1, 0, 1}));
    // A lower index means drawn earlier, and later draws cover earlier ones.
    EXPECT_LT(bar, findSprite(d, 208, 412)) << "the Mine's picture lies over its bar";
  }
}

TEST_F(HudTest, ABoostedBuildingIsTintedYellow) {
  const int plain = stand(BuildingType::GunTower, 16);
  const int boosted = stand(BuildingType::Truck, 48);
  buildings[boosted].boostFrames = 1;
  const std::vector<Draw>& d = drawnBuildings();
  // With exactly one draw for each building, the slot numbers returned by stand can serve as
  // indices into the draw list below. An extra draw would shift them, so the size is asserted
  // first.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(isSprite(d[plain], 16, 412));
  EXPECT_STREQ(d[plain].picture, "guntower.png");
  EXPECT_EQ(colour(d[plain]), kWhite);
  EXPECT_TRUE(isSprite(d[boosted], 48, 412));
  EXPECT_STREQ(d[boosted].picture, "truck.png");
  EXPECT_EQ(colour(d[boosted]), (Rgba{1, 1, 0, 1}));
}

TEST_F(HudTest, TheSelectedBuildingHasAHaloAndItsReach) {
  struct Case {
    BuildingType type;
    const char* picture;
    bool band;
    Rgba bandColour;
  };
  const Case cases[] = {
      {BuildingType::Tank, "tank.png", true, {0, 1, 1, 0.3f}},
      {BuildingType::PowerStation, "power.png", true, {1, 1, 0, 0.3f}},
      {BuildingType::Launcher, "launcher.png", false, {}},
  };
  for (const Case& c : cases) {
    // Empties the table, because buildings left from the previous case would add draws and move
    // every index used below.
    buildings.fill(Building{});
    stand(BuildingType::GunTower, 16);
    const int slot = stand(c.type, 48);
    select(slot);
    const std::vector<Draw>& d = drawnBuildings();
    // The GunTower, four halo pictures, the band, the building itself.
    ASSERT_EQ(d.size(), c.band ? 7u : 6u) << c.picture;
    // The building's own place, 48 by 412, shifted by 2 pixels along each diagonal. The order
    // matters too, since halo picture i is looked up at index 1 + i, after the GunTower at index
    // 0.
    const float halo[4][2] = {{46, 410}, {46, 414}, {50, 414}, {50, 410}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(isSprite(d[1 + i], halo[i][0], halo[i][1])) << c.picture << " halo " << i;
      EXPECT_STREQ(d[1 + i].picture, c.picture);
      EXPECT_EQ(colour(d[1 + i]), (Rgba{0, 1, 1, 0.5f}));
    }
    if (c.band) {
      // The band reaches 16 pixels beyond the picture on both sides, 48 - 16 = 32 to 80 + 16 = 96,
      // and runs from the top of the screen down to the ground line.
      EXPECT_TRUE(isRect(d[5], 32, 0, 96, 444)) << c.picture;
      EXPECT_EQ(colour(d[5]), c.bandColour);
    }
    // The selected building comes last, over its own halo and band, and keeps its untinted colour.
    EXPECT_TRUE(isSprite(d.back(), 48, 412));
    EXPECT_EQ(colour(d.back()), kWhite);
  }
}

// The slot number stays set to a real building while the mode is something other than Selected.
// The mode alone must decide about the halo, so one plain picture is all that may appear.
TEST_F(HudTest, NoHaloWithoutASelection) {
  const int slot = stand(BuildingType::Tank, 48);
  game.selectedSlot = static_cast<uint8_t>(slot);
  for (UiMode mode : {UiMode::Idle, UiMode::Placing}) {
    game.uiMode = mode;
    EXPECT_EQ(drawnBuildings().size(), 1u);
  }
}

TEST_F(HudTest, LostLivesFadeFromTheTop) {
  for (uint8_t lives : {20, 5, 0}) {
    game.lives = lives;
    const std::vector<Draw>& d = drawnHud();
    for (int i = 0; i < 20; ++i) {
      // Index 0 is the ground line, so picture i sits at 1 + i. Picture 0 is the lowest at y 456
      // and picture 19 the highest at y 0. With 5 lives, pictures 0 to 4 are opaque and the 15
      // above them are faded.
      const Draw& life = d[1 + i];
      EXPECT_TRUE(isSprite(life, 628, 456 - 24 * i)) << i;
      EXPECT_STREQ(life.picture, "life.png");
      EXPECT_EQ(life.a, i < lives ? 1.0f : 0.3f) << "lives " << int{lives} << " picture " << i;
    }
  }
}

TEST_F(HudTest, TheGroundLineComesFirstThenLivesThenMoney) {
  game.money = 17;
  const std::vector<Draw>& d = drawnHud();
  EXPECT_TRUE(isRect(d[0], 12, 444, 626, 446));
  EXPECT_EQ(colour(d[0]), (Rgba{0.5f, 0.5f, 0.5f, 1}));
  for (int i = 0; i < 240; ++i) {
    // The money cells follow one ground line and 20 lives, hence 21. They are 2 pixels high and 3
    // apart, counted from the bottom: cell 0 covers 478 to 480, and with 17 money cell 16, at 430
    // to 432, is the last lit one.
    const Draw& cell = d[21 + i];
    const float bottom = 480.0f - 3 * i;
    EXPECT_TRUE(isRect(cell, 0, bottom - 2, 10, bottom)) << "cell " << i;
    EXPECT_EQ(colour(cell), (Rgba{0.7f, 0.7f, 1.0f, i < 17 ? 1.0f : 0.4f})) << "cell " << i;
  }
}

TEST_F(HudTest, ABuyButtonIsAFrameABoxItsPictureAndItsPrice) {
  // One less than the GunTower's price of 3, which makes the box red while the price cells still
  // light up to 3.
  game.money = 2;
  const std::vector<Draw>& d = drawnHud();
  const int first = findRect(d, 14, 446, 48, 447);  // the GunTower button's top edge
  ASSERT_GE(first, 0);
  // The remaining frame edges in drawing order: bottom, left, right. The frame keeps one pixel
  // clear of the box, which is why the box starts at 15 by 448 inside a left edge that ends at 14.
  EXPECT_TRUE(isRect(d[first + 1], 14, 481, 48, 482));
  EXPECT_TRUE(isRect(d[first + 2], 13, 447, 14, 481));
  EXPECT_TRUE(isRect(d[first + 3], 48, 447, 49, 481));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colour(d[first + i]), kWhite);
  EXPECT_TRUE(isRect(d[first + 4], 15, 448, 47, 480));
  EXPECT_EQ(colour(d[first + 4]), kRed);
  EXPECT_TRUE(isSprite(d[first + 5], 15, 448));
  EXPECT_STREQ(d[first + 5].picture, "guntower.png");
  EXPECT_EQ(d[first + 5].a, 0.7f);
  for (int i = 0; i < 10; ++i) {
    const Draw& cell = d[first + 6 + i];
    EXPECT_TRUE(isRect(cell, 51, 478.0f - 3 * i, 61, 480.0f - 3 * i)) << "price cell " << i;
    EXPECT_EQ(cell.a, i < 3 ? 1.0f : 0.4f) << "price cell " << i;
  }
  // A build button takes 16 draws: four edges, box, picture and ten price cells. The next one
  // therefore starts at first + 16, and 50 pixels further right.
  EXPECT_TRUE(isRect(d[first + 16], 64, 446, 98, 447)) << "the Mine button follows";
}

TEST_F(HudTest, BuildButtonsShowWhatTheMoneyCoversAndLightUpUnderTheMouse) {
  struct Case {
    const char* name;
    uint16_t money;
    int mouseX, mouseY;
    int position;
    Rgba box;
    float pictureAlpha;
  };
  // The range that answers the mouse is not the drawn box. The mine's box starts at 65 but answers
  // from 63, and the power station's starts at 265 but already answers at 255. Both sides of such
  // edges are listed, so don't derive these numbers from the box.
  const Case cases[] = {
      {"gun tower with 4", 4, 0, 0, 0, kGreen, 0.7f},
      {"mine with 4", 4, 0, 0, 1, kGreen, 0.7f},
      {"launcher with 4", 4, 0, 0, 2, kRed, 0.7f},
      {"power station with 4", 4, 0, 0, 5, kRed, 0.7f},
      {"launcher under the mouse", 4, 120, 460, 2, kLightRed, 1.0f},
      {"launcher with 5", 5, 0, 0, 2, kGreen, 0.7f},
      {"mine answers at 63", 4, 63, 460, 1, kLightGreen, 1.0f},
      {"nothing answers at 62", 4, 62, 460, 1, kGreen, 0.7f},
      {"gun tower not at 62", 4, 62, 460, 0, kGreen, 0.7f},
      {"between truck and power station", 160, 250, 460, 4, kGreen, 0.7f},
      {"power station answers left of its box", 160, 255, 480, 5, kLightGreen, 1.0f},
  };
  for (const Case& c : cases) {
    game.money = c.money;
    headless::setMouse(c.mouseX, c.mouseY);
    const std::vector<Draw>& d = drawnHud();
    // Position 2 gives 15 + 100 = 115, the left edge of the launcher's box.
    const float x = 15.0f + 50 * c.position;
    const int box = findRect(d, x, 448, x + 32, 480);
    ASSERT_GE(box, 0) << c.name;
    EXPECT_EQ(colour(d[box]), c.box) << c.name;
    EXPECT_TRUE(isSprite(d[box + 1], x, 448)) << c.name;
    EXPECT_EQ(d[box + 1].a, c.pictureAlpha) << c.name;
  }
}

TEST_F(HudTest, ResearchButtonsShowBoughtAffordableOrNot) {
  struct Case {
    const char* name;
    uint16_t money;
    bool bought;
    int mouseX;
    Rgba box;
    float pictureAlpha;
  };
  // The price is 160, so 159 is the nearest amount that must show red. Bought takes precedence
  // over affordable and ignores the mouse. The box starts at 440, yet 445 doesn't answer while 446
  // does.
  const Case cases[] = {
      {"160 money", 160, false, 0, kYellow, 0.7f},
      {"160 money under the mouse", 160, false, 460, kLightYellow, 1.0f},
      {"159 money", 159, false, 0, kRed, 0.7f},
      {"159 money under the mouse", 159, false, 446, kLightRed, 1.0f},
      {"bought", 160, true, 0, kBlue, 0.7f},
      {"bought under the mouse", 160, true, 450, kBlue, 0.7f},
      {"drawn but not answering", 160, false, 445, kYellow, 0.7f},
  };
  constexpr int kPierce = static_cast<int>(ResearchId::Pierce);
  for (const Case& c : cases) {
    game.money = c.money;
    game.research[kPierce] = c.bought;
    headless::setMouse(c.mouseX, 460);
    const std::vector<Draw>& d = drawnHud();
    // Research position 3, counted leftwards from 590: 590 - 3 * 50 = 440.
    const int box = findRect(d, 440, 448, 472, 480);
    ASSERT_GE(box, 0) << c.name;
    EXPECT_TRUE(isRect(d[box - 4], 439, 446, 473, 447)) << c.name << ": framed";
    EXPECT_EQ(colour(d[box]), c.box) << c.name;
    EXPECT_TRUE(isSprite(d[box + 1], 440, 448)) << c.name;
    EXPECT_STREQ(d[box + 1].picture, "pierce.png");
    EXPECT_EQ(d[box + 1].a, c.pictureAlpha) << c.name;
    // The next button's top edge comes directly after the picture, at 440 - 50 - 1 = 389. A
    // research button is thus six draws long, against sixteen for a build button.
    EXPECT_TRUE(isRect(d[box + 2], 389, 446, 423, 447)) << c.name << ": no price cells";
  }
}

TEST_F(HudTest, TheIdleBarsHoldTheBuildingsThenTheResearch) {
  const std::vector<Draw>& d = drawnHud();
  const char* const build[] = {"guntower.png", "mine.png", "launcher.png", "tank.png", "truck.png", "power.png"};
  const char* const research[] = {"gravity.png", "triple.png", "freezersch.png",
                                  "pierce.png", "acidup.png", "discharge.png"};
  // Index 0 belongs to the ground line, so requiring more than 0 also rejects the -1 of a picture
  // that wasn't found. Carrying the index from loop to loop proves the drawing order as well as
  // the places.
  int last = 0;
  for (int n = 0; n < 6; ++n) {
    const int at = findSprite(d, 15.0f + 50 * n, 448);
    ASSERT_GT(at, last) << "build position " << n;
    EXPECT_STREQ(d[at].picture, build[n]);
    last = at;
  }
  for (int n = 0; n < 6; ++n) {
    const int at = findSprite(d, 590.0f - 50 * n, 448);
    ASSERT_GT(at, last) << "research position " << n;
    EXPECT_STREQ(d[at].picture, research[n]);
    last = at;
  }
  // The last research picture must be the very last draw, with nothing after it.
  EXPECT_EQ(last + 1, static_cast<int>(d.size()));
}

TEST_F(HudTest, WhilePlacingOnlyTheGhostIsDrawnOverTheMoney) {
  stand(BuildingType::Mine, 80);
  game.uiMode = UiMode::Placing;
  game.placeType = BuildingType::Launcher;
  struct Case {
    float placeX;
    Rgba ghost;
  };
  // A Mine occupies 80 to 112. The ghost is red on top of it and green at 112 and 48, where the
  // two only touch edge to edge, so touching counts as free.
  const Case cases[] = {{112, {0, 1, 0, 0.6f}}, {80, {1, 0, 0, 0.6f}}, {48, {0, 1, 0, 0.6f}}};
  for (const Case& c : cases) {
    game.placeX = c.placeX;
    const std::vector<Draw>& d = drawnHud();
    // Ground line, lives, money cells and the ghost: any button would raise the count.
    ASSERT_EQ(d.size(), 1u + 20 + 240 + 1);
    EXPECT_TRUE(isSprite(d.back(), c.placeX, 412));
    EXPECT_STREQ(d.back().picture, "launcher.png");
    EXPECT_EQ(colour(d.back()), c.ghost) << c.placeX;
  }
}

TEST_F(HudTest, TheSelectedPanelReplacesTheBars) {
  const int slot = stand(BuildingType::Tank, 208);
  Building& tank = buildings[slot];
  tank.upgradePrice = 4;
  // Filling entries 0 and 2 leaves a gap at entry 1, which shows that the list is drawn by entry
  // number and isn't packed together.
  tank.upgrades[0] = UpgradeId::Freeze;
  tank.upgrades[2] = UpgradeId::Damage;
  select(slot);
  game.money = 3;
  const std::vector<Draw>& d = drawnHud();

  const char* const panel[] = {"damage.png", "reload.png", "range.png", "freeze.png", "sell.png"};
  for (int n = 0; n < 5; ++n) {
    const float x = 15.0f + 50 * n;
    const int box = findRect(d, x, 448, x + 32, 480);
    ASSERT_GE(box, 0) << n;
    EXPECT_EQ(colour(d[box]), n < 4 ? kRed : kGreen) << "the sell button costs nothing";
    EXPECT_STREQ(d[box + 1].picture, panel[n]);
    // The four upgrades cost 4 each with only 3 money, so they are red with four lit cells.
    // Selling has no price and stays green.
    const int lit = n < 4 ? 4 : 0;
    const int cells = find(d, [&](const Draw& cell) { return isRect(cell, x + 36, 478, x + 46, 480); });
    if (lit == 0) {
      EXPECT_EQ(cells, -1) << "no price cells on the sell button";
    } else {
      // The lowest price cell follows the picture directly, so cell k is at box + 2 + k. Cell 3 is
      // the last lit one and cell 4 the first faded one.
      EXPECT_EQ(cells, box + 2);
      EXPECT_EQ(d[box + 2 + lit - 1].a, 1.0f);
      EXPECT_EQ(d[box + 2 + lit].a, 0.4f);
    }
  }
  EXPECT_EQ(findRect(d, 265, 448, 297, 480), -1) << "no sixth button";
  EXPECT_EQ(findRect(d, 590, 448, 622, 480), -1) << "no research bar";

  // The upgrade list runs right to left from x 592; free entries show their frame only.
  const int list = findRect(d, 591, 446, 625, 447);
  ASSERT_GE(list, 0);
  // A filled entry takes six draws and a free one four. Entry 1 therefore starts at list + 6,
  // entry 2 at list + 10, and the picture of entry 2 is at list + 15.
  EXPECT_TRUE(isRect(d[list + 4], 592, 448, 624, 480));
  EXPECT_EQ(colour(d[list + 4]), (Rgba{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_STREQ(d[list + 5].picture, "freeze.png");
  EXPECT_EQ(d[list + 5].a, 0.7f);
  EXPECT_TRUE(isRect(d[list + 6], 555, 446, 589, 447)) << "entry 1 is free";
  EXPECT_TRUE(isRect(d[list + 10], 519, 446, 553, 447));
  EXPECT_STREQ(d[list + 15].picture, "damage.png");
  // Entries are 36 pixels apart, so entry 9 is at 592 - 9 * 36 = 268 and its frame starts one
  // pixel further left. Being free, it adds four edges and nothing else.
  const int lastEntry = findRect(d, 267, 446, 301, 447);
  ASSERT_GE(lastEntry, 0);
  EXPECT_EQ(lastEntry + 4, static_cast<int>(d.size())) << "entry 9 at x 268 ends the HUD";
}

TEST_F(HudTest, DrawingChangesNothing) {
  stand(BuildingType::Mine, 80);
  const int tank = stand(BuildingType::Tank, 300);
  buildings[tank].boostFrames = 4;
  // A point on the Tank, which covers 300 to 332 by 412 to 444, so drawing runs with the mouse
  // over a building.
  headless::setMouse(320, 420);
  for (UiMode mode : {UiMode::Idle, UiMode::Placing, UiMode::Selected}) {
    game.uiMode = mode;
    game.placeType = BuildingType::Truck;
    game.selectedSlot = static_cast<uint8_t>(tank);
    std::array<unsigned char, sizeof game> stateBefore;
    std::array<unsigned char, sizeof buildings> buildingsBefore;
    // Copies the raw bytes, so a change to any field shows up without a list of fields to keep up
    // to date.
    std::memcpy(stateBefore.data(), &game, sizeof game);
    std::memcpy(buildingsBefore.data(), &buildings, sizeof buildings);
    drawBuildings();
    drawHud();
    EXPECT_EQ(std::memcmp(stateBefore.data(), &game, sizeof game), 0);
    EXPECT_EQ(std::memcmp(buildingsBefore.data(), &buildings, sizeof buildings), 0);
  }
  // Taken once after all three modes, so a sound started by drawing in any of them fails here.
  EXPECT_EQ(headless::takeSounds(), Sounds{});
}

// The shell: adapters, the catalogue's sound switch, the random source, the reset.
#include <cmath>

#include "kit/platform.h"
#include "test_support.h"

using headless::Draw;
using headless::DrawOp;

namespace {

// Drives the thin layer between the game and the device: the tests set the mouse, buttons and keys
// of a headless device or call the drawing and sound functions, then read back what was reported
// or recorded. Draws and sounds pile up in the order of the calls, so the results are compared by
// position. The last two tests cover the random source and the values that a new game starts from.
std::array<float, 4> colour(const Draw& d) { return {d.r, d.g, d.b, d.a}; }

}  // namespace

using ShellTest = GameTest;

TEST_F(ShellTest, MouseRectanglesIncludeAllFourEdges) {
  struct Case {
    int x, y;
    float x1, y1, x2, y2;
    bool inside;
  };
  const Case cases[] = {
      {10, 20, 10, 20, 30, 40, true},    // top-left corner
      {30, 40, 10, 20, 30, 40, true},    // bottom-right corner
      {9, 20, 10, 20, 30, 40, false},    // one left of the edge
      {30, 41, 10, 20, 30, 40, false},   // one below
      {20, 30, 30, 20, 10, 40, false},   // x1 > x2 holds no point
      {20, 30, 10, 40, 30, 20, false},   // y1 > y2 holds no point
      {-5, -7, -10, -10, 0, 0, true},    // outside the window, still reported
      {700, 500, 640, 480, 800, 600, true},
  };
  for (const Case& c : cases) {
    headless::setMouse(c.x, c.y);
    EXPECT_EQ(isMouseIn(c.x1, c.y1, c.x2, c.y2), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(ShellTest, MousePositionIsReadAsSigned16Bits) {
  // 65535 has all 16 bits set, which is -1 as a signed number (65535 - 65536).
  headless::setMouse(-3, 65535);
  EXPECT_EQ(mouseX(), -3.0f);
  EXPECT_EQ(mouseY(), -1.0f);
}

TEST_F(ShellTest, ButtonsAndKeysAreReadFromTheDevice) {
  // Only the right button is held, so a true result for 7 cannot have come from the left one.
  headless::setButton(1, true);
  headless::setKey(static_cast<int>(KeyCode::S), true);
  EXPECT_FALSE(isMouseDown(0));
  EXPECT_TRUE(isMouseDown(1));
  EXPECT_TRUE(isMouseDown(7));  // any other value is the right button
  EXPECT_TRUE(isKeyDown(KeyCode::S));
  EXPECT_FALSE(isKeyDown(KeyCode::Q));
}

TEST_F(ShellTest, TintAppliesToOneSpriteOnly) {
  drawSpriteTinted(SpriteId::Invader1, 10, 20, {1, 0.5f, 0.25f, 0.8f});
  drawSprite(SpriteId::Invader1, 10, 20);
  drawSpriteAlpha(SpriteId::Tank, 0, 0, 1.0f);
  drawSprite(SpriteId::Tank, 0, 0);
  const std::vector<Draw>& d = headless::currentDraws();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].op, DrawOp::Blend);
  EXPECT_STREQ(d[0].picture, "invader1.png");
  // The first four numbers are the part of the picture used and the last four the corners on
  // screen: 16 by 16 pixels drawn from (10, 20) to (42, 52), twice their size.
  EXPECT_EQ(d[0].v, (std::array<float, 8>{0, 0, 16, 16, 10, 20, 42, 52}));
  EXPECT_EQ(colour(d[0]), (std::array<float, 4>{1, 0.5f, 0.25f, 0.8f}));
  // The plain sprite that follows is white again, so a tint must not stay behind in the drawing
  // state.
  EXPECT_EQ(colour(d[1]), (std::array<float, 4>{1, 1, 1, 1}));
  // Alpha 1 draws exactly as a plain sprite.
  EXPECT_EQ(d[2].v, d[3].v);
  EXPECT_EQ(colour(d[2]), colour(d[3]));
}

TEST_F(ShellTest, BoxesAndSegmentsPassTheirCornersAndColour) {
  drawBox(1.5f, 2, 30, 40, {0.5f, 0.25f, 1, 0.3f});
  drawSegment(3, 4, 5, 6, {0, 1, 1, 0.8f});
  const std::vector<Draw>& d = headless::currentDraws();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].op, DrawOp::Rect);
  EXPECT_EQ(d[0].v[0], 1.5f);
  // The last pair is the opposite corner, not a width and height: with y1 at 2, a height would
  // give 38 here.
  EXPECT_EQ(d[0].v[3], 40.0f);
  EXPECT_EQ(d[0].a, 0.3f);
  EXPECT_EQ(d[1].op, DrawOp::Line);
  EXPECT_EQ(d[1].g, 1.0f);
}

TEST_F(ShellTest, SoundSwitchStopsNewSoundsOnly) {
  playSound(SoundId::Boom);
  playSound(SoundId::Gun);
  playSound(SoundId::Boom);
  toggleSound();
  playSound(SoundId::Laser);
  EXPECT_EQ(game.soundOn, 0);
  toggleSound();
  playSound(SoundId::Save);
  // The laser sound, asked for while the switch was off, is dropped and not made up for later. The
  // sounds before it stay in the record, and the repeated one is listed twice.
  EXPECT_EQ(headless::takeSounds(),
            (std::vector<std::string>{"boom.wav", "gun.wav", "boom.wav", "save.wav"}));
}

// The runner's dumps list every sound, however many a busy stretch of play starts.
TEST_F(ShellTest, RecordKeepsEverySoundBetweenTwoTakes) {
  // Even turns play the gun and odd ones the boom, so the last two entries show that the order
  // holds right to the end. Taking the sounds also empties the record.
  for (int i = 0; i < 5000; ++i) playSound(i % 2 ? SoundId::Boom : SoundId::Gun);
  const std::vector<std::string> sounds = headless::takeSounds();
  ASSERT_EQ(sounds.size(), 5000u);
  EXPECT_EQ(sounds[4998], "gun.wav");
  EXPECT_EQ(sounds[4999], "boom.wav");
  EXPECT_TRUE(headless::takeSounds().empty());
}

TEST_F(ShellTest, RandomSourceIsTheFixedSequence) {
  // No seed is given, so a new source must start from the same point each time, which is what lets
  // its first three values be written down here.
  RandomSource source;
  EXPECT_EQ(source.draw(), 41);
  EXPECT_EQ(source.draw(), 18467);
  EXPECT_EQ(source.draw(), 6334);
  for (int i = 0; i < 100000; ++i) {
    const int r = source.draw();
    ASSERT_TRUE(r >= 0 && r <= 32767);
  }
}

TEST_F(ShellTest, NewGameResetsTheBaseValuesOnly) {
  game.research.fill(1);
  game.placeX = 123;
  game.selectedSlot = 7;
  game.frameRate = 60;
  // The cap belongs to the window and is set apart from game.frameRate. The reset brings frameRate
  // back to 30 but leaves the cap at 60, so the two can differ at the start of a game.
  setFrameCap(game.gameWindow, 60);
  resetBaseState();
  EXPECT_EQ(game.research, (std::array<uint8_t, kResearchItems>{}));
  EXPECT_EQ(game.lives, 20);
  EXPECT_EQ(game.money, 15);
  EXPECT_EQ(game.wave, 4);
  EXPECT_EQ(game.frameRate, 30);
  EXPECT_EQ(game.uiMode, UiMode::Idle);
  // Starting as if both buttons were already down keeps a button still held from the previous
  // screen from counting as a new press.
  EXPECT_EQ(game.prevLeftDown, 1);
  EXPECT_EQ(game.prevRightDown, 1);
  EXPECT_EQ(game.placeX, 123.0f);
  EXPECT_EQ(game.selectedSlot, 7);
  EXPECT_EQ(headless::frameCap(), 60);  // the window's cap is kept
}

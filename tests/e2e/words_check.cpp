// usage: vexmarch-words-check FRAMES PIX SHOTS [GTEST OPTIONS]
// The words and cues the real kit lays over each screen. FRAMES is vexmarch-sim's output
// for words_frames.script: a frozen frame of every screen, replayed through the real SDL
// platform in a window. With the classic frames chosen the kit must leave the runner's
// frame exactly as it is; otherwise its words must show where the case says, and nowhere
// else: never over the tally, the cells or a button's neighbour. PIX is the game's
// picture folder, which holds the font; each case's frame with words goes to SHOTS as
// NAME.ppm. Needs a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw_replay.h"
#include "kit/platform.h"
#include "sdl/window.h"

namespace {

using nlohmann::json;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

GameWindow* window = nullptr;
std::string pixFolder;
std::string shotFolder;  // where each case's frame with words goes, for a look
std::vector<json> frames;
GameStatus told;  // what the fake entry point tells the kit

void tell(GameStatus& status) { status = told; }

using Pixels = std::vector<uint32_t>;

// The frame as the runner drew it, then, unless bare, with the kit's words over it.
Pixels drawnFrame(const json& draws, bool words) {
  PictureSet pictures(pixFolder);
  beginFrame(window);
  for (const json& d : draws) replay(d, pictures);
  drawKeptCalls();  // the kit keeps a frame's calls until it is presented
  if (words) {
    followWords(displayChoice().classic);
    drawWords();
  }
  Pixels pixels(static_cast<size_t>(kWidth) * kHeight);
  if (SDL_RenderReadPixels(sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           kWidth * 4) != 0)
    ADD_FAILURE() << "cannot read the frame: " << SDL_GetError();
  return pixels;
}

struct Box {
  int x, y, w, h;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A plain PPM of the frame, which ImageMagick and a short script read as they are.
void writeShot(const Pixels& pixels, const std::string& name) {
  std::string file;
  for (const char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  std::FILE* out = std::fopen((shotFolder + "/" + file + ".ppm").c_str(), "wb");
  if (!out) {
    ADD_FAILURE() << "cannot write the frame of " << name;
    return;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (const uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  std::fclose(out);
}

int changedIn(const Pixels& before, const Pixels& after, const Box& box) {
  int changed = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x)
      changed += before[static_cast<size_t>(y) * kWidth + x] != after[static_cast<size_t>(y) * kWidth + x];
  return changed;
}

struct ScreenCase {
  const char* name;
  int frame;  // the dump's place in the script's output
  GameStatus status;
  std::vector<Box> words;  // each must change
  std::vector<Box> kept;   // each must stay as the runner drew it
};

GameStatus playing(bool soundOn, bool placing) {
  GameStatus s{.screen = ShownScreen::Play, .waves = 1, .lives = 20, .money = 5, .moneyCap = 160,
               .placing = placing, .soundOn = soundOn, .buttonCount = 0, .buttons = {}};
  if (placing) return s;
  constexpr ButtonCue A = ButtonCue::Affordable;
  constexpr ButtonCue U = ButtonCue::Unaffordable;
  constexpr CuedButton kBars[] = {
      {15, 448, A}, {65, 448, A}, {115, 448, A}, {165, 448, U}, {215, 448, U}, {265, 448, U},
      {590, 448, U}, {540, 448, U}, {490, 448, ButtonCue::Bought}, {440, 448, U}, {390, 448, U},
      {340, 448, U}};
  for (const CuedButton& b : kBars) s.buttons[s.buttonCount++] = b;
  return s;
}

GameStatus still(ShownScreen screen) {
  return {.screen = screen, .waves = 1, .lives = 20, .money = 5, .moneyCap = 160,
          .placing = false, .soundOn = true, .buttonCount = 0, .buttons = {}};
}

// A GunTower's panel with money for its upgrades: Damage, Reload, Sell, all unmarked.
GameStatus panel() {
  GameStatus s = playing(false, true);
  s.placing = false;
  s.money = 50;
  for (int n = 0; n < 3; ++n)
    s.buttons[s.buttonCount++] = {static_cast<int16_t>(15 + 50 * n), 448, ButtonCue::Affordable};
  return s;
}

constexpr Box kFigures{0, 0, 640, 12};
constexpr Box kBanner{0, 140, 640, 40};
constexpr Box kSoundNote{0, 186, 640, 20};
constexpr Box kCells{0, 412, 640, 34};   // the cells and the ground line: clicks place here
constexpr Box kTally{0, 0, 640, 32};     // the first row of the tally
constexpr Box kPlate{60, 150, 520, 180};  // the pause and game-over words
constexpr Box kBarHint{0, 448, 640, 32};

// In order: the overlay follows changes from one frame to the next (the first play frame
// brings the wave's banner, a change of the sound its note).
const ScreenCase kCases[] = {
    {"title", 0, still(ShownScreen::Title), {}, {{0, 0, 640, 480}}},
    {"play, a new wave", 1, playing(true, false),
     {kFigures, kBanner, {165, 448, 32, 32}, {490 + 18, 448 + 18, 14, 14}},
     {kCells, kSoundNote, {15, 448, 32, 32}, {47, 448, 18, 32}}},
    {"play, sound switched off", 1, playing(false, false), {kSoundNote}, {kCells}},
    {"placing", 2, playing(false, true), {kFigures, kBarHint}, {kCells, {0, 40, 640, 100}}},
    {"panel", 3, panel(), {kFigures}, {kCells, {15, 448, 32, 32}, {65, 448, 32, 32}}},
    {"pause", 4, still(ShownScreen::Paused), {kPlate}, {kTally, {0, 440, 640, 40}}},
    {"game over", 5, still(ShownScreen::GameOver), {kPlate}, {kTally, {0, 440, 640, 40}}},
};

TEST(Words, AppearWhereTheyShouldAndClassicLeavesTheFrameAlone) {
  setStatusSource(tell);
  for (const ScreenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.frame, static_cast<int>(frames.size())) << "the script dumped fewer frames";
    told = c.status;
    const Pixels bare = drawnFrame(frames[c.frame], false);
    setDisplayChoice({.scale = 1, .fullscreen = false, .classic = true});
    const Pixels classic = drawnFrame(frames[c.frame], true);
    setDisplayChoice({.scale = 1, .fullscreen = false, .classic = false});
    const Pixels words = drawnFrame(frames[c.frame], true);
    writeShot(words, c.name);
    // The outlined font draws what the black copies and the inked one over them drew.
    useDrawShortcuts(false);
    const Pixels copyByCopy = drawnFrame(frames[c.frame], true);
    useDrawShortcuts(true);
    EXPECT_EQ(changedIn(copyByCopy, words, {0, 0, kWidth, kHeight}), 0)
        << "the words' edge differs from the one drawn copy by copy";
    EXPECT_EQ(changedIn(bare, classic, {0, 0, kWidth, kHeight}), 0)
        << "the classic frame differs from the runner's";
    for (const Box& box : c.words)
      EXPECT_GT(changedIn(bare, words, box), 0)
          << "nothing written in " << box.w << "x" << box.h << " at " << box.x << "," << box.y;
    for (const Box& box : c.kept)
      EXPECT_EQ(changedIn(bare, words, box), 0)
          << "written over " << box.w << "x" << box.h << " at " << box.x << "," << box.y;
  }
  setStatusSource(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FRAMES PIX SHOTS [GTEST OPTIONS]\n", argv[0]);
    return 2;
  }
  if (!readFrames(argv[1], frames)) {
    std::fprintf(stderr, "%s: cannot read the frames\n", argv[1]);
    return 2;
  }
  pixFolder = argv[2];
  shotFolder = argv[3];
  return runTestsInWindow(window, "Vexmarch words");
}

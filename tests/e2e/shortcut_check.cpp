// usage: vexmarch-shortcut-check FRAMES PIX [GTEST OPTIONS]
// The software renderer's shortcuts (trimmed copies, pre-doubled pictures, pictures in
// the window's channel order) must draw what SDL's plain scaled copy draws. FRAMES is
// vexmarch-sim's output for shortcut_frames.script; each dumped draw list is replayed
// through the real SDL platform with the shortcuts on and off, and the two frames are
// compared pixel for pixel. PIX is the game's picture folder. Needs a display.
// Beside them, the kit's test of a still frame: which changes make a frame new, of the
// frame widened into a scaled window, changed pixels only, and of the field drawn
// straight into a window of its size.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw_replay.h"
#include "kit/field_view.h"
#include "kit/platform.h"
#include "sdl/open_window.h"
#include "sdl/window.h"

namespace {

using nlohmann::json;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

GameWindow* window = nullptr;
std::string pixFolder;
std::string shadedPicture;  // a path of its own: see writeShadedPicture
std::vector<json> dumpedDraws;  // the draw list of every dump, in script order

std::vector<uint32_t> drawnFrame(const json& draws, bool shortcuts) {
  useDrawShortcuts(shortcuts);
  PictureSet pictures(pixFolder, shadedPicture);
  beginFrame(window);
  for (const json& d : draws) replay(d, pictures);
  drawKeptCalls();  // the kit keeps a frame's calls until it is presented
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  if (SDL_RenderReadPixels(sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           kWidth * 4) != 0)
    ADD_FAILURE() << "cannot read the frame: " << SDL_GetError();
  useDrawShortcuts(true);
  return pixels;
}

// The game's pictures are all clear or solid, for which the pre-doubled copy is exact;
// this one has every level of alpha, so it must keep to the plain doubling.
bool writeShadedPicture(const std::string& path) {
  constexpr int kSide = 16;
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      const bool border = x < 2 || y < 3 || x > 13;
      const bool rim = x == 2 || y == 3 || x == 13 || y == kSide - 1;  // barely there
      p[0] = static_cast<uint8_t>(x * 16 + 7);
      p[1] = static_cast<uint8_t>(255 - y * 16);
      p[2] = static_cast<uint8_t>(x * y);
      const int alpha = border ? 0 : rim ? 1 + (x + y) % 3 : (x * kSide + y) * 3 % 256;
      p[3] = static_cast<uint8_t>(alpha);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Every sprite picture of the frames at the places the game never quite uses: quarter
// pixel offsets, sources cut into the clear border or the middle, at scales 1, 2 and 3,
// stretched one way only, tinted and translucent; and a picture with partly clear pixels.
json oddPlacements() {
  std::vector<std::string> names;
  for (const json& draws : dumpedDraws)
    for (const json& d : draws)
      if (d[0] == "blend" && std::find(names.begin(), names.end(), d[1]) == names.end())
        names.push_back(d[1]);
  names.push_back(shadedPicture);
  struct Cut {
    float sx1, sy1, sx2, sy2, w, h;
  };
  constexpr Cut kCuts[] = {
      {0, 0, 16, 16, 32, 32}, {0, 0, 16, 16, 16, 16}, {0, 0, 16, 16, 48, 48}, {3, 1, 13, 15, 20, 28},
      {5, 5, 11, 11, 12, 12}, {0, 0, 16, 16, 32, 16}, {1, 0, 16, 9, 15, 18}, {0, 0, 8, 16, 16, 32},
      // A pixel short of doubled, as a sprite between pixels is drawn, and an odd stretch.
      {0, 0, 16, 16, 31, 32}, {0, 0, 16, 16, 32, 31}, {0, 0, 16, 16, 31, 31}, {0, 0, 16, 16, 23, 29},
  };
  json draws = json::array();
  float x = 1.25f;
  float y = 2.5f;
  int n = 0;
  for (const std::string& name : names) {
    for (const Cut& c : kCuts) {
      const float shade = 0.25f * static_cast<float>(n % 4);
      draws.push_back({"blend", name, c.sx1, c.sy1, c.sx2, c.sy2, x, y, x + c.w, y + c.h,
                       1.0f - shade, 1.0f, shade, n % 3 == 0 ? 1.0f : 0.55f});
      x += 37.25f;  // neighbours overlap, so clear parts also fall on drawn ones
      if (x > 600) {
        x = 0.75f + 0.25f * static_cast<float>(n % 4);
        y += 36.5f;
      }
      ++n;
    }
  }
  return draws;
}

struct FrameCase {
  const char* name;
  int dump;  // the dump's place in the script's output, or -1 for the odd placements
  bool opaque;
  bool tinted;
  bool translucent;
  bool offGrid;  // a blended picture at a position that is not a whole pixel
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class ShortcutTest : public ::testing::TestWithParam<FrameCase> {};

// What the frame holds, so that a change of the script cannot quietly make the
// comparison easy.
void expectContents(const FrameCase& c, const json& draws) {
  bool opaque = false, tinted = false, translucent = false, offGrid = false;
  for (const json& d : draws) {
    opaque = opaque || d[0] == "opaque";
    if (d[0] != "blend") continue;
    tinted = tinted || at(d, 10) != 1 || at(d, 11) != 1 || at(d, 12) != 1;
    translucent = translucent || at(d, 13) < 1;
    for (int i = 6; i < 10; ++i) offGrid = offGrid || at(d, i) != std::floor(at(d, i));
  }
  EXPECT_EQ(opaque, c.opaque) << "opaque pictures";
  EXPECT_TRUE(tinted || !c.tinted) << "a tinted picture";
  EXPECT_TRUE(translucent || !c.translucent) << "a translucent picture";
  EXPECT_TRUE(offGrid || !c.offGrid) << "a picture off the pixel grid";
}

TEST_P(ShortcutTest, DrawTheSamePixelsAsThePlainCopy) {
  const FrameCase& c = GetParam();
  ASSERT_LT(c.dump, static_cast<int>(dumpedDraws.size())) << "the script dumped fewer frames";
  const json draws = c.dump < 0 ? oddPlacements() : dumpedDraws[c.dump];
  expectContents(c, draws);
  const std::vector<uint32_t> fast = drawnFrame(draws, true);
  const std::vector<uint32_t> plain = drawnFrame(draws, false);
  int differing = 0;
  int lit = 0;
  size_t first = fast.size();
  for (size_t i = 0; i < fast.size(); ++i) {
    lit += (plain[i] & 0xffffffu) != 0;
    if (fast[i] == plain[i]) continue;
    if (differing++ == 0) first = i;
  }
  EXPECT_GT(lit, 0) << "the plain frame is black";
  if (differing > 0) {
    char where[128];
    std::snprintf(where, sizeof where, "first at (%zu, %zu): %08x with the shortcuts, %08x without",
                  first % kWidth, first / kWidth, fast[first], plain[first]);
    ADD_FAILURE() << differing << " pixels differ; " << where;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ShortcutTest,
    ::testing::Values(
        FrameCase{.name = "title", .dump = 0, .opaque = true, .tinted = false, .translucent = false,
                  .offGrid = false},
        FrameCase{.name = "busy field, a Tank selected", .dump = 1, .opaque = false, .tinted = true,
                  .translucent = true, .offGrid = true},
        FrameCase{.name = "build and research bars", .dump = 2, .opaque = false, .tinted = true,
                  .translucent = true, .offGrid = true},
        FrameCase{.name = "ghost over a taken cell", .dump = 3, .opaque = false, .tinted = true,
                  .translucent = true, .offGrid = true},
        FrameCase{.name = "ghost over a free cell", .dump = 4, .opaque = false, .tinted = true,
                  .translucent = true, .offGrid = true},
        FrameCase{.name = "pause", .dump = 5, .opaque = false, .tinted = false, .translucent = false,
                  .offGrid = false},
        FrameCase{.name = "odd placements", .dump = -1, .opaque = false, .tinted = true,
                  .translucent = true, .offGrid = true}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

// A frame like the one drawn last is neither drawn nor shown again, so anything that
// changes a pixel must make the kit's kept calls differ: a place, a tint, a picture loaded
// anew, a call more (words over the field), a frame not cleared first.
enum class Change { None, Moved, Tinted, Reloaded, OneMore };

struct StillCase {
  const char* name;
  Change change;
  bool still;  // the second frame counts as the first one again
};

class StillFrameTest : public ::testing::TestWithParam<StillCase> {};

void drawStillCaseFrame(PictureSet& pictures, Change change) {
  beginFrame(window);
  Picture* sprite = pictures.get("invader1.png", true);
  if (change == Change::Reloaded)
    loadImage(sprite, (pixFolder + "/invader1.png").c_str(), true, true);
  setTint(sprite, 1, change == Change::Tinted ? 0.5f : 1, 1, 1);
  const float x = change == Change::Moved ? 101 : 100;
  drawBlended(sprite, 0, 0, 16, 16, x, 50, x + 32, 82, 1, 0);
  fillRect(nullptr, 10, 10, 60, 20, 1, 0, 0, 1);
  if (change == Change::OneMore) fillRect(nullptr, 10, 30, 60, 40, 0, 1, 0, 0.5f);
}

TEST_P(StillFrameTest, KeptCallsTellAStillFrame) {
  const StillCase& c = GetParam();
  PictureSet pictures(pixFolder);
  drawStillCaseFrame(pictures, Change::None);
  drawKeptCalls();
  drawStillCaseFrame(pictures, c.change);
  EXPECT_EQ(frameLikeLastShown(), c.still);
  drawKeptCalls();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillFrameTest,
    ::testing::Values(StillCase{.name = "same", .change = Change::None, .still = true},
                      StillCase{.name = "moved", .change = Change::Moved, .still = false},
                      StillCase{.name = "tinted", .change = Change::Tinted, .still = false},
                      StillCase{.name = "reloaded", .change = Change::Reloaded, .still = false},
                      StillCase{.name = "one_more", .change = Change::OneMore, .still = false}),
    [](const ::testing::TestParamInfo<StillCase>& info) { return std::string(info.param.name); });


// The kit's lines on the software renderer of a surface of its own must draw what a
// window's renderer draws by SDL's default method: straight runs either way, shallow and
// steep walks, ends between pixels, a line of one point, joined lines open and closed,
// and ends off the frame. Translucent, so that a pixel drawn twice shows.
struct LineCase {
  const char* name;
  std::vector<SDL_FPoint> points;
};

const std::vector<LineCase> kLineCases{
    {"across", {{10, 20}, {300, 20}}},
    {"across_back", {{300, 21}, {10, 21}}},
    {"down", {{50, 5}, {50, 400}}},
    {"up", {{51, 400}, {51, 5}}},
    {"shallow", {{5, 5}, {600, 90}}},
    {"steep_back", {{400, 470}, {380, 30}}},
    {"between_pixels", {{12.5f, 40.49f}, {200.51f, 77.5f}}},
    {"straight_between_pixels", {{20.7f, 100.2f}, {20.7f, 150.9f}}},
    {"one_point", {{30, 30}, {30, 30}}},
    {"tick", {{100, 126}, {103, 129}, {109, 123}}},
    {"closed", {{200, 200}, {260, 200}, {230, 250}, {200, 200}}},
    {"repeated_point", {{300, 300}, {300, 300}, {340, 320}}},
    {"off_the_frame", {{-40, -10}, {700, 500}}},
};

TEST(LinesTest, DrawWhatAWindowsRendererDraws) {
  SDL_Window* sdlWindow =
      SDL_CreateWindow("Vexmarch lines", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
  SDL_Renderer* windows = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(windows, nullptr) << SDL_GetError();
  const Uint32 format = SDL_GetWindowSurface(sdlWindow)->format->format;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* kits = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(kits, nullptr) << SDL_GetError();
  std::vector<uint32_t> want(static_cast<size_t>(kWidth) * kHeight);
  std::vector<uint32_t> got(want.size());
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    for (SDL_Renderer* renderer : {windows, kits}) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
      SDL_RenderClear(renderer);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, 250, 200, 100, 170);
      const int count = static_cast<int>(c.points.size());
      if (renderer == windows)
        SDL_RenderDrawLinesF(renderer, c.points.data(), count);
      else
        drawLines(renderer, c.points.data(), count);
      std::vector<uint32_t>& pixels = renderer == windows ? want : got;
      ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, format, pixels.data(), kWidth * 4), 0);
    }
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 5; ++i) {
      if (want[i] == got[i]) continue;
      ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << got[i]
                    << " instead of " << want[i];
      ++wrong;
    }
  }
  SDL_DestroyRenderer(kits);
  SDL_FreeSurface(surface);
  SDL_DestroyRenderer(windows);
  SDL_DestroyWindow(sdlWindow);
}

// A scaled window shows only the field pixels that changed since the last frame, widened
// into its surface: after any run of changes, every window pixel must be its field pixel
// (or black on the borders). The changes are those the search for changed pixels could
// miss: lone pixels, gaps of one to six between changes, runs across its 64-pixel words,
// both ends of a row, whole rows, and scattered pixels.
struct WidenCase {
  const char* name;
  int scale;
  int border;  // window pixels left and right of the field, odd to leave the rows unaligned
};

class WidenTest : public ::testing::TestWithParam<WidenCase> {};

void drawPoints(SDL_Renderer* renderer, const std::vector<SDL_Point>& points, Uint8 shade) {
  SDL_SetRenderDrawColor(renderer, shade, static_cast<Uint8>(255 - shade), 77, 255);
  SDL_RenderDrawPoints(renderer, points.data(), static_cast<int>(points.size()));
}

// The frames' changes, each a list of field pixels set to a new colour.
std::vector<std::vector<SDL_Point>> widenChanges() {
  std::vector<std::vector<SDL_Point>> frames;
  frames.push_back({{0, 0}, {639, 0}, {320, 240}, {0, 479}, {639, 479}});
  std::vector<SDL_Point> gaps;
  for (int gap = 1; gap <= 6; ++gap) {
    gaps.push_back({100 * gap, 10 + gap});
    gaps.push_back({100 * gap + gap + 1, 10 + gap});
  }
  frames.push_back(gaps);
  std::vector<SDL_Point> acrossWords;
  for (int x = 60; x < 200; ++x) acrossWords.push_back({x, 100});
  for (int x = 0; x < kWidth; ++x) acrossWords.push_back({x, 101});
  frames.push_back(acrossWords);
  frames.push_back({{63, 200}, {64, 200}, {127, 201}, {128, 202}, {639, 203}, {1, 204}});
  uint32_t state = 1;
  for (int frame = 0; frame < 4; ++frame) {
    std::vector<SDL_Point> scattered;
    for (int i = 0; i < 3000; ++i) {
      state = state * 214013u + 2531011u;
      scattered.push_back({static_cast<int>((state >> 8) % kWidth),
                           static_cast<int>((state >> 20) % kHeight)});
    }
    frames.push_back(scattered);
  }
  frames.push_back({});  // nothing changed
  return frames;
}

// Every window pixel is its field pixel in `expected`, or black on the borders.
void expectWindowShows(SDL_Window* sdlWindow, const FieldView& view,
                       const std::vector<uint32_t>& expected, int frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  ASSERT_NE(surface, nullptr);
  int wrong = 0;
  for (int y = 0; y < surface->h && wrong < 5; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w && wrong < 5; ++x) {
      const int fx = fieldX(view, x);
      const int fy = fieldY(view, y);
      const bool inField = fx >= 0 && fx < kWidth && fy >= 0 && fy < kHeight;
      const uint32_t want = inField ? expected[static_cast<size_t>(fy) * kWidth + fx]
                                    : SDL_MapRGB(surface->format, 0, 0, 0);
      if ((row[x] & 0xffffff) != (want & 0xffffff)) {
        ADD_FAILURE() << "frame " << frame << ", window pixel " << x << "," << y << ": "
                      << std::hex << row[x] << " instead of " << want;
        ++wrong;
      }
    }
  }
}

TEST_P(WidenTest, EveryWindowPixelIsItsFieldPixel) {
  const WidenCase& c = GetParam();
  const int width = kWidth * c.scale + 2 * c.border;
  const int height = kHeight * c.scale + 2 * c.border;
  SDL_Window* sdlWindow =
      SDL_CreateWindow("Vexmarch widening", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
  const SDL_Surface* screen = SDL_GetWindowSurface(sdlWindow);
  ASSERT_NE(screen, nullptr) << SDL_GetError();
  SDL_Surface* field =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, screen->format->format);
  ASSERT_NE(field, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(field);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  SDL_SetRenderDrawColor(renderer, 20, 40, 60, 255);
  SDL_RenderClear(renderer);
  FieldShow show;
  show.byHand = true;
  keepShownField(show);
  const FieldView view = fitField(width, height);
  ASSERT_EQ(view.scale, c.scale);
  std::vector<uint32_t> expected(static_cast<size_t>(kWidth) * kHeight);
  int frame = 0;
  for (const std::vector<SDL_Point>& changes : widenChanges()) {
    drawPoints(renderer, changes, static_cast<Uint8>(30 * ++frame));
    SDL_RenderFlush(renderer);
    std::memcpy(expected.data(), field->pixels, expected.size() * 4);
    showDrawnField(show, sdlWindow, field, view);
    ASSERT_TRUE(show.byHand) << "the frame was not shown by hand";
    expectWindowShows(sdlWindow, view, expected, frame);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(field);
  SDL_DestroyWindow(sdlWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, WidenTest,
    ::testing::Values(WidenCase{.name = "x1_unaligned", .scale = 1, .border = 3},
                      WidenCase{.name = "x2", .scale = 2, .border = 0},
                      WidenCase{.name = "x2_unaligned", .scale = 2, .border = 1},
                      WidenCase{.name = "x3", .scale = 3, .border = 5},
                      WidenCase{.name = "x4", .scale = 4, .border = 0},
                      WidenCase{.name = "x4_unaligned", .scale = 4, .border = 3},
                      WidenCase{.name = "x5", .scale = 5, .border = 2}),
    [](const ::testing::TestParamInfo<WidenCase>& info) { return std::string(info.param.name); });

// The game's field surface, made on the show's own pixels as the window makes it, so that
// placeDrawnField may point it at the window's surface; its software renderer.
struct PlacedField {
  SDL_Window* window = nullptr;
  SDL_Surface* field = nullptr;
  SDL_Renderer* renderer = nullptr;
  FieldShow show;

  PlacedField(int width, int height) {
    window = SDL_CreateWindow("Vexmarch straight", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    const SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!screen) return;
    show.byHand = true;
    keepShownField(show);
    field = SDL_CreateRGBSurfaceWithFormatFrom(show.own.data(), kWidth, kHeight, 32,
                                               kWidth * 4, screen->format->format);
    if (field) renderer = SDL_CreateSoftwareRenderer(field);
  }
  ~PlacedField() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (field) SDL_FreeSurface(field);
    if (window) SDL_DestroyWindow(window);
  }
  bool drawsStraight() {
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && field->pixels == surface->pixels;
  }
  // Draws each frame of changes over the last, as the game draws every frame whole into
  // wherever the field lies, shows it and checks the window.
  void drawAndCheck(const FieldView& view) {
    std::vector<uint32_t> expected(static_cast<size_t>(kWidth) * kHeight);
    int frame = 0;
    for (const std::vector<SDL_Point>& changes : widenChanges()) {
      SDL_SetRenderDrawColor(renderer, 20, 40, 60, 255);
      SDL_RenderClear(renderer);
      drawPoints(renderer, changes, static_cast<Uint8>(30 * ++frame));
      SDL_RenderFlush(renderer);
      std::memcpy(expected.data(), field->pixels, expected.size() * 4);
      showDrawnField(show, window, field, view);
      expectWindowShows(window, view, expected, frame);
    }
  }
};

// Drawn straight into the window's surface only where that is the field's very size at
// 1x; any other window takes the field from its own pixels, and shows the same either way.
struct StraightCase {
  const char* name;
  int width;
  int height;
  bool straight;
};

class StraightTest : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightTest, TheWindowShowsTheFieldWhereverItIsDrawn) {
  const StraightCase& c = GetParam();
  PlacedField placed(c.width, c.height);
  ASSERT_NE(placed.renderer, nullptr) << SDL_GetError();
  const FieldView view = fitField(c.width, c.height);
  EXPECT_EQ(placeDrawnField(placed.show, placed.window, placed.field, view), c.straight);
  EXPECT_EQ(placed.drawsStraight(), c.straight);
  EXPECT_FALSE(placeDrawnField(placed.show, placed.window, placed.field, view))
      << "placed again with nothing changed";
  placed.drawAndCheck(view);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StraightTest,
    ::testing::Values(StraightCase{"field_size", 640, 480, true}, StraightCase{"wider", 643, 480, false},
                      StraightCase{"higher", 640, 481, false},
                      StraightCase{"scaled", 1280, 960, false}),
    [](const ::testing::TestParamInfo<StraightCase>& info) { return std::string(info.param.name); });

// A window surface made anew (the window was resized) takes with it the frame drawn
// straight into the old one: the field goes back to its own pixels, nothing of the old
// surface is read, and the next frame, drawn and shown whole, fills the new window.
TEST(StraightWindowTest, AWindowSurfaceMadeAnewTakesTheFieldBack) {
  PlacedField placed(kWidth, kHeight);
  ASSERT_NE(placed.renderer, nullptr) << SDL_GetError();
  ASSERT_TRUE(placeDrawnField(placed.show, placed.window, placed.field, FieldView{}));
  placed.drawAndCheck(FieldView{});
  SDL_SetWindowSize(placed.window, 2 * kWidth + 6, 2 * kHeight);
  showDrawnField(placed.show, placed.window, placed.field, FieldView{});
  EXPECT_EQ(placed.field->pixels, placed.show.own.data());
  EXPECT_TRUE(placed.show.whole) << "the new surface must be shown whole";
  const FieldView view = fitField(2 * kWidth + 6, 2 * kHeight);
  EXPECT_FALSE(placeDrawnField(placed.show, placed.window, placed.field, view));
  placed.drawAndCheck(view);
  // Back at the field's size the field is drawn straight into the newest surface.
  SDL_SetWindowSize(placed.window, kWidth, kHeight);
  EXPECT_TRUE(placeDrawnField(placed.show, placed.window, placed.field, FieldView{}));
  EXPECT_TRUE(placed.drawsStraight());
  placed.drawAndCheck(FieldView{});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FRAMES PIX [GTEST OPTIONS]\n", argv[0]);
    return 2;
  }
  if (!readFrames(argv[1], dumpedDraws)) {
    std::fprintf(stderr, "%s: cannot read the frames\n", argv[1]);
    return 2;
  }
  pixFolder = argv[2];
  const std::string frames = argv[1];
  shadedPicture = frames.substr(0, frames.find_last_of('/') + 1) + "shaded.png";
  if (!writeShadedPicture(shadedPicture)) {
    std::fprintf(stderr, "%s: cannot write the picture\n", shadedPicture.c_str());
    return 2;
  }
  return runTestsInWindow(window, "Vexmarch shortcuts");
}

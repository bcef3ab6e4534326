// The words and marks the real game lays over the design's frame, in the game's own
// pixel font (pix/font.png): what each screen is and how to go on, the figures the HUD
// shows only as pictures, a banner for each new wave, a note when the sound changes, and
// a mark beyond colour on the buttons. They go on top of the finished frame just before
// it is shown, where nothing the game reads can see them; --classic leaves them out.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "decoders/loaders.h"
#include "kit/field.h"
#include "kit/platform.h"
#include "kit/sdl_system.h"
#include "sdl/window.h"

namespace {

constexpr int kGlyphWidth = 5;  // the sheet's cells, as assets/tools/fontgen.cpp lays them
constexpr int kGlyphHeight = 7;
constexpr int kSheetColumns = 16;
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '~';

constexpr SDL_Color kInk{0xE4, 0xE4, 0xEC, 255};
constexpr SDL_Color kHeading{0xFF, 0xE0, 0x40, 255};
constexpr SDL_Color kOutline{0, 0, 0, 255};
constexpr SDL_Color kPlate{0x18, 0x18, 0x20, 215};
constexpr SDL_Color kPlateEdge{0x7C, 0x7C, 0x8C, 255};

constexpr Uint32 kBannerMs = 2500;
constexpr Uint32 kNoteMs = 1500;
constexpr int kTallyRow = 32;  // the tally's sprites, 20 a row
constexpr int kTallyPerRow = 20;
constexpr int kBarTop = 448;   // the HUD's button bars: 448..480
constexpr int kButtonSide = 32;

// The outlined words' scales: the figures, the notes and hints, the wave's banner.
constexpr std::array<int, 3> kOutlinedScales{1, 2, 4};

struct Overlay {
  void (*source)(GameStatus&) = nullptr;
  SDL_Texture* font = nullptr;
  // The font at each outlined scale with its black edge drawn in: a glyph is one copy,
  // where the edge drawn at run time took nine.
  std::array<SDL_Texture*, kOutlinedScales.size()> outlined{};
  SDL_Renderer* fontRenderer = nullptr;  // the font belongs to this renderer
  bool fontMissing = false;
  GameStatus status;
  int bannerWave = 0;
  Uint32 bannerUntil = 0;
  bool soundKnown = false;
  bool lastSoundOn = false;
  Uint32 noteUntil = 0;
  // What was last shown, so that a still frame with still words is not drawn again.
  bool shown = false;
  GameStatus shownStatus;
  bool shownBanner = false;
  bool shownNote = false;
  int shownBest = 0;
};

Overlay overlay;
std::atomic<int> bestWaves{0};  // 0 until the record has been read

// The sheet's glyphs at a whole scale, each in a cell one pixel larger on every side
// that holds its black edge: ink where the scaled glyph has ink, black where ink lies
// within one pixel (diagonals too) and none here, clear elsewhere. Copied with the ink's
// colour as the tint, the edge stays black: the pixels of the eight black copies and the
// inked one drawn over them, as the glyphs never come within a pixel of each other.
Image outlinedSheet(const Image& font, int scale) {
  const int cellWidth = kGlyphWidth * scale + 2;
  const int cellHeight = kGlyphHeight * scale + 2;
  const int columns = kSheetColumns;
  const int rows = std::min(font.height / kGlyphHeight, (kLastGlyph - kFirstGlyph) / kSheetColumns + 1);
  Image sheet{.width = columns * cellWidth, .height = rows * cellHeight, .rgba = {}};
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
  const auto inked = [&](int cellX, int cellY, int x, int y) {
    // x, y in the cell's scaled glyph, which starts one pixel in
    if (x < 0 || y < 0 || x >= kGlyphWidth * scale || y >= kGlyphHeight * scale) return false;
    const int fontX = cellX * kGlyphWidth + x / scale;
    const int fontY = cellY * kGlyphHeight + y / scale;
    return font.rgba[(static_cast<size_t>(fontY) * font.width + fontX) * 4 + 3] != 0;
  };
  for (int cellY = 0; cellY < rows; ++cellY)
    for (int cellX = 0; cellX < columns; ++cellX)
      for (int y = -1; y <= kGlyphHeight * scale; ++y)
        for (int x = -1; x <= kGlyphWidth * scale; ++x) {
          bool edge = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) edge = edge || inked(cellX, cellY, x + dx, y + dy);
          if (!edge) continue;
          const Uint8 level = inked(cellX, cellY, x, y) ? 255 : 0;
          uint8_t* pixel = &sheet.rgba[(static_cast<size_t>(cellY * cellHeight + y + 1) * sheet.width +
                                        cellX * cellWidth + x + 1) * 4];
          pixel[0] = pixel[1] = pixel[2] = level;
          pixel[3] = 255;
        }
  return sheet;
}

SDL_Texture* makeFontTexture(SDL_Renderer* renderer, const Image& image) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture || SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
    std::fprintf(stderr, "vexmarch: cannot make the font's texture: %s\n", SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

bool loadFont(SDL_Renderer* renderer) {
  if (overlay.font && overlay.fontRenderer == renderer) return true;
  if (overlay.fontMissing) return false;
  overlay.font = nullptr;  // textures of an earlier renderer went with it
  overlay.outlined = {};
  Image image;
  const std::string path = gamePath("pix\\font.png");
  if (!decodePngFile(path.c_str(), image)) {
    std::fprintf(stderr, "vexmarch: %s: the game's words stay unwritten\n", path.c_str());
    overlay.fontMissing = true;
    return false;
  }
  overlay.font = makeFontTexture(renderer, image);
  if (!overlay.font) {
    overlay.fontMissing = true;
    return false;
  }
  // Without one, that scale's words draw their edge copy by copy, to the same pixels.
  for (size_t i = 0; i < kOutlinedScales.size(); ++i)
    overlay.outlined[i] = makeFontTexture(renderer, outlinedSheet(image, kOutlinedScales[i]));
  overlay.fontRenderer = renderer;
  return true;
}

int textWidth(const char* text, int scale) {
  const int length = static_cast<int>(std::strlen(text));
  return length == 0 ? 0 : length * (kGlyphWidth + 1) * scale - scale;
}

// The glyph's place in the sheet, or -1 for a space or a letter the sheet lacks.
int glyphIndex(char letter) {
  const char glyph = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (glyph < kFirstGlyph || glyph > kLastGlyph || glyph == ' ') return -1;
  return glyph - kFirstGlyph;
}

void writeRun(SDL_Renderer* renderer, int x, int y, int scale, const char* text, SDL_Color ink) {
  SDL_SetTextureColorMod(overlay.font, ink.r, ink.g, ink.b);
  SDL_SetTextureAlphaMod(overlay.font, ink.a);
  for (const char* c = text; *c; ++c, x += (kGlyphWidth + 1) * scale) {
    const int index = glyphIndex(*c);
    if (index < 0) continue;
    const SDL_Rect source{index % kSheetColumns * kGlyphWidth, index / kSheetColumns * kGlyphHeight,
                          kGlyphWidth, kGlyphHeight};
    const SDL_Rect target{x, y, kGlyphWidth * scale, kGlyphHeight * scale};
    SDL_RenderCopy(renderer, overlay.font, &source, &target);
  }
}

SDL_Texture* outlinedFont(int scale) {
  if (!drawShortcutsOn()) return nullptr;
  for (size_t i = 0; i < kOutlinedScales.size(); ++i)
    if (kOutlinedScales[i] == scale) return overlay.outlined[i];
  return nullptr;
}

// Words over the moving field get a black edge one pixel wide, so they read over
// anything; words on a plate need none.
void write(SDL_Renderer* renderer, int x, int y, int scale, const char* text, SDL_Color ink,
           bool outlined) {
  if (SDL_Texture* sheet = outlined && ink.a == 255 ? outlinedFont(scale) : nullptr) {
    const int cellWidth = kGlyphWidth * scale + 2;
    const int cellHeight = kGlyphHeight * scale + 2;
    SDL_SetTextureColorMod(sheet, ink.r, ink.g, ink.b);
    SDL_SetTextureAlphaMod(sheet, ink.a);
    for (const char* c = text; *c; ++c, x += (kGlyphWidth + 1) * scale) {
      const int index = glyphIndex(*c);
      if (index < 0) continue;
      const SDL_Rect source{index % kSheetColumns * cellWidth, index / kSheetColumns * cellHeight,
                            cellWidth, cellHeight};
      const SDL_Rect target{x - 1, y - 1, cellWidth, cellHeight};
      SDL_RenderCopy(renderer, sheet, &source, &target);
    }
    return;
  }
  if (outlined) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) writeRun(renderer, x + dx, y + dy, scale, text, kOutline);
  }
  writeRun(renderer, x, y, scale, text, ink);
}

void writeCentred(SDL_Renderer* renderer, int y, int scale, const char* text, SDL_Color ink,
                  bool outlined) {
  write(renderer, (kFieldWidth - textWidth(text, scale)) / 2, y, scale, text, ink, outlined);
}

void fill(SDL_Renderer* renderer, const SDL_Rect& rect, SDL_Color colour) {
  SDL_SetRenderDrawBlendMode(renderer, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
  SDL_RenderFillRect(renderer, &rect);
}

// One line of a plate: its text, scale and colour.
struct PlateLine {
  char text[64];
  int scale;
  SDL_Color ink;
};
constexpr int kMaxPlateLines = 6;
constexpr int kLineGap = 8;
constexpr int kPlatePadding = 12;

// A plate of centred lines below the tally, so that the tally's invaders stay in view;
// a tally too long for that takes the plate over its lower rows.
void drawPlate(SDL_Renderer* renderer, const PlateLine* lines, int count, int tallied) {
  int height = 2 * kPlatePadding - kLineGap;
  int width = 0;
  for (int i = 0; i < count; ++i) {
    height += kGlyphHeight * lines[i].scale + kLineGap;
    width = std::max(width, textWidth(lines[i].text, lines[i].scale));
  }
  width += 2 * kPlatePadding;
  const int tallyBottom = (tallied + kTallyPerRow - 1) / kTallyPerRow * kTallyRow;
  const int top = std::min(std::max(tallyBottom + 16, (kFieldHeight - height) / 2),
                           kFieldHeight - height - 8);
  const SDL_Rect plate{(kFieldWidth - width) / 2, top, width, height};
  fill(renderer, {plate.x - 1, plate.y - 1, plate.w + 2, plate.h + 2}, kPlateEdge);
  fill(renderer, plate, kPlate);
  int y = top + kPlatePadding;
  for (int i = 0; i < count; ++i) {
    writeCentred(renderer, y, lines[i].scale, lines[i].text, lines[i].ink, false);
    y += kGlyphHeight * lines[i].scale + kLineGap;
  }
}

void drawPaused(SDL_Renderer* renderer, const GameStatus& s) {
  PlateLine lines[kMaxPlateLines] = {};
  int n = 0;
  lines[n++] = {"PAUSED", 4, kHeading};
  lines[n] = {"", 2, kInk};
  std::snprintf(lines[n++].text, sizeof lines[0].text, "WAVE %d   LIVES %d   MONEY %d/%d", s.waves,
                s.lives, s.money, s.moneyCap);
  lines[n++] = {"ONE INVADER ABOVE FOR EVERY WAVE REACHED", 2, kInk};
  // Where the system shows buttons for the keys, the plate names those.
  const bool buttons = keyButtonsShown();
  lines[n++] = {"", 2, kInk};
  std::snprintf(lines[n - 1].text, sizeof lines[0].text, "%s", buttons
                    ? "PAUSE: GO ON   END: END THE GAME" : "ESC: GO ON   Q: END THE GAME");
  lines[n] = {"", 2, kInk};
  std::snprintf(lines[n++].text, sizeof lines[0].text, "%s SWITCHES THE SOUND IN PLAY (NOW %s)",
                buttons ? "SOUND" : "S", s.soundOn ? "ON" : "OFF");
  drawPlate(renderer, lines, n, s.waves);
}

void drawGameOver(SDL_Renderer* renderer, const GameStatus& s) {
  PlateLine lines[kMaxPlateLines] = {};
  int n = 0;
  lines[n++] = {"GAME OVER", 4, kHeading};
  lines[n] = {"", 2, kInk};
  std::snprintf(lines[n++].text, sizeof lines[0].text, "WAVES REACHED: %d", s.waves);
  const int best = bestWaves.load();
  if (best > 0) {
    lines[n] = {"", 2, kInk};
    // The record may not hold this game yet; it will.
    std::snprintf(lines[n++].text, sizeof lines[0].text, "BEST SO FAR: %d%s", std::max(best, s.waves),
                  s.waves >= best ? " (THIS GAME)" : "");
  }
  lines[n++] = {"ONE INVADER ABOVE FOR EVERY WAVE REACHED", 2, kInk};
  lines[n++] = {"CLICK FOR THE TITLE SCREEN", 2, kInk};
  drawPlate(renderer, lines, n, s.waves);
}

// The figures along the top edge, where only the invaders pass: wave at the left,
// money in the middle, lives at the right above their column.
void drawFigures(SDL_Renderer* renderer, const GameStatus& s) {
  char text[32];
  std::snprintf(text, sizeof text, "WAVE %d", s.waves);
  write(renderer, 16, 3, 1, text, kInk, true);
  std::snprintf(text, sizeof text, "MONEY %d/%d", s.money, s.moneyCap);
  writeCentred(renderer, 3, 1, text, kInk, true);
  std::snprintf(text, sizeof text, "LIVES %d", s.lives);
  write(renderer, 624 - textWidth(text, 1), 3, 1, text, kInk, true);
}

// A button the money does not cover is crossed by dark stripes, one bought carries a
// tick: both read by brightness and shape alone, whatever colours the eye tells apart.
void drawCue(SDL_Renderer* renderer, const CuedButton& button) {
  const int x = button.x;
  const int y = button.y;
  if (button.cue == ButtonCue::Unaffordable) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 170);
    for (int d = 0; d < 2 * kButtonSide; d += 6) {
      for (int w = 0; w < 2; ++w) {
        const int start = d + w;
        const int x1 = x + std::max(0, start - (kButtonSide - 1));
        const int y1 = y + std::min(start, kButtonSide - 1);
        const int x2 = x + std::min(start, kButtonSide - 1);
        const int y2 = y + std::max(0, start - (kButtonSide - 1));
        const std::array<SDL_FPoint, 2> ends{{{static_cast<float>(x1), static_cast<float>(y1)},
                                              {static_cast<float>(x2), static_cast<float>(y2)}}};
        if (start < 2 * kButtonSide - 1) drawLines(renderer, ends.data(), 2);
      }
    }
  } else if (button.cue == ButtonCue::Bought) {
    // A tick in the lower right corner: white, two pixels thick, on a black edge.
    static constexpr SDL_Point kTick[] = {{20, 26}, {23, 29}, {29, 23}};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (int pass = 0; pass < 2; ++pass) {
      const Uint8 level = pass == 0 ? 0 : 255;
      SDL_SetRenderDrawColor(renderer, level, level, level, 255);
      const int from = pass == 0 ? -1 : 0;
      const int to = pass == 0 ? 2 : 1;
      for (int oy = from; oy <= to; ++oy)
        for (int ox = from; ox <= to; ++ox) {
          std::array<SDL_FPoint, 3> tick;
          for (int i = 0; i < 3; ++i)
            tick[i] = {static_cast<float>(x + kTick[i].x + ox),
                       static_cast<float>(y + kTick[i].y + oy)};
          drawLines(renderer, tick.data(), 3);
        }
    }
  }
}

// Banners and notes follow changes of the status from one frame to the next: a new
// game's first wave counts as new, a game resumed from the pause does not.
void followChanges(const GameStatus& s, Uint32 now) {
  if (s.screen == ShownScreen::Title) overlay.bannerWave = 0;
  if (s.screen == ShownScreen::Play && s.waves != overlay.bannerWave) {
    overlay.bannerWave = s.waves;
    overlay.bannerUntil = now + kBannerMs;
  }
  if (overlay.soundKnown && s.soundOn != overlay.lastSoundOn) overlay.noteUntil = now + kNoteMs;
  overlay.soundKnown = true;
  overlay.lastSoundOn = s.soundOn;
  if (s.screen != ShownScreen::Play) overlay.bannerUntil = overlay.noteUntil = 0;
}

void drawPlay(SDL_Renderer* renderer, const GameStatus& s) {
  for (int i = 0; i < s.buttonCount; ++i) drawCue(renderer, s.buttons[i]);
  drawFigures(renderer, s);
  char text[32];
  if (overlay.shownBanner) {
    std::snprintf(text, sizeof text, "WAVE %d", s.waves);
    writeCentred(renderer, 150, 4, text, kHeading, true);
  }
  if (overlay.shownNote)
    writeCentred(renderer, 190, 2, s.soundOn ? "SOUND ON" : "SOUND OFF", kInk, true);
  // While placing both bars give way to the ghost, and their place holds the hint.
  if (s.placing) writeCentred(renderer, kBarTop + 9, 2, "RIGHT BUTTON: STOP PLACING", kInk, true);
}

}  // namespace

void setStatusSource(void (*source)(GameStatus& status)) { overlay.source = source; }

void noteBestWaves(int waves) { bestWaves.store(waves); }

bool followWords(bool classic) {
  if (!overlay.source || classic) {
    const bool changed = overlay.shown;
    overlay.shown = false;
    return changed;
  }
  overlay.source(overlay.status);
  const Uint32 now = SDL_GetTicks();
  followChanges(overlay.status, now);
  const bool banner = now < overlay.bannerUntil;
  const bool note = now < overlay.noteUntil;
  const int best = bestWaves.load();
  const bool changed = !overlay.shown || !(overlay.status == overlay.shownStatus) ||
                       banner != overlay.shownBanner || note != overlay.shownNote ||
                       best != overlay.shownBest;
  overlay.shown = true;
  overlay.shownStatus = overlay.status;
  overlay.shownBanner = banner;
  overlay.shownNote = note;
  overlay.shownBest = best;
  return changed;
}

void drawWords() {
  SDL_Renderer* renderer = sdlRenderer();
  if (!overlay.shown || !renderer || !loadFont(renderer)) return;
  const GameStatus& s = overlay.status;
  switch (s.screen) {
    case ShownScreen::Title: break;
    case ShownScreen::Play: drawPlay(renderer, s); break;
    case ShownScreen::Paused: drawPaused(renderer, s); break;
    case ShownScreen::GameOver: drawGameOver(renderer, s); break;
  }
}

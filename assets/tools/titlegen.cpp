// Paints the four opaque pictures of the title screen in the sprites' pixel-art
// style: every art pixel is a 2 by 2 block, as the sprites are drawn doubled.
//   titlegen ASSETS OUT
// Reads ASSETS/sprites/palette.txt, the sprites it shows, ASSETS/title/font.txt, and
// writes OUT/moon.png, OUT/title_vexmarch.png, OUT/exit.png and OUT/book.png.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "pixelart.h"

namespace {

constexpr int kArtScale = 2;

struct Art {
  Palette palette;
  Font font;
  std::map<std::string, Bitmap> sprites;

  Rgba ink(char letter) const { return *palette[letter]; }
};

void fillRect(Bitmap& canvas, int x0, int y0, int x1, int y1, Rgba colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (canvas.contains(x, y)) canvas.at(x, y) = colour;
}

uint8_t blend(uint8_t under, int over, int alpha) {
  return static_cast<uint8_t>((under * (255 - alpha) + over * alpha) / 255);
}

// Lays a colour over the canvas with the given opacity (0..255).
void shade(Bitmap& canvas, int x, int y, Rgba colour, int alpha) {
  if (!canvas.contains(x, y)) return;
  Rgba& p = canvas.at(x, y);
  p = Rgba{blend(p.r, colour.r, alpha), blend(p.g, colour.g, alpha), blend(p.b, colour.b, alpha), 255};
}

// A sprite multiplied by a tint, as the game draws its invaders.
void stamp(Bitmap& canvas, const Bitmap& sprite, int left, int top, Rgba tint = {255, 255, 255, 255}) {
  for (int y = 0; y < sprite.height; ++y)
    for (int x = 0; x < sprite.width; ++x) {
      const Rgba s = sprite.at(x, y);
      const Rgba tinted{static_cast<uint8_t>(s.r * tint.r / 255), static_cast<uint8_t>(s.g * tint.g / 255),
                        static_cast<uint8_t>(s.b * tint.b / 255), 255};
      shade(canvas, left + x, top + y, tinted, s.a);
    }
}

// The text's width in art pixels at the given glyph scale, one blank column between.
int textWidth(const std::string& text, int scale) {
  return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

// Writes text with each glyph row coloured by rowInk(row 0..6); with an outline colour,
// every inked block first gets a one-pixel border of it.
template <typename RowInk>
void writeText(Bitmap& canvas, const Art& art, const std::string& text, int left, int top, int scale,
               RowInk rowInk, const Rgba* outline = nullptr) {
  for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
    int x = left;
    for (char c : text) {
      const auto found = art.font.find(c);
      if (found == art.font.end()) throw std::runtime_error(std::string("no glyph for '") + c + "'");
      for (int row = 0; row < kGlyphHeight; ++row)
        for (int column = 0; column < kGlyphWidth; ++column) {
          if (found->second[row][column] != 'X') continue;
          const int x0 = x + column * scale;
          const int y0 = top + row * scale;
          if (pass == 0)
            fillRect(canvas, x0 - 1, y0 - 1, x0 + scale, y0 + scale, *outline);
          else
            fillRect(canvas, x0, y0, x0 + scale - 1, y0 + scale - 1, rowInk(row));
        }
      x += (kGlyphWidth + 1) * scale;
    }
  }
}

void writeCentred(Bitmap& canvas, const Art& art, const std::string& text, int top, int scale, Rgba colour,
                  const Rgba* outline = nullptr) {
  writeText(canvas, art, text, (canvas.width - textWidth(text, scale)) / 2, top, scale,
            [colour](int) { return colour; }, outline);
}

// The same scattered stars in every build: a fixed linear congruential sequence.
void scatterStars(Bitmap& canvas, const Art& art, int count, uint32_t state) {
  const std::array<char, 4> colours{'w', 'g', 'G', 'i'};
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const int x = static_cast<int>((state >> 8) % static_cast<uint32_t>(canvas.width));
    state = state * 1103515245u + 12345u;
    const int y = static_cast<int>((state >> 8) % static_cast<uint32_t>(canvas.height));
    const Rgba colour = art.ink(colours[(state >> 20) % colours.size()]);
    canvas.at(x, y) = colour;
    if (i % 9 == 0) {
      shade(canvas, x - 1, y, colour, 110);
      shade(canvas, x + 1, y, colour, 110);
      shade(canvas, x, y - 1, colour, 110);
      shade(canvas, x, y + 1, colour, 110);
    }
  }
}

// Doubles the art and cuts it to the size the title screen expects.
Bitmap finish(const Bitmap& art, int width, int height) {
  const Bitmap large = enlarge(art, kArtScale);
  Bitmap result(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) result.at(x, y) = large.at(x, y);
  return result;
}

Bitmap blackCanvas(int width, int height) {
  return Bitmap((width + 1) / kArtScale, (height + 1) / kArtScale, Rgba{0, 0, 0, 255});
}

// A 4 by 4 ordered dither, so the moon's shading breaks into pixel-art bands.
constexpr std::array<int, 16> kBayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

Bitmap paintMoon(const Art& art) {
  Bitmap canvas = blackCanvas(251, 246);
  scatterStars(canvas, art, 70, 7);
  const std::array<Rgba, 5> tones{art.ink('K'), art.ink('G'), art.ink('g'), art.ink('w'), art.ink('W')};
  struct Crater {
    float x, y, r;
  };
  const std::array<Crater, 7> craters{{{-18, -14, 8}, {12, -22, 5}, {20, 6, 10}, {-6, 18, 7},
                                       {-26, 12, 4}, {4, -4, 4}, {-10, 34, 3}}};
  constexpr float kCentreX = 62;
  constexpr float kCentreY = 60;
  constexpr float kRadius = 46;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const float dx = x - kCentreX;
      const float dy = y - kCentreY;
      if (dx * dx + dy * dy > kRadius * kRadius) continue;
      // Lit from the upper right: the light falls off toward the lower left.
      float light = 2.6f + 1.9f * (dx - dy) / (kRadius * 1.4142f);
      for (const Crater& c : craters) {
        const float cx = dx - c.x;
        const float cy = dy - c.y;
        const float d2 = cx * cx + cy * cy;
        if (d2 < c.r * c.r) light -= (cx - cy > 0) ? 0.4f : 1.1f;
        else if (d2 < (c.r + 1.2f) * (c.r + 1.2f) && cx - cy > 0) light += 0.7f;
      }
      const float threshold = (kBayer[(y % 4) * 4 + x % 4] + 0.5f) / 16.0f;
      int tone = static_cast<int>(std::floor(light));
      if (light - tone > threshold) ++tone;
      canvas.at(x, y) = tones[std::clamp(tone, 0, 4)];
    }
  // A small swarm drifts down past the moon.
  const Bitmap& swarm = art.sprites.at("invader4");
  const Rgba green = art.ink('e');
  stamp(canvas, swarm, 86, 88, green);
  stamp(canvas, swarm, 102, 98, green);
  stamp(canvas, art.sprites.at("invader4b"), 70, 100, green);
  return finish(canvas, 251, 246);
}

Bitmap paintTitle(const Art& art) {
  Bitmap canvas = blackCanvas(377, 296);
  scatterStars(canvas, art, 40, 11);
  const std::string name = "VEXMARCH";
  const std::array<Rgba, kGlyphHeight> flame{art.ink('W'), art.ink('y'), art.ink('y'), art.ink('o'),
                                             art.ink('o'), art.ink('r'), art.ink('r')};
  const Rgba rim = art.ink('R');
  writeText(canvas, art, name, (canvas.width - textWidth(name, 3)) / 2, 10, 3,
            [&flame](int row) { return flame[row]; }, &rim);
  writeCentred(canvas, art, "DEFEND THE GROUND", 38, 1, art.ink('g'));

  // The four kinds of invader over the base, each shown in one of its states.
  constexpr std::array<int, 4> kColumns{26, 66, 106, 146};
  constexpr int kInvaderTop = 54;
  stamp(canvas, art.sprites.at("invader1"), kColumns[0], kInvaderTop, Rgba{255, 150, 150, 255});
  stamp(canvas, art.sprites.at("invader3"), kColumns[1], kInvaderTop, Rgba{140, 140, 255, 255});
  stamp(canvas, art.sprites.at("invader4"), kColumns[2], kInvaderTop, Rgba{150, 255, 150, 255});
  stamp(canvas, art.sprites.at("invader2"), kColumns[3], kInvaderTop);

  constexpr int kGround = 116;
  constexpr int kBuildingTop = kGround - 16;
  fillRect(canvas, 4, kGround, canvas.width - 5, kGround, art.ink('G'));
  stamp(canvas, art.sprites.at("guntower"), kColumns[0], kBuildingTop);
  stamp(canvas, art.sprites.at("tank"), kColumns[1], kBuildingTop);
  stamp(canvas, art.sprites.at("power"), 86, kBuildingTop);
  stamp(canvas, art.sprites.at("truck"), kColumns[2], kBuildingTop);
  stamp(canvas, art.sprites.at("launcher"), kColumns[3], kBuildingTop);
  stamp(canvas, art.sprites.at("mine"), 168, kBuildingTop);

  // Shots on their way up: a bullet, the tank's beam, an acid drop and a missile.
  fillRect(canvas, kColumns[0] + 7, 78, kColumns[0] + 7, 83, art.ink('W'));
  for (int y = kInvaderTop + 9; y < kBuildingTop + 2; ++y) {
    shade(canvas, kColumns[1] + 7, y, art.ink('c'), 230);
    shade(canvas, kColumns[1] + 8, y, art.ink('c'), 120);
  }
  fillRect(canvas, kColumns[2] + 3, 80, kColumns[2] + 3, 84, art.ink('W'));
  fillRect(canvas, kColumns[2] + 2, 81, kColumns[2] + 2, 85, art.ink('e'));
  fillRect(canvas, kColumns[2] + 4, 81, kColumns[2] + 4, 85, art.ink('e'));
  fillRect(canvas, kColumns[3] + 7, 84, kColumns[3] + 8, 85, art.ink('W'));
  for (int y = 86; y < 92; ++y) shade(canvas, kColumns[3] + 7 + (y % 2), y, art.ink('o'), 160);

  writeCentred(canvas, art, "CLICK TO PLAY", 128, 1, art.ink('y'));
  return finish(canvas, 377, 296);
}

Bitmap paintExit(const Art& art) {
  Bitmap canvas = blackCanvas(162, 165);
  const Rgba rim = art.ink('R');
  writeCentred(canvas, art, "EXIT", 5, 2, art.ink('r'), &rim);

  // An open doorway with light beyond it; the door leaf swings toward us.
  constexpr int kLeft = 14;
  constexpr int kRight = 40;
  constexpr int kTop = 26;
  constexpr int kFloor = 77;
  fillRect(canvas, kLeft - 2, kTop - 2, kRight + 2, kFloor, art.ink('N'));
  fillRect(canvas, kLeft, kTop, kRight, kFloor, art.ink('s'));
  for (int y = kTop; y <= kFloor; ++y)
    for (int x = kLeft; x <= kRight; ++x)
      if ((x + y) % 4 == 0 && y > kTop + 30) canvas.at(x, y) = art.ink('y');
  for (int x = kRight + 3; x <= kRight + 14; ++x) {
    const int slant = (x - kRight - 3) / 2;
    fillRect(canvas, x, kTop - 2 + slant, x, kFloor - slant / 2, art.ink(x == kRight + 14 ? 'N' : 'n'));
  }
  fillRect(canvas, kRight + 11, 52, kRight + 12, 53, art.ink('y'));
  fillRect(canvas, 4, kFloor + 1, canvas.width - 5, kFloor + 1, art.ink('G'));

  // The way out: a green arrow leaving through the door.
  constexpr int kArrowY = 50;
  const Rgba dark = art.ink('E');
  const Rgba green = art.ink('e');
  fillRect(canvas, kLeft + 5, kArrowY - 4, 60, kArrowY + 4, dark);
  fillRect(canvas, kLeft + 6, kArrowY - 3, 60, kArrowY + 3, green);
  for (int i = 0; i <= 12; ++i) {
    fillRect(canvas, 58 + i, kArrowY - 13 + i, 58 + i, kArrowY + 13 - i, dark);
    if (i < 12) fillRect(canvas, 58 + i, kArrowY - 11 + i, 58 + i, kArrowY + 11 - i, green);
  }
  return finish(canvas, 162, 165);
}

Bitmap paintBook(const Art& art) {
  Bitmap canvas = blackCanvas(80, 80);
  // Pages show along the right and bottom edges, the spine runs down the left.
  fillRect(canvas, 8, 6, 35, 37, art.ink('g'));
  fillRect(canvas, 8, 6, 34, 36, art.ink('W'));
  fillRect(canvas, 4, 3, 32, 34, art.ink('B'));
  fillRect(canvas, 7, 4, 31, 33, art.ink('b'));
  fillRect(canvas, 8, 4, 8, 33, art.ink('B'));
  const Rgba rim = art.ink('Y');
  writeText(canvas, art, "?", 12, 9, 3, [&art](int) { return art.ink('y'); }, &rim);
  return finish(canvas, 80, 80);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: titlegen ASSETS OUT\n");
    return 2;
  }
  const std::string assets = argv[1];
  const std::string out = argv[2];
  return reportFailures([&] {
    Art art;
    art.palette = readPalette(assets + "/sprites/palette.txt");
    art.font = readFont(assets + "/title/font.txt");
    for (const char* name : {"invader1", "invader2", "invader3", "invader4", "invader4b", "guntower",
                             "tank", "power", "truck", "launcher", "mine"})
      art.sprites[name] = readGrid(assets + "/sprites/" + name + ".txt", art.palette, 16, 16);
    writePng(out + "/moon.png", paintMoon(art));
    writePng(out + "/title_vexmarch.png", paintTitle(art));
    writePng(out + "/exit.png", paintExit(art));
    writePng(out + "/book.png", paintBook(art));
  });
}

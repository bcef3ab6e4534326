// Shared by the picture generators: the palette and letter-grid sources, an RGBA
// bitmap and the PNG writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sourcetext.h"

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // rows top to bottom

  Bitmap() = default;
  Bitmap(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// One colour per letter; '.' is always fully transparent.
struct Palette {
  std::array<std::optional<Rgba>, 128> colours;
  const std::optional<Rgba>& operator[](char letter) const;
};

// Lines "<letter> <RRGGBB or RRGGBBAA> <name>"; blank lines and '#' comments skipped.
Palette readPalette(const std::string& path);

// A grid of exactly width by height palette letters; blank lines and '#' comments may
// come anywhere.
Bitmap readGrid(const std::string& path, const Palette& palette, int width, int height);

// Each source pixel becomes a scale by scale block.
Bitmap enlarge(const Bitmap& source, int scale);

// The pixel font of the title pictures and of the words the game writes over the field:
// blocks of "glyph <character>" (or "glyph space") followed by seven rows of five 'X'
// (ink) or '.' (blank).
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
using Glyph = std::array<std::string, kGlyphHeight>;
using Font = std::map<char, Glyph>;
Font readFont(const std::string& path);

// Writes 8-bit RGBA; a failure throws std::runtime_error naming the file.
void writePng(const std::string& path, const Bitmap& bitmap);

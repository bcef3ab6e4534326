// Turns one letter grid into a PNG.
//   spritegen PALETTE SIDE SCALE GRID OUT
// The grid must be SIDE by SIDE letters of the palette; each becomes SCALE by SCALE
// pixels of the picture.
#include <charconv>
#include <cstdio>
#include <string>

#include "pixelart.h"

namespace {

int parseCount(const char* text) {
  int value = 0;
  const std::string s(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || value < 1 || value > 256)
    throw std::runtime_error("bad size '" + s + "'");
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: spritegen PALETTE SIDE SCALE GRID OUT\n");
    return 2;
  }
  return reportFailures([&] {
    const Palette palette = readPalette(argv[1]);
    const int side = parseCount(argv[2]);
    const int scale = parseCount(argv[3]);
    writePng(argv[5], enlarge(readGrid(argv[4], palette, side, side), scale));
  });
}

// Turns the pixel font into the sheet the game writes its words with.
//   fontgen FONT OUT
// The sheet holds the printable ASCII characters from space to '~' in rows of 16, each
// in a cell of exactly one glyph (5 by 7), white ink on a clear ground; a character the
// font leaves out stays clear. The game tints the ink and spaces the glyphs itself.
#include <cstdio>

#include "pixelart.h"

namespace {

constexpr int kFirst = ' ';
constexpr int kLast = '~';
constexpr int kColumns = 16;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT OUT\n");
    return 2;
  }
  return reportFailures([&] {
    const Font font = readFont(argv[1]);
    constexpr int kRows = (kLast - kFirst + kColumns) / kColumns;
    Bitmap sheet(kColumns * kGlyphWidth, kRows * kGlyphHeight);
    for (const auto& [character, glyph] : font) {
      const int index = static_cast<unsigned char>(character) - kFirst;
      if (index < 0 || index > kLast - kFirst)
        throw std::runtime_error(std::string(argv[1]) + ": glyph '" + character + "' is not printable ASCII");
      const int left = index % kColumns * kGlyphWidth;
      const int top = index / kColumns * kGlyphHeight;
      for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
          if (glyph[y][x] == 'X') sheet.at(left + x, top + y) = {255, 255, 255, 255};
    }
    writePng(argv[2], sheet);
  });
}

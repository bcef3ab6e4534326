/*
 * Reads letter-based text sources into colours, pixels and glyphs, and writes finished pixels out
 * as PNG. The palette has to be read first, because the grid reader looks up each letter in it and
 * copies the colour into a bitmap. That bitmap can then be enlarged or handed to the PNG writer,
 * while the font reader stands apart and needs no palette. The readers are strict: an unknown
 * letter, a wrong row length or a missing row ends the reading through failAt with the path and
 * line number.
 */
#include "pixelart.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// The cast keeps a byte of 128 or more from becoming a negative index where char is signed; such a
// byte gets the empty colour instead. That one is static because a reference to it is returned.
const std::optional<Rgba>& Palette::operator[](char letter) const {
  static const std::optional<Rgba> kNone;
  const auto index = static_cast<unsigned char>(letter);
  return index < colours.size() ? colours[index] : kNone;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits leave the preset alpha of 255, eight replace it: "FF800040" gives 255, 128, 0, 64.
// The length check also keeps text[i + 1] within the string.
std::optional<Rgba> parseHexColour(const std::string& text) {
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::array<uint8_t, 4> channels{0, 0, 0, 255};
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i / 2] = static_cast<uint8_t>(high * 16 + low);
  }
  return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

Palette readPalette(const std::string& path) {
  Palette palette;
  // Filled before any line is read, so that every palette can draw clear pixels; the loop below
  // refuses a line that would redefine it.
  palette.colours['.'] = Rgba{};
  const std::vector<std::string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (isBlankOrComment(line)) continue;
    const char letter = line[0];
    if (letter == '.' || letter == '#' || static_cast<unsigned char>(letter) >= 128 ||
        letter <= ' ')
      failAt(path, number, std::string("letter '") + letter + "' cannot name a colour");
    if (line.size() < 2 || line[1] != ' ') failAt(path, number, "expected a blank after the letter");
    // For "k  1A2B3C dark", start is 3 and end is 9, which cuts out "1A2B3C"; the name after it is
    // ignored. With no colour at all, hex stays empty and is refused as a bad colour.
    const size_t start = line.find_first_not_of(' ', 1);
    const size_t end = line.find(' ', start);
    const std::string hex =
        start == std::string::npos ? "" : line.substr(start, end == std::string::npos ? end : end - start);
    const std::optional<Rgba> colour = parseHexColour(hex);
    if (!colour) failAt(path, number, "bad colour '" + hex + "', expected RRGGBB or RRGGBBAA");
    if (palette.colours[static_cast<unsigned char>(letter)])
      failAt(path, number, std::string("letter '") + letter + "' is given twice");
    palette.colours[static_cast<unsigned char>(letter)] = colour;
  }
  return palette;
}

Bitmap readGrid(const std::string& path, const Palette& palette, int width, int height) {
  Bitmap bitmap(width, height);
  const std::vector<std::string> lines = readLines(path);
  int row = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (isBlankOrComment(line)) continue;
    // Must come before the pixels are stored, since at() does not check its range.
    if (row == height) failAt(path, number, "more than " + std::to_string(height) + " rows");
    if (static_cast<int>(line.size()) != width)
      failAt(path, number, "row has " + std::to_string(line.size()) + " pixels, expected " +
                               std::to_string(width));
    for (int x = 0; x < width; ++x) {
      const std::optional<Rgba>& colour = palette[line[x]];
      if (!colour)
        failAt(path, number, std::string("unknown palette letter '") + line[x] + "' in column " +
                                 std::to_string(x + 1));
      bitmap.at(x, row) = *colour;
    }
    ++row;
  }
  if (row != height)
    failAt(path, static_cast<int>(lines.size()),
           "grid has " + std::to_string(row) + " rows, expected " + std::to_string(height));
  return bitmap;
}

Bitmap enlarge(const Bitmap& source, int scale) {
  Bitmap result(source.width * scale, source.height * scale);
  // Integer division repeats each source pixel: at scale 3, columns 0 to 2 read source column 0
  // and columns 3 to 5 read column 1.
  for (int y = 0; y < result.height; ++y)
    for (int x = 0; x < result.width; ++x) result.at(x, y) = source.at(x / scale, y / scale);
  return result;
}

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// Runs libpng under its error jump; only plain pointers live in this frame.
bool encode(FILE* file, const Bitmap& bitmap, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 at first; a later libpng error jumps back here with another value, so this
  // branch frees the structs for every failure after png was created.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, bitmap.width, bitmap.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const std::string& path, const Bitmap& bitmap) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(path + ": cannot write the file");
  // The rows point straight into the bitmap, which works because Rgba is four bytes in the order
  // PNG expects. The vector lives in this frame, not in encode, so that libpng's jump skips no
  // destructor.
  std::vector<png_bytep> rows(bitmap.height);
  for (int y = 0; y < bitmap.height; ++y)
    rows[y] = const_cast<png_bytep>(reinterpret_cast<const uint8_t*>(&bitmap.at(0, y)));
  if (!encode(file.get(), bitmap, rows)) throw std::runtime_error(path + ": PNG encoding failed");
}

Font readFont(const std::string& path) {
  Font font;
  const std::vector<std::string> lines = readLines(path);
  Glyph* glyph = nullptr;
  // A full count means that no glyph is open, which lets the first header pass the check for an
  // unfinished glyph.
  int row = kGlyphHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (isBlankOrComment(line)) continue;
    if (line.rfind("glyph ", 0) == 0) {
      if (row != kGlyphHeight) failAt(path, number, "glyph has " + std::to_string(row) + " rows, expected 7");
      const std::string name = line.substr(6);
      const char character = name == "space" ? ' ' : name.size() == 1 ? name[0] : '\0';
      if (character == '\0') failAt(path, number, "a glyph names one character or 'space'");
      if (font.count(character)) failAt(path, number, "glyph '" + name + "' is given twice");
      // The pointer stays valid while more glyphs are added, as a std::map does not move its
      // elements.
      glyph = &font[character];
      row = 0;
      continue;
    }
    if (!glyph || row == kGlyphHeight) failAt(path, number, "row outside a glyph");
    if (line.size() != kGlyphWidth)
      failAt(path, number, "row has " + std::to_string(line.size()) + " pixels, expected 5");
    if (line.find_first_not_of("X.") != std::string::npos)
      failAt(path, number, "a glyph row holds only 'X' and '.'");
    (*glyph)[row++] = line;
  }
  // No header follows the last glyph, so its row count is checked here.
  if (row != kGlyphHeight)
    failAt(path, static_cast<int>(lines.size()), "glyph has " + std::to_string(row) + " rows, expected 7");
  return font;
}

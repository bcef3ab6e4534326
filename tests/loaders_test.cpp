/*
 * Checks that the picture and sound loaders turn good files into the right pixels and sample
 * positions and refuse damaged ones with a message and emptied output. Test files are built in
 * memory: encodePng and makeWav produce valid ones, and patchChunk, withChunkAfterHeader, withTag
 * and claimed sizes then spoil one detail at a time. Most cases go straight to decodePng and
 * parseWav, while the last tests write temporary files for decodePngFile and readWavFile and
 * compare what reaches standard error. Memory use is measured in a forked child, because a
 * process's peak never falls again.
 */
#include "decoders/loaders.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A picture to encode: raw rows as libpng takes them for the colour type and depth.
struct PngRecipe {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_RGBA;
  int bitDepth = 8;
  bool interlaced = false;
  // Holds the rows one after another with equal lengths and no gaps, since the row length is
  // worked out as the size divided by the height. Pixels of less than 8 bits are packed from the
  // high bits down.
  Bytes rows{};
  std::vector<png_color> palette{};
  Bytes transparency{};               // palette alphas
  // Optional instead of 0 for none, because 0, black, is itself a usable key.
  std::optional<uint16_t> keyGrey{};  // the grey value that is transparent
};

// Write callback for libpng. The pointer fetched here is the vector that encodePng registers with
// png_set_write_fn, and libpng calls this many times for one file, so it must append and not
// replace.
void appendToBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Returns the finished file, or an empty vector plus a recorded test failure when libpng rejects
// the recipe. The height must not be 0, because the row length is a division by it: smallRgba has
// 24 bytes in 2 rows, so 12 each.
Bytes encodePng(const PngRecipe& recipe) {
  Bytes out;
  const size_t stride = recipe.rows.size() / recipe.height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < recipe.height; ++y)
    rows.push_back(const_cast<png_bytep>(recipe.rows.data() + stride * y));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this line. The vectors are created and filled with
  // row pointers before it, and png and info aren't reassigned after it, so they are still valid
  // on the error path.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not encode the test picture";
    return {};
  }
  png_set_write_fn(png, &out, appendToBytes, nullptr);
  png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colourType,
               recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the header chunks.
  // An empty vector means that no such chunk is set.
  if (!recipe.palette.empty())
    png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
  if (!recipe.transparency.empty())
    png_set_tRNS(png, info, recipe.transparency.data(), static_cast<int>(recipe.transparency.size()),
                 nullptr);
  // The same tRNS chunk has two forms: a list of alphas for palette pictures, set above, or a
  // single key colour, set here for grey ones. A recipe should use one of them.
  png_color_16 key{};
  key.gray = recipe.keyGrey.value_or(0);
  if (recipe.keyGrey) png_set_tRNS(png, info, nullptr, 0, &key);
  png_write_info(png, info);
  // Writes the whole picture and, for an interlaced one, makes the seven passes itself, so the
  // rows are handed over in plain order in both cases.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The first byte is widened before the shift: as an int, a value of 128 or more moved up by 24
// bits would not fit.
uint32_t readBigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Writes the highest byte first, as PNG stores its numbers: 641 becomes 0, 0, 2, 129.
void writeBigEndian(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Overwrites bytes of the first chunk of that type and gives it a correct CRC again, so
// only the decoder's own checks can catch the change.
void patchChunk(Bytes& file, const char* type, size_t at, const Bytes& bytes) {
  // Starts after the 8-byte signature and steps from chunk to chunk. Each has 12 bytes besides its
  // data: length, type and checksum, 4 each. The loop condition keeps these reads inside the file.
  for (size_t chunk = 8; chunk + 12 <= file.size();) {
    const uint32_t length = readBigEndian(&file[chunk]);
    if (std::memcmp(&file[chunk + 4], type, 4) == 0) {
      // Keeps the patch inside the chunk's data, so it can't spill into the checksum or the next
      // chunk. A failed assertion leaves only this function, and the calling test carries on.
      ASSERT_LE(at + bytes.size(), length);
      std::copy(bytes.begin(), bytes.end(), file.begin() + chunk + 8 + at);
      // A PNG checksum covers the type and the data but not the length field, hence the start at
      // chunk + 4 and the 4 extra bytes.
      const uint32_t crc = crc32(0, &file[chunk + 4], length + 4);
      writeBigEndian(&file[chunk + 8 + length], crc);
      return;
    }
    chunk += 12 + length;
  }
  FAIL() << "no " << type << " chunk";
}

Bytes bigEndianBytes(uint32_t value) {
  Bytes bytes(4);
  writeBigEndian(bytes.data(), value);
  return bytes;
}

// A 3 by 2 picture with different alphas, the file every failure case starts from.
PngRecipe smallRgba() {
  return {.width = 3, .height = 2, .rows = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                            10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120}};
}

// Expects a decoded image that contains the point, since nothing is checked here. For pixel (2, 1)
// of a picture 3 wide the offset is (1 * 3 + 2) * 4 = 20.
std::array<uint8_t, 4> pixelAt(const Image& image, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// A two-pixel picture in one PNG format, with the RGBA values that both pixels must have after
// decoding.
struct ColourCase {
  const char* name;
  PngRecipe recipe;
  std::array<uint8_t, 4> first;
  std::array<uint8_t, 4> second;
};

// Lets GoogleTest show a failing case by its name instead of dumping its bytes. It is found
// through the type's namespace, so it has to stay in the same one as the struct.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class PngColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(PngColourTest, DecodesToEightBitRgba) {
  const ColourCase& c = GetParam();
  const Bytes file = encodePng(c.recipe);
  Image image;
  std::string error;
  ASSERT_TRUE(decodePng(file.data(), file.size(), image, error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  // Asserted, not just expected, because pixelAt would otherwise read beyond a buffer that is too
  // short.
  ASSERT_EQ(image.rgba.size(), 8u);
  EXPECT_EQ(pixelAt(image, 0, 0), c.first);
  EXPECT_EQ(pixelAt(image, 1, 0), c.second);
}

PngRecipe twoPixels(int colourType, int bitDepth, Bytes rows) {
  return {.width = 2, .height = 1, .colourType = colourType, .bitDepth = bitDepth, .rows = rows};
}

// Entry 0 is red and entry 1 blue. The alpha list may be shorter than the palette, and entries
// beyond its end are opaque: {0} makes red transparent and leaves blue at 255.
PngRecipe withPalette(PngRecipe recipe, Bytes transparency) {
  recipe.palette = {{255, 0, 0}, {0, 0, 255}};
  recipe.transparency = transparency;
  return recipe;
}

// Pixels of exactly this grey become transparent but keep their colour, so with key 77 the
// neighbour 78 stays opaque.
PngRecipe withKeyGrey(PngRecipe recipe, uint16_t grey) {
  recipe.keyGrey = grey;
  return recipe;
}

// Covers each colour type and some packed depths. In grey1 the top two bits are 0 and 1, and the 1
// must be stretched to 255. In palette2 the top two pairs, 00 and 01, pick entries 0 and 1. The
// names become part of the test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Loaders, PngColourTest,
    testing::Values(
        ColourCase{.name = "rgba8",
                   .recipe = twoPixels(PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 50, 60, 70, 80}),
                   .first = {1, 2, 3, 4},
                   .second = {50, 60, 70, 80}},
        ColourCase{.name = "rgb8",
                   .recipe = twoPixels(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 100, 50}),
                   .first = {1, 2, 3, 255},
                   .second = {200, 100, 50, 255}},
        ColourCase{.name = "grey8",
                   .recipe = twoPixels(PNG_COLOR_TYPE_GRAY, 8, {0, 77}),
                   .first = {0, 0, 0, 255},
                   .second = {77, 77, 77, 255}},
        ColourCase{.name = "greyAlpha8",
                   .recipe = twoPixels(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {5, 6, 9, 128}),
                   .first = {5, 5, 5, 6},
                   .second = {9, 9, 9, 128}},
        ColourCase{.name = "greyKeyed",
                   .recipe = withKeyGrey(twoPixels(PNG_COLOR_TYPE_GRAY, 8, {77, 78}), 77),
                   .first = {77, 77, 77, 0},
                   .second = {78, 78, 78, 255}},
        ColourCase{.name = "grey1",
                   .recipe = twoPixels(PNG_COLOR_TYPE_GRAY, 1, {0b0100'0000}),
                   .first = {0, 0, 0, 255},
                   .second = {255, 255, 255, 255}},
        ColourCase{.name = "palette8",
                   .recipe = withPalette(twoPixels(PNG_COLOR_TYPE_PALETTE, 8, {0, 1}), {0}),
                   .first = {255, 0, 0, 0},
                   .second = {0, 0, 255, 255}},
        ColourCase{.name = "palette2",
                   .recipe = withPalette(twoPixels(PNG_COLOR_TYPE_PALETTE, 2, {0b0001'0000}), {}),
                   .first = {255, 0, 0, 255},
                   .second = {0, 0, 255, 255}},
        // Sixteen-bit channels keep their high byte.
        ColourCase{.name = "rgba16",
                   .recipe = twoPixels(PNG_COLOR_TYPE_RGBA, 16,
                                     {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,  //
                                      0xff, 0xff, 0, 0, 0x80, 0x01, 0x7f, 0xff}),
                   .first = {0x12, 0x56, 0x9a, 0xde},
                   .second = {0xff, 0, 0x80, 0x7f}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(Loaders, InterlacedPictureDecodesAsThePlainOne) {
  // Nine pixels are one more than the 8 by 8 block of the Adam7 pattern, so incomplete blocks at
  // the right and bottom edges are covered too.
  PngRecipe plain{.width = 9, .height = 9, .colourType = PNG_COLOR_TYPE_RGB};
  // Stepping by 7 gives neighbouring pixels different values, so a pixel put in the wrong place by
  // a pass changes the result.
  for (int i = 0; i < 9 * 9 * 3; ++i) plain.rows.push_back(static_cast<uint8_t>(i * 7));
  PngRecipe interlaced = plain;
  interlaced.interlaced = true;
  const Bytes plainFile = encodePng(plain);
  const Bytes interlacedFile = encodePng(interlaced);
  Image fromPlain;
  Image fromInterlaced;
  std::string error;
  ASSERT_TRUE(decodePng(plainFile.data(), plainFile.size(), fromPlain, error)) << error;
  ASSERT_TRUE(decodePng(interlacedFile.data(), interlacedFile.size(), fromInterlaced, error))
      << error;
  EXPECT_EQ(fromInterlaced.rgba, fromPlain.rgba);
  // Guards against both files being decoded wrongly in the same way. The last pixel starts at byte
  // (8 * 9 + 8) * 3 = 240 of the source, and 240 * 7 = 1680 is 144 once cut to a byte.
  EXPECT_EQ(pixelAt(fromPlain, 8, 8),
            (std::array<uint8_t, 4>{static_cast<uint8_t>(240 * 7), static_cast<uint8_t>(241 * 7),
                                    static_cast<uint8_t>(242 * 7), 255}));
}

// Fills the image with old values first, which proves that a refusal clears the output instead of
// leaving it untouched. An empty reason accepts any message, as long as there is one.
void expectPngRefused(const Bytes& file, const std::string& reason = "") {
  Image image;
  image.width = 7;
  image.rgba.assign(4, 1);
  std::string error;
  EXPECT_FALSE(decodePng(file.data(), file.size(), image, error));
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.rgba.empty());
  EXPECT_FALSE(error.empty());
  if (!reason.empty()) {
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(Loaders, EveryTruncationOfAPngIsRefused) {
  const Bytes file = encodePng(smallRgba());
  // Runs from the empty file to one byte short of the whole, so a cut inside the closing IEND
  // chunk must be refused as well, even though all the pixels are there by then.
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    expectPngRefused(Bytes(file.begin(), file.begin() + length));
  }
}

// One change to the valid small picture. The position counts from the start of the chunk's data,
// not of the file: in IHDR the width is at 0, the height at 4, the bit depth at 8 and the colour
// type at 9.
struct PngDamage {
  const char* name;
  const char* chunk;
  size_t at;
  Bytes bytes;
  const char* reason;
};

void PrintTo(const PngDamage& c, std::ostream* os) { *os << c.name; }

class PngDamageTest : public testing::TestWithParam<PngDamage> {};

TEST_P(PngDamageTest, IsRefused) {
  const PngDamage& damage = GetParam();
  // Each case encodes its own copy, so damage never adds up between cases.
  Bytes file = encodePng(smallRgba());
  patchChunk(file, damage.chunk, damage.at, damage.bytes);
  expectPngRefused(file, damage.reason);
}

// A huge size must be refused from the header alone: allocating for it would take
// gigabytes and fail the test.
INSTANTIATE_TEST_SUITE_P(
    Loaders, PngDamageTest,
    testing::Values(
        PngDamage{.name = "hugeWidth",
                  .chunk = "IHDR",
                  .at = 0,
                  .bytes = bigEndianBytes(60000),
                  .reason = "larger"},
        PngDamage{.name = "hugeHeight",
                  .chunk = "IHDR",
                  .at = 4,
                  .bytes = bigEndianBytes(60000),
                  .reason = "larger"},
        PngDamage{.name = "justTooWide",
                  .chunk = "IHDR",
                  .at = 0,
                  .bytes = bigEndianBytes(641),
                  .reason = "larger"},
        PngDamage{.name = "justTooHigh",
                  .chunk = "IHDR",
                  .at = 4,
                  .bytes = bigEndianBytes(481),
                  .reason = "larger"},
        PngDamage{.name = "zeroWidth",
                  .chunk = "IHDR",
                  .at = 0,
                  .bytes = bigEndianBytes(0),
                  .reason = ""},
        PngDamage{.name = "badBitDepth", .chunk = "IHDR", .at = 8, .bytes = {3}, .reason = ""},
        PngDamage{.name = "badColourType", .chunk = "IHDR", .at = 9, .bytes = {5}, .reason = ""},
        PngDamage{.name = "brokenCompressedData",
                  .chunk = "IDAT",
                  .at = 0,
                  .bytes = {0xff, 0xff},
                  .reason = ""}),
    [](const testing::TestParamInfo<PngDamage>& info) { return info.param.name; });

TEST(Loaders, PngWithWrongChecksumOrSignatureIsRefused) {
  const Bytes good = encodePng(smallRgba());
  Bytes badCrc = good;
  // Signature 8, length 4, type 4 and header data 13 make 29, the first checksum byte. Here the
  // checksum stays wrong on purpose, unlike after patchChunk.
  badCrc[29] ^= 1;  // the IHDR checksum
  expectPngRefused(badCrc);
  Bytes badSignature = good;
  badSignature[1] = 'Q';
  expectPngRefused(badSignature, "not a PNG file");
  // An empty vector may hand over a null pointer together with length 0, which has to end in the
  // ordinary message.
  expectPngRefused(Bytes{}, "not a PNG file");
}

// The accepting side of the size limit: 640 by 480 is still allowed, while the damage cases show
// that 641 or 481 is not. Reading the last pixel confirms that the far corner was filled.
TEST(Loaders, PictureOfTheLargestAllowedSizeDecodes) {
  PngRecipe recipe{.width = 640, .height = 480, .colourType = PNG_COLOR_TYPE_GRAY};
  recipe.rows.assign(640 * 480, 9);
  const Bytes file = encodePng(recipe);
  Image image;
  std::string error;
  ASSERT_TRUE(decodePng(file.data(), file.size(), image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(pixelAt(image, 639, 479), (std::array<uint8_t, 4>{9, 9, 9, 255}));
}

// The file with one more chunk right after the header. With a claimed length, the chunk
// claims that much and the file ends a few bytes into it.
Bytes withChunkAfterHeader(const Bytes& file, const char* type, const Bytes& body,
                           std::optional<uint32_t> claimedLength = {}) {
  // The new chunk goes in at offset 33, since IHDR must stay the first chunk of a PNG.
  constexpr size_t kAfterHeader = 8 + 12 + 13;  // signature, IHDR
  Bytes out(file.begin(), file.begin() + kAfterHeader);
  const size_t start = out.size();
  const Bytes length = bigEndianBytes(claimedLength.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  // Stops right after the body, with no checksum and none of the original chunks, so the claimed
  // length points far beyond the end of the file.
  if (claimedLength) return out;
  // Computed from the type onwards, 4 bytes after the chunk's start, because the length field
  // isn't part of the checksum.
  const Bytes crc = bigEndianBytes(static_cast<uint32_t>(crc32(0, &out[start + 4], body.size() + 4)));
  out.insert(out.end(), crc.begin(), crc.end());
  out.insert(out.end(), file.begin() + kAfterHeader, file.end());
  return out;
}

// Linux reports this value in kilobytes. It is a high-water mark that doesn't drop when memory is
// freed, so only a difference between two readings is of use.
long peakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The largest value an exit status can carry. Growth is capped at 254 to keep the two meanings
// apart.
constexpr int kDecodedExit = 255;

// Decodes in a child process, whose peak memory starts at this process's present size
// whatever this one's peak was, and returns how many megabytes the peak grew by (at most
// 254), or kDecodedExit if the picture decoded.
int peakGrowthOfRefusalMb(const Bytes& file) {
  const pid_t child = fork();
  if (child == 0) {
    const long before = peakMemoryKb();
    Image image;
    std::string error;
    // Leaves with _exit so that the child doesn't run the parent's exit handlers or write out a
    // second copy of its buffered output.
    if (decodePng(file.data(), file.size(), image, error)) _exit(kDecodedExit);
    // Shifting by 10 turns kilobytes into megabytes, rounded down.
    _exit(static_cast<int>(std::min((peakMemoryKb() - before) >> 10, 254L)));
  }
  int status = 0;
  // Gives -1 when the fork or the wait fails, and also when a signal ended the child, so a crash
  // in the decoder isn't mistaken for a small growth.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class PngLyingChunkTest : public testing::TestWithParam<const char*> {};

// The chunks libpng would read whole before looking inside: one that claims 512 MB in a
// file of a hundred bytes must be refused without the decoder ever holding that much.
TEST_P(PngLyingChunkTest, IsRefusedWithoutAllocatingWhatItClaims) {
  constexpr uint32_t kClaimed = 512u << 20;
  // Leaves room for the decoder's ordinary work, yet stays well below both the claimed 512 MB and
  // the cap of 254 that the child can report.
  constexpr int kAllowedGrowthMb = 64;
  const Bytes file =
      withChunkAfterHeader(encodePng(smallRgba()), GetParam(), Bytes(16, 'a'), kClaimed);
  const int growth = peakGrowthOfRefusalMb(file);
  // The two special results are ruled out before the number is read as megabytes: -1 would pass
  // the limit unnoticed, and 255 would look like a huge growth.
  ASSERT_GE(growth, 0) << "the decoding child failed";
  ASSERT_NE(growth, kDecodedExit) << "the picture decoded";
  EXPECT_LT(growth, kAllowedGrowthMb);
}

INSTANTIATE_TEST_SUITE_P(Loaders, PngLyingChunkTest,
                         testing::Values("tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL"));

TEST(Loaders, PictureWithTextAndColourSpaceChunksDecodesAsThePlainOne) {
  const Bytes plain = encodePng(smallRgba());
  const Bytes text{'T', 'i', 't', 'l', 'e', 0, 'i', 'n', 'v', 'a', 'd', 'e', 'r'};
  // Each call inserts directly behind the header, so the chunk added last comes first: gAMA, then
  // tEXt, then the picture data. Neither may alter the pixels, which means the gamma value isn't
  // applied to them.
  const Bytes dressed = withChunkAfterHeader(
      withChunkAfterHeader(plain, "tEXt", text), "gAMA", bigEndianBytes(45455));
  Image fromPlain;
  Image fromDressed;
  std::string error;
  ASSERT_TRUE(decodePng(plain.data(), plain.size(), fromPlain, error)) << error;
  ASSERT_TRUE(decodePng(dressed.data(), dressed.size(), fromDressed, error)) << error;
  EXPECT_EQ(fromDressed.width, 3);
  EXPECT_EQ(fromDressed.rgba, fromPlain.rgba);
}

// Chunks of a WAV file, each with the size it claims (its real size unless told).
struct WavChunk {
  // Must be exactly four characters, because makeWav writes it without padding or cutting it.
  std::string tag;
  Bytes body{};
  // Changes only the number written in the chunk header. The body and its pad byte still follow
  // the real size.
  std::optional<uint32_t> claimedSize{};
};

// Writes the lowest byte first, as WAV files do, and drops whatever doesn't fit in the given
// number of bytes: 22050 in two bytes is 0x22, 0x56.
void appendLittleEndian(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes fmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
              std::optional<uint16_t> claimedBlockAlign = {}) {
  Bytes body;
  // The block size is one sample for every channel, so 2 channels of 16 bits give 4 bytes. A false
  // claim also goes into the byte rate below, which is the sample rate times this value.
  const uint16_t blockAlign =
      claimedBlockAlign.value_or(static_cast<uint16_t>(channels * bits / 8));
  appendLittleEndian(body, format, 2);
  appendLittleEndian(body, channels, 2);
  appendLittleEndian(body, rate, 4);
  appendLittleEndian(body, rate * blockAlign, 4);
  appendLittleEndian(body, blockAlign, 2);
  appendLittleEndian(body, bits, 2);
  return body;
}

// The defaults describe valid 16-bit mono PCM, so a refusal case only has to spell out the
// arguments up to the one it spoils.
WavChunk fmtChunk(uint16_t format = 1, uint16_t channels = 1, uint32_t rate = 22050,
                  uint16_t bits = 16) {
  return {"fmt ", fmtBody(format, channels, rate, bits)};
}

// The bytes count up from 1, so a test can tell from the first value whether the reported offset
// really lands on the samples.
WavChunk dataChunk(size_t bytes = 6, std::optional<uint32_t> claimed = {}) {
  Bytes body(bytes);
  for (size_t i = 0; i < bytes; ++i) body[i] = static_cast<uint8_t>(i + 1);
  return {"data", body, claimed};
}

// Odd chunks get their pad byte; the RIFF size counts everything unless told otherwise.
Bytes makeWav(const std::vector<WavChunk>& chunks, std::optional<uint32_t> riffSize = {}) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (const WavChunk& chunk : chunks) {
    body.insert(body.end(), chunk.tag.begin(), chunk.tag.end());
    // The size field leaves out the pad byte, which a reader has to skip by itself when the size
    // is odd.
    appendLittleEndian(body, chunk.claimedSize.value_or(chunk.body.size()), 4);
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2 == 1) body.push_back(0);
  }
  Bytes file{'R', 'I', 'F', 'F'};
  // The RIFF size starts counting at the WAVE tag, so it is 8 less than the file's length: 42 for
  // the 50 bytes of kGoodWav.
  appendLittleEndian(file, riffSize.value_or(static_cast<uint32_t>(body.size())), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(Loaders, WavFindsTheFormatAndTheSamples) {
  // An odd-sized chunk with its pad byte before the samples, and bytes after the RIFF end.
  Bytes file = makeWav({fmtChunk(1, 2, 44100, 16), {"LIST", {1, 2, 3}}, dataChunk(8)});
  file.insert(file.end(), {9, 9, 9});
  Wave wave;
  std::string error;
  ASSERT_TRUE(parseWav(file.data(), file.size(), wave, error)) << error;
  EXPECT_EQ(wave.channels, 2);
  EXPECT_EQ(wave.sampleRate, 44100u);
  EXPECT_EQ(wave.bitsPerSample, 16);
  // RIFF header 12, fmt chunk 8 + 16 = 24, LIST chunk 8 + 3 and its pad byte = 12, then the 8-byte
  // header of the data chunk: the samples start at 56.
  EXPECT_EQ(wave.dataOffset, 12u + 24 + 12 + 8);
  EXPECT_EQ(wave.dataSize, 8u);
  EXPECT_EQ(file[wave.dataOffset], 1);
}

TEST(Loaders, WavWhoseLastOddChunkLacksItsPadIsRead) {
  Bytes file = makeWav({fmtChunk(1, 1, 8000, 8), dataChunk(5)});
  file.pop_back();
  // Makes the RIFF size match the shortened file, so the missing pad byte is the only oddity left.
  // One byte is enough: 49 - 8 = 41, and the higher bytes are already 0.
  file[4] = static_cast<uint8_t>(file.size() - 8);
  Wave wave;
  std::string error;
  ASSERT_TRUE(parseWav(file.data(), file.size(), wave, error)) << error;
  EXPECT_EQ(wave.bitsPerSample, 8);
  EXPECT_EQ(wave.dataSize, 5u);
}

struct WavCase {
  const char* name;
  Bytes file;
  const char* reason;
};

void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavRefusedTest : public testing::TestWithParam<WavCase> {};

TEST_P(WavRefusedTest, IsRefused) {
  const WavCase& c = GetParam();
  Wave wave;
  // An old value that a refusal must reset, as the check for 0 below requires.
  wave.channels = 9;
  std::string error;
  EXPECT_FALSE(parseWav(c.file.data(), c.file.size(), wave, error));
  EXPECT_EQ(wave.channels, 0);
  EXPECT_EQ(wave.dataSize, 0u);
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Takes the file by value, so the shared kGoodWav stays intact. Offset 0 holds the RIFF tag and
// offset 8 the WAVE tag.
Bytes withTag(Bytes file, size_t at, const char* tag) {
  std::memcpy(&file[at], tag, 4);
  return file;
}

const Bytes kGoodWav = makeWav({fmtChunk(), dataChunk()});

// Each case breaks one rule and names the part of the message that proves this rule caught it. The
// claim 0xfffffff0 would wrap round if added to an offset in 32 bits and then look small, while
// the claim of 7 for 6 bytes is wrong by the least possible amount. Without a fmt chunk the data
// chunk is still met first, so noFmt and dataBeforeFmt share a message.
INSTANTIATE_TEST_SUITE_P(
    Loaders, WavRefusedTest,
    testing::Values(
        WavCase{.name = "empty", .file = {}, .reason = "not a RIFF/WAVE file"},
        WavCase{.name = "notRiff",
                .file = withTag(kGoodWav, 0, "RIFX"),
                .reason = "not a RIFF/WAVE file"},
        WavCase{.name = "notWave",
                .file = withTag(kGoodWav, 8, "AVI "),
                .reason = "not a RIFF/WAVE file"},
        WavCase{.name = "riffLongerThanFile",
                .file = makeWav({fmtChunk(), dataChunk()}, 1000),
                .reason = "RIFF size"},
        WavCase{.name = "riffTooShort",
                .file = makeWav({fmtChunk(), dataChunk()}, 2),
                .reason = "RIFF size"},
        WavCase{.name = "hugeDataClaim",
                .file = makeWav({fmtChunk(), dataChunk(6, 0xfffffff0u)}),
                .reason = "larger"},
        WavCase{.name = "dataOneByteTooLong",
                .file = makeWav({fmtChunk(), dataChunk(6, 7)}),
                .reason = "larger"},
        WavCase{.name = "hugeOtherChunk",
                .file = makeWav({fmtChunk(), {"LIST", {}, 0x7fffffffu}, dataChunk()}),
                .reason = "larger"},
        WavCase{.name = "shortFmt",
                .file = makeWav({{"fmt ", Bytes(14)}, dataChunk()}),
                .reason = "fmt chunk too short"},
        WavCase{.name = "floatSamples",
                .file = makeWav({fmtChunk(3, 1, 22050, 32), dataChunk()}),
                .reason = "not PCM"},
        WavCase{.name = "threeChannels",
                .file = makeWav({fmtChunk(1, 3), dataChunk()}),
                .reason = "channels"},
        WavCase{.name = "noChannels",
                .file = makeWav({fmtChunk(1, 0), dataChunk()}),
                .reason = "channels"},
        WavCase{.name = "24bit",
                .file = makeWav({fmtChunk(1, 1, 22050, 24), dataChunk()}),
                .reason = "bits"},
        WavCase{.name = "zeroRate",
                .file = makeWav({fmtChunk(1, 1, 0), dataChunk()}),
                .reason = "sample rate"},
        WavCase{.name = "blockAlignZero",
                .file = makeWav({{"fmt ", fmtBody(1, 2, 22050, 16, 0)}, dataChunk()}),
                .reason = "block size"},
        WavCase{.name = "blockAlignHuge",
                .file = makeWav({{"fmt ", fmtBody(1, 1, 22050, 8, 65535)}, dataChunk()}),
                .reason = "block size"},
        WavCase{.name = "dataBeforeFmt",
                .file = makeWav({dataChunk(), fmtChunk()}),
                .reason = "before the fmt"},
        WavCase{.name = "noFmt", .file = makeWav({dataChunk()}), .reason = "before the fmt"},
        WavCase{.name = "noData", .file = makeWav({fmtChunk()}), .reason = "no data chunk"}),
    [](const testing::TestParamInfo<WavCase>& info) { return info.param.name; });

struct RateCase {
  uint32_t rate;
  bool accepted;
};

class WavRateTest : public testing::TestWithParam<RateCase> {};

// A sound card's rates only: far below them the mixer's resampling blows a short file up
// to hundreds of megabytes.
TEST_P(WavRateTest, OnlyRatesASoundCardPlaysAreAccepted) {
  const RateCase& c = GetParam();
  const Bytes file = makeWav({fmtChunk(1, 1, c.rate, 16), dataChunk()});
  Wave wave;
  std::string error;
  EXPECT_EQ(parseWav(file.data(), file.size(), wave, error), c.accepted) << c.rate;
  if (c.accepted) {
    // The rate must come through unchanged, not rounded to a usual one.
    EXPECT_EQ(wave.sampleRate, c.rate);
  } else {
    EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
  }
}

// Both limits are included in the accepted range, so 8000 and 96000 pass while 7999 and 96001
// don't.
INSTANTIATE_TEST_SUITE_P(Loaders, WavRateTest,
                         testing::Values(RateCase{0, false}, RateCase{1, false},
                                         RateCase{7999, false}, RateCase{8000, true},
                                         RateCase{22050, true}, RateCase{48000, true},
                                         RateCase{96000, true}, RateCase{96001, false},
                                         RateCase{0xffffffffu, false}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                           // The rate is all that tells the test names apart, so no rate may be
                           // listed twice.
                           return "rate" + std::to_string(info.param.rate);
                         });

TEST(Loaders, EveryTruncationOfAWavIsRefused) {
  for (size_t length = 0; length < kGoodWav.size(); ++length) {
    SCOPED_TRACE(length);
    Wave wave;
    std::string error;
    // Only the length shrinks, while the buffer stays whole behind it. The RIFF size of 42 still
    // promises all 50 bytes, so even the loss of the last one must be noticed.
    EXPECT_FALSE(parseWav(kGoodWav.data(), length, wave, error));
    EXPECT_FALSE(error.empty());
  }
}

std::string writeTempFile(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + "vexmarch_loaders_" + name;
  // The stream is a temporary that closes at the end of this statement, so the file is completely
  // written when the path is returned. A file left over from an earlier run is overwritten.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The one line a broken file leaves on standard error.
void expectOneLineNaming(const std::string& errors, const std::string& path,
                         const std::string& reason) {
  // Compares the whole captured text, so a second line or a message from a library also fails the
  // test.
  EXPECT_EQ(errors, "vexmarch: " + path + ": " + reason + "\n");
}

TEST(Loaders, FilesThatCannotBeUsedLeaveOneLineAndEmptyOutput) {
  const Bytes png = encodePng(smallRgba());
  const std::string missing = testing::TempDir() + "vexmarch_loaders_missing.png";
  const std::string truncatedPng =
      writeTempFile("cut.png", Bytes(png.begin(), png.begin() + png.size() / 2));
  // The data chunk claims 1 << 30 bytes but holds 2.
  const std::string hugeWav =
      writeTempFile("huge.wav", makeWav({fmtChunk(), dataChunk(2, 1u << 30)}));

  Image image;
  // Each call gets its own capture, and every capture is fetched before the next one begins, so
  // each line belongs to one call.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(decodePngFile(missing.c_str(), image));
  expectOneLineNaming(testing::internal::GetCapturedStderr(), missing,
                      "cannot open: " + std::string(std::strerror(ENOENT)));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(decodePngFile(truncatedPng.c_str(), image));
  expectOneLineNaming(testing::internal::GetCapturedStderr(), truncatedPng, "file is truncated");
  EXPECT_TRUE(image.rgba.empty());

  // Starts with old contents to show that a refused file empties the vector instead of leaving
  // earlier bytes in it.
  Bytes bytes{1, 2, 3};
  Wave wave;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(readWavFile(hugeWav.c_str(), bytes, wave));
  expectOneLineNaming(testing::internal::GetCapturedStderr(), hugeWav,
                      "chunk larger than the file");
  EXPECT_TRUE(bytes.empty());

  testing::internal::CaptureStderr();
  EXPECT_FALSE(readWavFile(missing.c_str(), bytes, wave));
  expectOneLineNaming(testing::internal::GetCapturedStderr(), missing,
                      "cannot open: " + std::string(std::strerror(ENOENT)));
  EXPECT_TRUE(bytes.empty());
}

// A FIFO in place of an asset used to block the start-up in its open for ever; a
// device would be read without end.
TEST(Loaders, OnlyRegularFilesAreRead) {
  const std::string fifo = testing::TempDir() + "vexmarch_loaders_fifo.png";
  // Clears away a FIFO left by an interrupted run, since mkfifo fails if the name exists.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = testing::TempDir() + "vexmarch_loaders_folder.wav";
  // The result isn't checked: a folder left over from an earlier run serves just as well.
  mkdir(folder.c_str(), 0700);
  // Each path goes through both readers whatever its ending, so the kind of file must be found out
  // from the file itself and not from its name.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    Image image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodePngFile(path.c_str(), image));
    expectOneLineNaming(testing::internal::GetCapturedStderr(), path, "not a regular file");
    Bytes bytes;
    Wave wave;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readWavFile(path.c_str(), bytes, wave));
    expectOneLineNaming(testing::internal::GetCapturedStderr(), path, "not a regular file");
  }
  std::remove(fifo.c_str());
  rmdir(folder.c_str());
}

TEST(Loaders, GoodFilesLoadQuietly) {
  const Bytes png = encodePng(smallRgba());
  const std::string pngPath = writeTempFile("good.png", png);
  const std::string wavPath = writeTempFile("good.wav", kGoodWav);
  Image image;
  Bytes bytes;
  Wave wave;
  // A single capture spans both loads, so neither of them may print anything on success.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(decodePngFile(pngPath.c_str(), image));
  EXPECT_TRUE(readWavFile(wavPath.c_str(), bytes, wave));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(pixelAt(image, 1, 0), (std::array<uint8_t, 4>{0, 255, 0, 128}));
  EXPECT_EQ(pixelAt(image, 2, 1), (std::array<uint8_t, 4>{90, 100, 110, 120}));
  // The reader hands back the complete file, headers included. The samples are found in it through
  // the offset and size in the Wave.
  EXPECT_EQ(bytes, kGoodWav);
  EXPECT_EQ(wave.dataSize, 6u);
}

}  // namespace

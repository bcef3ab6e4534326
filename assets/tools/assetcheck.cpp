// Checks the generated files the way the game will meet them.
//   assetcheck png WIDTHxHEIGHT alpha|opaque FILE...
//     each picture decodes and has that size; "alpha" pictures have see-through and
//     solid pixels both and nothing between (a picture resampled to its size would blur
//     its edges), "opaque" ones no fully see-through pixel
//   assetcheck wav FILE...
//     16-bit PCM mono at 22050 or 44100 Hz, short, peaks at most -1 dBFS, and silent at
//     both ends so that it starts and stops without a click
//   assetcheck levels FILE...
//     the sounds heard together: each one's loudest 400 ms (K-weighted) within 3 LU of
//     the median of them all, and no offset from zero beyond 1 % of full scale; prints
//     every sound's figures
//   assetcheck music loop|once FILE...
//     the rendered music: 16-bit PCM mono, 4 to 60 s, peaks at most -1 dBFS, no offset
//     from zero beyond 1 % of full scale, and its loudest 400 ms 6 to 14 LU under the
//     effects' -20 LUFS, so that it sits under them; a loop's last sample meets its first
//     no harder than the piece's own steps, a piece played once starts and ends silent
//   assetcheck page HTML PIXDIR
//     no script and no address outside the game's files; every ../pix/ picture exists
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "music/loudness.h"
#include "sourcetext.h"

namespace {

constexpr int kPeakLimit = 29205;  // -1 dBFS of 32767
constexpr int kEdgeLimit = 64;     // what may remain at the first and last sample
constexpr double kShortest = 0.02;
constexpr double kLongest = 1.0;
constexpr double kLoudnessSpread = 3.0;  // LU either side of the median
constexpr double kDcLimit = 0.01;        // of full scale
constexpr double kMusicShortest = 4.0;
constexpr double kMusicLongest = 60.0;
constexpr double kMusicLoudest = -26.0;   // LUFS: the effects stand at about -20
constexpr double kMusicQuietest = -34.0;

[[noreturn]] void fail(const std::string& file, const std::string& reason) {
  throw std::runtime_error(file + ": " + reason);
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot open the file");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkPicture(const std::string& path, int width, int height, bool wantAlpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) fail(path, image.message);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) fail(path, image.message);
  if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
    fail(path, "is " + std::to_string(image.width) + "x" + std::to_string(image.height) + ", expected " +
                   std::to_string(width) + "x" + std::to_string(height));
  bool clear = false;
  bool solid = false;
  bool between = false;
  for (size_t i = 3; i < pixels.size(); i += 4) {
    clear = clear || pixels[i] == 0;
    solid = solid || pixels[i] == 255;
    between = between || (pixels[i] != 0 && pixels[i] != 255);
  }
  if (wantAlpha && !(clear && solid)) fail(path, "needs both see-through and solid pixels");
  if (wantAlpha && between) fail(path, "has partly see-through pixels: a blurred edge");
  if (!wantAlpha && clear) fail(path, "has see-through pixels but is drawn opaque");
}

uint32_t readU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A generated sound: checked as the game's WAV loader will meet it, then its samples.
struct Sound {
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

Sound readSound(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(bytes.data() + 36, "data", 4) != 0)
    fail(path, "is not a plain RIFF/WAVE file");
  if (readU32(&bytes[4]) != bytes.size() - 8) fail(path, "RIFF size does not match the file");
  if (readU16(&bytes[20]) != 1 || readU16(&bytes[22]) != 1 || readU16(&bytes[34]) != 16)
    fail(path, "is not 16-bit PCM mono");
  Sound sound;
  sound.rate = readU32(&bytes[24]);
  if (sound.rate != 22050 && sound.rate != 44100) fail(path, "plays at " + std::to_string(sound.rate) + " Hz");
  const uint32_t dataBytes = readU32(&bytes[40]);
  if (dataBytes != bytes.size() - 44 || dataBytes % 2 != 0) fail(path, "data size does not match the file");
  sound.samples.resize(dataBytes / 2);
  for (size_t i = 0; i < sound.samples.size(); ++i)
    sound.samples[i] = static_cast<int16_t>(readU16(&bytes[44 + 2 * i]));
  return sound;
}

void checkSound(const std::string& path) {
  const Sound sound = readSound(path);
  const size_t count = sound.samples.size();
  const double seconds = static_cast<double>(count) / sound.rate;
  if (seconds < kShortest || seconds > kLongest) fail(path, "lasts " + std::to_string(seconds) + " s");
  int peak = 0;
  for (int16_t sample : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  if (peak > kPeakLimit) fail(path, "peaks at " + std::to_string(peak) + ", above -1 dBFS");
  const int first = std::abs(static_cast<int>(sound.samples.front()));
  const int last = std::abs(static_cast<int>(sound.samples.back()));
  if (first > kEdgeLimit || last > kEdgeLimit) fail(path, "starts or ends away from silence");
}

std::string formatFixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", value);
  return text;
}

struct Level {
  std::string path;
  double loudness;  // LUFS
  double offset;    // share of full scale
};

// Prints every sound's figures before judging, so that one run shows where all of them stand.
void checkLevels(const std::vector<std::string>& paths) {
  std::vector<Level> levels;
  for (const std::string& path : paths) {
    const Sound sound = readSound(path);
    std::vector<double> samples(sound.samples.size());
    std::transform(sound.samples.begin(), sound.samples.end(), samples.begin(),
                   [](int16_t s) { return s / 32768.0; });
    levels.push_back({path, loudestMomentary(samples, static_cast<int>(sound.rate)), dcOffset(samples)});
  }
  std::vector<double> sorted;
  for (const Level& level : levels) sorted.push_back(level.loudness);
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  const double median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  std::printf("median loudness %.1f LUFS\n", median);
  for (const Level& level : levels)
    std::printf("%-40s %6.1f LUFS %+5.1f LU  offset %+6.0f (%+.2f %%)\n", level.path.c_str(), level.loudness,
                level.loudness - median, level.offset * 32768, level.offset * 100);
  for (const Level& level : levels) {
    if (std::fabs(level.loudness - median) > kLoudnessSpread)
      fail(level.path, "is " + formatFixed(level.loudness - median) + " LU from the median of the sounds");
    if (std::fabs(level.offset) > kDcLimit)
      fail(level.path, "is offset from zero by " + formatFixed(level.offset * 100) + " % of full scale");
  }
}

void checkMusic(const std::string& path, bool loop) {
  const Sound sound = readSound(path);
  const std::vector<int16_t>& s = sound.samples;
  const double seconds = static_cast<double>(s.size()) / sound.rate;
  if (seconds < kMusicShortest || seconds > kMusicLongest) fail(path, "lasts " + std::to_string(seconds) + " s");
  int peak = 0;
  int steepest = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    if (i > 0) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
  }
  if (peak > kPeakLimit) fail(path, "peaks at " + std::to_string(peak) + ", above -1 dBFS");
  std::vector<double> samples(s.size());
  std::transform(s.begin(), s.end(), samples.begin(), [](int16_t v) { return v / 32768.0; });
  const double loudness = loudestMomentary(samples, static_cast<int>(sound.rate));
  const double offset = dcOffset(samples);
  std::printf("%-40s %5.1f s  %6.1f LUFS  peak %6.1f dBFS  offset %+.2f %%\n", path.c_str(), seconds,
              loudness, 20 * std::log10(peak / 32768.0), offset * 100);
  if (loudness > kMusicLoudest || loudness < kMusicQuietest)
    fail(path, "is at " + formatFixed(loudness) + " LUFS, outside " + formatFixed(kMusicQuietest) + ".." +
                   formatFixed(kMusicLoudest));
  if (std::fabs(offset) > kDcLimit) fail(path, "is offset from zero by " + formatFixed(offset * 100) + " % of full scale");
  const int join = std::abs(s.front() - s.back());
  if (loop && join > steepest) fail(path, "jumps by " + std::to_string(join) + " where it loops");
  if (!loop && (std::abs(static_cast<int>(s.front())) > kEdgeLimit || std::abs(static_cast<int>(s.back())) > kEdgeLimit))
    fail(path, "starts or ends away from silence");
}

void checkPage(const std::string& path, const std::filesystem::path& pixDir) {
  const std::vector<uint8_t> bytes = readBytes(path);
  const std::string page(bytes.begin(), bytes.end());
  if (page.find("<script") != std::string::npos) fail(path, "holds a script");
  const std::regex outside(R"((src|href)\s*=\s*"(https?:|//|file:))", std::regex::icase);
  if (std::regex_search(page, outside)) fail(path, "points outside the game's files");
  if (page.find("@import") != std::string::npos || page.find("url(") != std::string::npos)
    fail(path, "loads styles or pictures from elsewhere");
  const std::regex picture(R"rx("\.\./pix/([A-Za-z0-9_-]+\.png)")rx");
  int pictures = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), picture), end; it != end; ++it, ++pictures)
    if (!std::filesystem::exists(pixDir / (*it)[1].str())) fail(path, "shows a missing picture " + (*it)[1].str());
  if (pictures == 0) fail(path, "shows none of the game's pictures");
}

void parseSize(const std::string& text, int& width, int& height) {
  if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1)
    throw std::runtime_error("bad size '" + text + "'");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool png = args.size() >= 4 && args[0] == "png" && (args[2] == "alpha" || args[2] == "opaque");
  const bool wav = args.size() >= 2 && args[0] == "wav";
  const bool levels = args.size() >= 2 && args[0] == "levels";
  const bool page = args.size() == 3 && args[0] == "page";
  const bool music = args.size() >= 3 && args[0] == "music" && (args[1] == "loop" || args[1] == "once");
  if (!png && !wav && !levels && !page && !music) {
    std::fprintf(stderr,
                 "usage: assetcheck png WIDTHxHEIGHT alpha|opaque FILE...\n"
                 "       assetcheck wav FILE...\n"
                 "       assetcheck levels FILE...\n"
                 "       assetcheck music loop|once FILE...\n"
                 "       assetcheck page HTML PIXDIR\n");
    return 2;
  }
  return reportFailures([&] {
    if (page) return checkPage(args[1], args[2]);
    if (levels) return checkLevels({args.begin() + 1, args.end()});
    if (music) {
      for (size_t i = 2; i < args.size(); ++i) checkMusic(args[i], args[1] == "loop");
      return;
    }
    if (wav) {
      for (size_t i = 1; i < args.size(); ++i) checkSound(args[i]);
      return;
    }
    int width = 0;
    int height = 0;
    parseSize(args[1], width, height);
    for (size_t i = 3; i < args.size(); ++i) checkPicture(args[i], width, height, args[2] == "alpha");
  });
}

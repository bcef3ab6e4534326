// The parts of system.h that are the same on every system.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kit/platform.h"
#include "system/system.h"

namespace {

// No file of the game's own comes near this; a larger file is not one of ours.
constexpr size_t kMaxGameFileBytes = 64u * 1024 * 1024;

}  // namespace

std::string printableBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
  return out;
}

std::string userFilePath(const char* variable, const char* fallback, const char* file) {
  std::string folder;
  std::string reason;
  return userFolder(variable, fallback, folder, reason) ? folder + "/" + file : folder;
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  std::string text;
  ReadProblem problem = ReadProblem::None;
  const bool read = readWholeFile(path, kMaxGameFileBytes, text, problem, reason);
  bytes.assign(text.begin(), text.end());
  return read;
}

std::string dataFolder(const std::string& programFolder) {
  const std::string beside = besideFolder(programFolder);
  const std::string installed = installedFolder(programFolder);
  if (!hasPictures(beside) && hasPictures(installed)) return installed;
  return beside;
}

std::string missingDataReport(const std::string& programFolder) {
  const std::string beside = besideFolder(programFolder);
  const std::string installed = installedFolder(programFolder);
  if (hasPictures(beside) || hasPictures(installed)) return "";
  return "vexmarch: the game's data (pix, snd, docs) is neither in " + beside + " nor in " +
         installed;
}

const std::string& gameFolder() {
  static const std::string folder = dataFolder(programFolder());
  return folder;
}

bool gameDataFound() {
  const std::string report = missingDataReport(programFolder());
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return report.empty();
}

// The game writes "\" between folder and file; the folder itself may hold any byte.
std::string gamePath(const char* relative) {
  std::string name = relative;
  std::replace(name.begin(), name.end(), '\\',
               static_cast<char>(std::filesystem::path::preferred_separator));
  return gameFolder() + name;
}

#include "platform/loader_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

// No asset of the game comes near this; a larger file is not one of ours.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  std::FILE* raw = std::fopen(path, "rb");
  if (!raw) {
    reason = "cannot open the file";
    return false;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(raw);
  uint8_t buffer[16384];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, raw)) > 0) {
    if (bytes.size() + got > static_cast<size_t>(kMaxFileBytes)) {
      bytes.clear();
      reason = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (std::ferror(raw)) {
    bytes.clear();
    reason = "cannot read the file";
    return false;
  }
  return true;
}

void reportLoadError(const char* path, const std::string& reason) {
  std::fprintf(stderr, "vexmarch: %s: %s\n", path, reason.c_str());
}

std::string dataFolder(const std::string& executableFolder) {
  const std::string beside =
      executableFolder.ends_with('/') ? executableFolder : executableFolder + "/";
  const auto hasPictures = [](const std::string& folder) {
    struct stat info {};
    return ::stat((folder + "pix").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  };
  const std::string installed = beside + "../share/vexmarch/";
  if (!hasPictures(beside) && hasPictures(installed)) return installed;
  return beside;
}

#include "platform/loader_file.h"

#include <cstdio>

#include "platform/user_files.h"

namespace {

// No asset of the game comes near this; a larger file is not one of ours.
constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

}  // namespace

// Read only when regular (user_files.h): a FIFO or a device in place of an asset would
// otherwise hang the start-up in the open or never end.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  std::string text;
  bool missing = false;
  if (!readWholeFile(path, kMaxFileBytes, text, missing, reason)) {
    if (missing) reason = "cannot open the file";
    return false;
  }
  bytes.assign(text.begin(), text.end());
  return true;
}

void reportLoadError(const char* path, const std::string& reason) {
  std::fprintf(stderr, "vexmarch: %s: %s\n", path, reason.c_str());
}

std::string dataFolder(const std::string& executableFolder) {
  const std::string beside =
      executableFolder.ends_with('/') ? executableFolder : executableFolder + "/";
  const std::string installed = beside + "../share/vexmarch/";
  if (!isFolder(beside + "pix") && isFolder(installed + "pix")) return installed;
  return beside;
}

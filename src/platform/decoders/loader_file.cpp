#include "decoders/loader_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// No asset of the game comes near this; a larger file is not one of ours.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

struct FileCloser {
  int fd;
  ~FileCloser() { close(fd); }
};

}  // namespace

// Opened without blocking and read only when regular: a FIFO or a device in place of an
// asset would otherwise hang the start-up in the open or never end.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason) {
  bytes.clear();
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open the file";
    return false;
  }
  const FileCloser closer{fd};
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  uint8_t buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      reason = "cannot read the file";
      return false;
    }
    if (bytes.size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxFileBytes)) {
      bytes.clear();
      reason = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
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

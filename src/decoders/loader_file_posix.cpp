// The POSIX forms of the file calls in loader_file.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "decoders/loader_file.h"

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

std::string besideFolder(const std::string& executableFolder) {
  return executableFolder.ends_with('/') ? executableFolder : executableFolder + "/";
}

std::string installedFolder(const std::string& executableFolder) {
  return besideFolder(executableFolder) + "../share/vexmarch/";
}

bool hasPictures(const std::string& folder) {
  struct stat info {};
  return ::stat((folder + "pix").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// readlink says how long a path it needs only by filling the buffer: the buffer grows
// until the whole path fits.
std::string programFolder() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
    if (got < 0) return ".";
    if (static_cast<size_t>(got) < path.size()) {
      path.resize(static_cast<size_t>(got));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

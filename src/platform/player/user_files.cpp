/*
 * Finds and creates the player's folders, reads small files within a limit and replaces files
 * whole, through POSIX calls. Failures come back as false with a reason, worded from errno where a
 * system call set it. The folder must exist before replaceFile is called, since its temporary file
 * is made beside the target.
 */
#include "player/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Call it straight after the failure, before another call can change errno.
std::string systemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// One write may take only part of the text: if 4096 of 10000 bytes go out, the next starts at 4096
// with 5904 left.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string userFolder(const char* variable, const char* fallback) {
  const char* base = std::getenv(variable);
  // An unset, empty or relative value falls through to HOME.
  if (base && base[0] == '/') return std::string(base) + "/vexmarch";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/" + fallback + "/vexmarch";
}

bool makeFolders(const std::string& folder, std::string& reason) {
  // Creates each prefix that ends before a slash, then the whole: "/a/b" gives "/a" and "/a/b".
  // Starting at 1 skips the empty prefix before a leading slash.
  for (size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && folder[end] != '/') continue;
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = systemReason(("cannot create " + part).c_str());
      return false;
    }
  }
  // EEXIST above also covers a plain file of that name, so the end result is checked.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    reason = folder + " is not a folder";
    return false;
  }
  return true;
}

bool readTextFile(const std::string& path, size_t maxBytes, std::string& text, bool& missing,
                  std::string& reason) {
  text.clear();
  missing = false;
  // Non-blocking, so that a FIFO in its place cannot stall the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    reason = systemReason("cannot open");
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) reason = "not a regular file";
  // Refuses a large file before reading it; the loop checks again, as the file may grow meanwhile.
  if (ok && static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ok = false;
    reason = "file too large";
  }
  char buffer[4096];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      reason = systemReason("cannot read");
    } else if (text.size() + static_cast<size_t>(got) > maxBytes) {
      ok = false;
      reason = "file too large";
    } else {
      text.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  // A failure halfway leaves no partial text behind.
  if (!ok) text.clear();
  return ok;
}

bool replaceFile(const std::string& path, const std::string& text, std::string& reason) {
  std::string temporary = path + ".XXXXXX";
  // Writes the real name over the X's, so temporary names the new file from here on.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    reason = systemReason(("cannot create a file beside " + path).c_str());
    return false;
  }
  bool ok = writeAll(fd, text);
  if (!ok) reason = systemReason("cannot write");
  // Flushed before the rename, or a crash could leave the final name on a file whose contents
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    reason = systemReason("cannot flush");
  }
  // Closes even after a failure, but then keeps the earlier reason.
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = systemReason("cannot close");
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = systemReason(("cannot replace " + path).c_str());
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// The POSIX forms of the files and folders in system.h, for Linux and for a browser
// page, whose file system behaves as one.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "system/system.h"

namespace {

// A new file is written as NAME.new-XXXXXX, mkstemp's six letters at the end: a name
// that the player's own files beside it are unlikely to have.
constexpr char kTemporaryMark[] = ".new-";
constexpr size_t kTemporaryLetters = 6;
constexpr int kLinkHops = 40;  // as the kernel's own limit on a chain of symlinks
constexpr int kPipePollMilliseconds = 2;
constexpr size_t kLinesInPipe = 4;
constexpr size_t kMaxPipeBytes = 1 << 28;  // past any line, within the pipe size's int

std::string systemReason(const std::string& what) { return what + ": " + std::strerror(errno); }

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

bool writeAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd, bytes + done, size - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (wrote == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Follows a chain of symlinks to the file it ends at, which may not exist yet.
bool followLinks(const std::string& path, std::string& real, std::string& reason) {
  real = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(real.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t got = ::readlink(real.c_str(), target.data(), target.size());
    if (got < 0 || static_cast<size_t>(got) >= target.size()) {
      reason = systemReason("cannot follow the link " + real);
      return false;
    }
    target.resize(static_cast<size_t>(got));
    real = target[0] == '/' ? target : folderOf(real) + "/" + target;
  }
  reason = "too many links from " + path;
  return false;
}

bool isOurTemporary(const char* entry, const std::string& name) {
  const std::string_view text = entry;
  const std::string_view mark = kTemporaryMark;
  if (text.size() != name.size() + mark.size() + kTemporaryLetters || !text.starts_with(name) ||
      text.substr(name.size(), mark.size()) != mark)
    return false;
  for (size_t i = name.size() + mark.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

// A game killed in the middle of a save leaves its temporary file; the lock's holder
// knows no other save is under way.
void removeLeftTemporaries(const std::string& path) {
  DIR* folder = ::opendir(folderOf(path).c_str());
  if (!folder) return;
  const std::string name = nameOf(path);
  while (const dirent* entry = ::readdir(folder))
    if (isOurTemporary(entry->d_name, name)) ::unlinkat(::dirfd(folder), entry->d_name, 0);
  ::closedir(folder);
}

// Waits until the pipe on standard output has room for `size` bytes, so that the write
// that follows goes in whole without waiting. Meanwhile the stopping signals have
// `signals` (the mask from before the line) and end the program with nothing of the line
// written. A pipe that cannot be made large enough, or whose fill cannot be read, is
// left to the write to wait on.
void waitForRoomInPipe(size_t size, const sigset_t& signals) {
  const long page = ::sysconf(_SC_PAGESIZE);
  // The pipe keeps its bytes in pages: the page being read and the page being filled
  // may each hold as little as a byte.
  const size_t margin = 2 * static_cast<size_t>(page > 0 ? page : 4096);
  int capacity = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  if (capacity < 0 || size > kMaxPipeBytes) return;
  // Room for a few lines keeps a reader that reads busy while the runner waits; the
  // system may grant only room for one.
  for (const size_t wanted : {kLinesInPipe * size + margin, size + margin}) {
    if (static_cast<size_t>(capacity) >= wanted) break;
    const int granted = ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(wanted));
    if (granted > 0) capacity = granted;
  }
  if (static_cast<size_t>(capacity) < size + margin) return;
  for (;;) {
    int held = 0;
    if (::ioctl(STDOUT_FILENO, FIONREAD, &held) != 0 || held < 0) return;
    if (size + margin + static_cast<size_t>(held) <= static_cast<size_t>(capacity)) return;
    // A reader that has gone never makes room; the write says so.
    pollfd output{.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0};
    if (::poll(&output, 1, 0) < 0 || (output.revents & (POLLERR | POLLHUP | POLLNVAL))) return;
    // A signal that came while they were held is delivered as they are let through.
    sigset_t blocked;
    ::sigprocmask(SIG_SETMASK, &signals, &blocked);
    const timespec pause{.tv_sec = 0, .tv_nsec = kPipePollMilliseconds * 1000000L};
    ::nanosleep(&pause, nullptr);
    ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  }
}

}  // namespace

bool userFolder(const char* variable, const char* fallback, std::string& folder,
                std::string& reason) {
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') {
    folder = std::string(base) + "/vexmarch";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    folder = std::string(home) + "/" + fallback + "/vexmarch";
    return true;
  }
  folder.clear();
  const std::string neither =
      std::string(variable) + (base && *base ? " is relative" : " is not set");
  if (home && *home)
    reason = neither + " and HOME is relative ('" + printableBytes(home) + "')";
  else
    reason = neither + " and HOME is not set";
  return false;
}

const char* userFolderShown() {
  return "$XDG_CONFIG_HOME/vexmarch/\n(~/.config/vexmarch/ when XDG_CONFIG_HOME is not set)";
}

bool makeFolders(const std::string& folder, std::string& reason) {
  for (size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && folder[end] != '/') continue;
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = systemReason("cannot create " + part);
      return false;
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    reason = folder + " is not a folder";
    return false;
  }
  return true;
}

// Non-blocking, so that a FIFO in its place cannot stall the game.
bool openToRead(const std::string& path, SystemFile& file, std::uint64_t& size,
                ReadProblem& problem, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = errno == ENOENT ? ReadProblem::Missing : ReadProblem::Other;
    reason = systemReason("cannot open");
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    problem = ReadProblem::Other;
    reason = "not a regular file";
    return false;
  }
  file.handle = fd;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

long long readFromFile(SystemFile& file, char* bytes, size_t size, std::string& reason) {
  for (;;) {
    const ssize_t got = ::read(fdOf(file.handle), bytes, size);
    if (got >= 0) return got;
    if (errno != EINTR) {
      reason = systemReason("cannot read");
      return -1;
    }
  }
}

void closeFile(SystemFile& file) {
  if (file.handle >= 0) ::close(fdOf(file.handle));
  file.handle = -1;
}

bool fileIsReadOnly(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

bool replaceFile(const std::string& path, const std::string& text, std::string& reason) {
  std::string real;
  if (!followLinks(path, real, reason)) return false;
  struct stat old {};
  const bool exists = ::stat(real.c_str(), &old) == 0;
  if (exists && (old.st_mode & S_IWUSR) == 0) {
    reason = real + " is read-only";
    return false;
  }
  removeLeftTemporaries(real);
  std::string temporary = real + kTemporaryMark + std::string(kTemporaryLetters, 'X');
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    reason = systemReason("cannot create a file beside " + real);
    return false;
  }
  bool ok = writeAll(fd, text.data(), text.size());
  if (!ok) reason = systemReason("cannot write");
  if (ok && exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
    ok = false;
    reason = systemReason("cannot keep the mode of " + real);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    reason = systemReason("cannot flush");
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = systemReason("cannot close");
  }
  if (ok && ::rename(temporary.c_str(), real.c_str()) != 0) {
    ok = false;
    reason = systemReason("cannot replace " + real);
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// A hard link claims the name, so an earlier garbled file is never overwritten. A
// symlink stays, for the player made it: what it points to goes aside, beside itself.
bool keepAside(const std::string& path, std::string& aside, std::string& reason) {
  constexpr int kAsideNames = 100;
  std::string real;
  if (!followLinks(path, real, reason)) return false;
  for (int n = 1; n <= kAsideNames; ++n) {
    aside = real + ".garbled";
    if (n > 1) aside.append("-").append(std::to_string(n));
    if (::link(real.c_str(), aside.c_str()) == 0) {
      if (::unlink(real.c_str()) == 0) return true;
      reason = systemReason("cannot move it aside");
      ::unlink(aside.c_str());
      return false;
    }
    // A file system without hard links (a browser page's, FAT) takes a rename to a name
    // still free; the caller's lock keeps other games from taking it meanwhile.
    if (errno == EMLINK || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
      struct stat taken {};
      if (::lstat(aside.c_str(), &taken) == 0) continue;
      if (errno == ENOENT && ::rename(path.c_str(), aside.c_str()) == 0) return true;
      reason = systemReason("cannot keep it aside as " + aside);
      return false;
    }
    if (errno != EEXIST) {
      reason = systemReason("cannot keep it aside as " + aside);
      return false;
    }
  }
  reason = "no free name to keep it aside";
  return false;
}

// A folder in the lock file's place opens to read, and locks as well. Non-blocking, so
// that a FIFO there cannot stall the game.
bool openLockFile(const std::string& lockPath, bool writable, FileLock& lock,
                  std::string& reason) {
  const int fd = writable ? ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                          : ::open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = systemReason("cannot open the lock " + lockPath);
    return false;
  }
  lock.handle = fd;
  return true;
}

LockResult tryLockFile(FileLock& lock, const std::string& lockPath, std::string& reason) {
  if (::flock(fdOf(lock.handle), LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
  if (errno == EWOULDBLOCK || errno == EINTR) return LockResult::Busy;
  reason = systemReason("cannot lock " + lockPath);
  return LockResult::Failed;
}

void unlockFile(FileLock& lock) {
  if (lock.handle < 0) return;
  ::close(fdOf(lock.handle));  // closing the only descriptor lets the lock go
  lock.handle = -1;
}

std::string todaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !::localtime_r(&now, &local)) return {};
  char date[16];
  return std::strftime(date, sizeof date, "%Y-%m-%d", &local) == 10 ? date : std::string();
}

bool createOutputFile(const std::string& path, OutputFile& file, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  file.handle = fd;
  return true;
}

bool writeOutputFile(OutputFile& file, const char* bytes, size_t size, std::string& reason) {
  if (writeAll(fdOf(file.handle), bytes, size)) return true;
  reason = std::strerror(errno);
  return false;
}

bool cutOutputFile(OutputFile& file, std::uint64_t length) {
  return ::ftruncate(fdOf(file.handle), static_cast<off_t>(length)) == 0;
}

bool closeOutputFile(OutputFile& file, std::string& reason) {
  const bool ok = ::close(fdOf(file.handle)) == 0;
  if (!ok) reason = std::strerror(errno);
  file.handle = -1;
  return ok;
}

void treatFileSizeLimitAsWriteError() { ::signal(SIGXFSZ, SIG_IGN); }

// `vexmarch 2>&-` would otherwise hand descriptor 2 to the display's connection, and the
// first message would go into it. Taken in order, each open gets the lowest free number:
// the one that was closed.
void openClosedStandardFiles() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool writeWholeLine(std::string_view line, std::string& reason) {
  sigset_t stopping;
  sigset_t previous;
  sigemptyset(&stopping);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&stopping, signal);
  ::sigprocmask(SIG_BLOCK, &stopping, &previous);
  // What the output is does not change while the program runs: asked once, not a system
  // call more for every line.
  static struct stat output {};
  static const bool known = ::fstat(STDOUT_FILENO, &output) == 0;
  // A pipe whose reader has stopped reading would hold the line, and the signals with
  // it, for ever: the line waits until it fits whole, with the signals let through.
  if (known && S_ISFIFO(output.st_mode)) waitForRoomInPipe(line.size(), previous);
  // Only a file can be cut back; a pipe or a terminal has taken what it took.
  const bool isFile = known && S_ISREG(output.st_mode);
  const off_t start = isFile ? ::lseek(STDOUT_FILENO, 0, SEEK_CUR) : -1;
  bool ok = writeAll(STDOUT_FILENO, line.data(), line.size());
  if (!ok) {
    reason = std::strerror(errno);
    if (start >= 0 && ::ftruncate(STDOUT_FILENO, start) != 0) reason += ", its last line cut";
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

std::string besideFolder(const std::string& programFolder) {
  return programFolder.ends_with('/') ? programFolder : programFolder + "/";
}

std::string installedFolder(const std::string& programFolder) {
  return besideFolder(programFolder) + "../share/vexmarch/";
}

bool hasPictures(const std::string& folder) {
  struct stat info {};
  return ::stat((folder + "pix").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Linux forms of system.h beside the files of posix.cpp: the program's folder, the
// desktop's opener for documents, and the waits.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "system/system.h"

namespace {

constexpr uint32_t kDocumentHandOverMs = 100;

// A file URL keeps letters, digits, "-._~" and "/" and escapes every other byte.
std::string fileUrl(const std::string& path) {
  std::string url = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace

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

// The system decides how the document's window opens, maximised or not. Its opener,
// xdg-open, runs without a shell and is waited for on a thread of its own, as it may
// wait for the browser. Without an opener, or when it fails, one line names the file, so
// that the player can open it by hand.
void showDocument(const char* path, bool) {
  std::thread([file = std::string(path)] {
    std::string url = fileUrl(file);
    char name[] = "xdg-open";
    char* const arguments[] = {name, url.data(), nullptr};
    pid_t opener = 0;
    const int error = posix_spawnp(&opener, name, nullptr, nullptr, arguments, environ);
    if (error != 0) {
      std::fprintf(stderr, "vexmarch: no %s to show the document (%s); it is %s\n", name,
                   std::strerror(error), file.c_str());
      return;
    }
    int status = 0;
    while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "vexmarch: %s could not show the document; it is %s\n", name,
                   file.c_str());
  }).detach();
  pauseFor(kDocumentHandOverMs);
}

// A signal that arrives meanwhile does not cut the wait short.
void pauseFor(uint32_t ms) {
  timespec left{.tv_sec = static_cast<time_t>(ms / 1000),
                .tv_nsec = static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

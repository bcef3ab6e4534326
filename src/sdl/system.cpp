#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "decoders/loader_file.h"
#include "kit/platform.h"
#include "kit/sdl_system.h"
#include "sdl/window.h"

namespace {

constexpr Uint32 kDocumentHandOverMs = 100;

const std::string& executableFolder() {
  static const std::string folder = [] {
    char* base = SDL_GetBasePath();
    std::string path = base ? base : "./";
    SDL_free(base);
    return path;
  }();
  return folder;
}

const std::string& gameDataFolder() {
  static const std::string folder = dataFolder(executableFolder());
  return folder;
}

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

bool gameDataFound() {
  const std::string report = missingDataReport(executableFolder());
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  return report.empty();
}

std::string gamePath(const char* relative) {
  std::string path = relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return gameDataFolder() + path;
}

// The system decides how the document's window opens, maximised or not. Its opener,
// xdg-open, runs without a shell and is waited for on a thread of its own, as it may
// wait for the browser. Without an opener, or when it fails, one line names the file, so
// that the player can open it by hand.
void openDocument(const char* path, bool) {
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
  SDL_Delay(kDocumentHandOverMs);
}

// The record's lock file keeps games finishing together apart, and replaceFile has
// already flushed the record to disk.
void bestWavesToBeWritten() {}
void bestWavesWritten() {}

// The keys are the only controls.
void showPlayState(PlayState, bool) {}

// The entry point remembers the display choice, music and all, as the game ends.
void showMusicChoice(bool, bool) {}

bool keyButtonsShown() { return false; }

void pauseFor(uint32_t ms) { SDL_Delay(ms); }

bool waitForEvent(SDL_Event* event) { return SDL_WaitEvent(event) != 0; }

void clearRendered(SDL_Renderer* renderer, SDL_Window*) { SDL_RenderClear(renderer); }

void showRendered(SDL_Renderer* renderer, SDL_Window*) { SDL_RenderPresent(renderer); }

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

#include "decoders/loader_file.h"
#include "kit/platform.h"

namespace {

constexpr Uint32 kDocumentHandOverMs = 100;

const std::string& gameDataFolder() {
  static const std::string folder = [] {
    char* base = SDL_GetBasePath();
    std::string path = base ? base : "./";
    SDL_free(base);
    return dataFolder(path);
  }();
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

std::string gamePath(const char* relative) {
  std::string path = relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return gameDataFolder() + path;
}

// The system decides how the document's window opens, maximised or not.
void openDocument(const char* path, bool) {
  std::thread([url = fileUrl(path)] {
    if (SDL_OpenURL(url.c_str()) != 0)
      std::fprintf(stderr, "vexmarch: cannot open %s: %s\n", url.c_str(), SDL_GetError());
  }).detach();
  SDL_Delay(kDocumentHandOverMs);
}

// replaceFile has already flushed the record to disk.
void bestWavesWritten() {}

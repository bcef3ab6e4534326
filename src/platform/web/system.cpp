// The paths and documents of the game in a browser page, in place of sdl/system.cpp: the
// data folders lie at the root of the page's file system, and a document opens in a new
// tab at its address beside the page. The record of best waves lies in the folder the
// page keeps in the browser's storage; the page lists it.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "kit/platform.h"
#include "player/best_waves.h"

namespace {

// The page gives the canvas the focus: the keys belong to the game only while it has it,
// so the rest of the page keeps its own keys.
const bool keysOnCanvas = SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

// Hands the page what `vexmarch --scores` would print, and its problem line if any.
void showBestWaves(bool written) {
  std::string out;
  std::string err;
  listBestWaves(bestWavesPath(), out, err);
  EM_ASM({
    if (Module.showBestWaves) Module.showBestWaves(UTF8ToString($0), UTF8ToString($1), $2 !== 0);
  }, out.c_str(), err.c_str(), written);
}

}  // namespace

// The page lists the best waves once the game's file system holds its stored folder.
extern "C" EMSCRIPTEN_KEEPALIVE void vexmarch_list_best_waves() { showBestWaves(false); }

// The page copies the folder back into the browser's storage, then lists the record.
void bestWavesWritten() { showBestWaves(true); }

std::string gamePath(const char* relative) {
  std::string path = relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return "/" + path;
}

// A tab of the browser's own choosing; the game's files are served beside the page.
void openDocument(const char* path, bool) {
  const char* address = path[0] == '/' ? path + 1 : path;
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address);
}

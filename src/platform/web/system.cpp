// The paths and documents of the game in a browser page, in place of sdl/system.cpp: the
// data folders lie at the root of the page's file system, and a document opens in a new
// tab at its address beside the page.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

#include "kit/platform.h"

namespace {

// The page gives the canvas the focus: the keys belong to the game only while it has it,
// so the rest of the page keeps its own keys.
const bool keysOnCanvas = SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

}  // namespace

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

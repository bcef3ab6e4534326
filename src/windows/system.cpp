// The paths and documents of the game on Windows, in place of sdl/system.cpp: the data
// folders lie beside vexmarch.exe, and a document opens in the program Windows has for it.
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>

#include <SDL.h>

#include <cstdio>
#include <thread>

#include "kit/platform.h"
#include "kit/sdl_system.h"
#include "windows/wide.h"

namespace {

constexpr Uint32 kDocumentHandOverMs = 100;

// pix, snd and docs lie beside vexmarch.exe. SDL finds its folder with
// GetModuleFileNameW, in UTF-8, ending in a backslash.
const std::string& gameDataFolder() {
  static const std::string folder = [] {
    char* base = SDL_GetBasePath();
    std::string path = base ? base : ".\\";
    SDL_free(base);
    return path;
  }();
  return folder;
}

}  // namespace

// The game already writes Windows' separator.
std::string gamePath(const char* relative) { return gameDataFolder() + relative; }

// The path itself goes to the shell, which opens an HTML file in the default browser:
// no file URL to spell, whatever letters the folder has. The shell may start COM
// servers, so its thread has COM of its own.
void openDocument(const char* path, bool maximised) {
  std::thread([wide = widen(path), path = std::string(path), maximised] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr,
                                           maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
      std::fprintf(stderr, "vexmarch: cannot open %s: %s\n", path.c_str(),
                   systemMessage(GetLastError()).c_str());
    if (SUCCEEDED(com)) CoUninitialize();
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

// sdl/window.h asks for it; it sits above this floor. The zip holds the data beside the
// game; a folder without it gets one line naming where it was looked for.
bool gameDataFound() {
  const bool found = GetFileAttributesW(widen(gameDataFolder() + "pix").c_str()) !=
                     INVALID_FILE_ATTRIBUTES;
  if (!found)
    std::fprintf(stderr, "vexmarch: the game's data (pix, snd, docs) is not in %s\n",
                 gameDataFolder().c_str());
  return found;
}

void pauseFor(uint32_t ms) { SDL_Delay(ms); }

bool waitForEvent(SDL_Event* event) { return SDL_WaitEvent(event) != 0; }

void clearRendered(SDL_Renderer* renderer, SDL_Window*) { SDL_RenderClear(renderer); }

void showRendered(SDL_Renderer* renderer, SDL_Window*) { SDL_RenderPresent(renderer); }

// The SDL kit's forms in a browser page, in place of sdl/desktop.cpp: the page's buttons,
// the wait for an event, and the frame straight from the software renderer's surface
// into the canvas. The record of best waves lies in the folder
// the page keeps in the browser's storage; the page lists it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/platform.h"
#include "kit/sdl_system.h"
#include "player/best_waves.h"
#include "player/display_settings.h"
#include "system/system.h"

namespace {

constexpr Uint32 kInactivePollMs = 50;
constexpr uint32_t kOpaque = 0xff000000u;  // the fourth byte of a frame pixel, for the canvas
constexpr int kFramesBeforeSlowWork = 8;  // see shownFrameOnScreen

int framesShown = 0;

// The page gives the canvas the focus: the keys belong to the game only while it has it,
// so the rest of the page keeps its own keys.
const bool keysOnCanvas = SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
// SDL would hand the browser its turn inside its own calls, some reached through function
// pointers; the game does it in pauseFor alone, whose callers are plain calls all the way
// from main, which is all Asyncify then has to be able to unwind.
const bool noSdlSleeps =
    SDL_SetHintWithPriority(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0", SDL_HINT_OVERRIDE);

// The window's frame when it is the plain 32-bit surface the software renderer draws
// into directly, otherwise nullptr.
SDL_Surface* plainFrame(SDL_Renderer* renderer, SDL_Window* window) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0 ||
      SDL_GetRenderTarget(renderer))
    return nullptr;
  SDL_Surface* frame = SDL_GetWindowSurface(window);
  if (!frame || frame->format->format != SDL_PIXELFORMAT_XBGR8888 ||
      frame->pitch != frame->w * 4)
    return nullptr;
  return frame;
}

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

// The page brings the folder up to date with the browser's storage, where another tab of
// the page may have stored a game since, and holds the record there from the other tabs.
EM_ASYNC_JS(void, takeStoredRecord, (), {
  if (Module.takeStoredRecord) await Module.takeStoredRecord();
});
void bestWavesToBeWritten() { takeStoredRecord(); }

// The page copies the folder back into the browser's storage, lets the other tabs have
// the record again, then lists it.
void bestWavesWritten() { showBestWaves(true); }

// The page's Pause and Sound buttons say what they would change, and the ones that do
// nothing outside play say so too; the page hears only of changes.
void showPlayState(PlayState state, bool soundOn) {
  static int shown = -1;
  const int now = static_cast<int>(state) * 2 + (soundOn ? 1 : 0);
  if (now == shown) return;
  shown = now;
  EM_ASM({
    if (Module.showPlayState) Module.showPlayState(['elsewhere', 'playing', 'paused'][$0], $1 !== 0);
  }, static_cast<int>(state), soundOn);
}

// The page's Music button shows the choice; one the player makes is written to the
// display file and stored in the browser's storage at once, beside the record.
void showMusicChoice(bool on, bool chosen) {
  const std::string path = displaySettingsPath();
  const bool saved = chosen && !path.empty() && saveDisplayChoice(path, displayChoice());
  EM_ASM({
    if (Module.showMusicChoice) Module.showMusicChoice($0 !== 0, $1 ? UTF8ToString($1) : String());
  }, on, saved ? path.c_str() : nullptr);
}

// The page shows its touch buttons on a touch screen, or from the first touch on.
bool touchButtons = false;
extern "C" EMSCRIPTEN_KEEPALIVE void vexmarch_touch_buttons_shown() { touchButtons = true; }
bool keyButtonsShown() { return touchButtons; }

void openDocument(const char* path, bool maximised) { showDocument(path, maximised); }

bool waitForEvent(SDL_Event* event) {
  while (SDL_PollEvent(event) == 0) emscripten_sleep(kInactivePollMs);
  return true;
}

// SDL's fill loop is many times slower in WebAssembly than these four-pixel stores. The
// frame's fourth byte is unused, so black goes in already opaque for the canvas.
void clearRendered(SDL_Renderer* renderer, SDL_Window* window) {
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_Surface* frame = plainFrame(renderer, window);
  if (!frame || SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a) != 0 || (r | g | b) != 0) {
    SDL_RenderClear(renderer);
    return;
  }
  SDL_RenderFlush(renderer);
  auto* pixels = static_cast<uint32_t*>(frame->pixels);
  const size_t count = static_cast<size_t>(frame->w) * static_cast<size_t>(frame->h);
  size_t i = 0;
  for (const v128_t black = wasm_i32x4_splat(kOpaque); i + 4 <= count; i += 4)
    wasm_v128_store(pixels + i, black);
  for (; i < count; ++i) pixels[i] = kOpaque;
}

// SDL copies the frame into the canvas through a JavaScript loop that makes every pixel
// opaque; here the canvas takes the rows as they lie in memory. An opaque canvas ignores
// the frame's unused fourth byte and takes them at about half the cost of a clear one,
// which multiplies every pixel by it; a canvas someone else made clear first (a test's
// script) gets its fourth bytes made opaque.
void showRendered(SDL_Renderer* renderer, SDL_Window* window) {
  static bool canvasOpaque = false;  // as the last frame found it
  SDL_Surface* frame = plainFrame(renderer, window);
  if (!frame) {
    SDL_RenderPresent(renderer);
    return;
  }
  SDL_RenderFlush(renderer);
  ++framesShown;
  auto* pixels = static_cast<uint32_t*>(frame->pixels);
  const size_t count = static_cast<size_t>(frame->w) * static_cast<size_t>(frame->h);
  if (!canvasOpaque) {
    size_t i = 0;
    for (const v128_t opaque = wasm_i32x4_splat(kOpaque); i + 4 <= count; i += 4)
      wasm_v128_store(pixels + i, wasm_v128_or(wasm_v128_load(pixels + i), opaque));
    for (; i < count; ++i) pixels[i] |= kOpaque;
  }
  canvasOpaque = EM_ASM_INT({
    const canvas = Module['canvas'];
    if (Module.frameCanvas !== canvas) {
      Module.frameCanvas = canvas;
      Module.frameContext = canvas.getContext('2d', { alpha: false });
      const made = Module.frameContext.getContextAttributes &&
                   Module.frameContext.getContextAttributes();
      Module.frameOpaque = !!made && made.alpha === false;
    }
    const rows = new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4);
    Module.frameContext.putImageData(new ImageData(rows, $1, $2), 0, 0);
    if (Module.frameShown) Module.frameShown();
    Module.framePainted = false;
    if (!Module.framePaintAsked) {
      Module.framePaintAsked = true;
      requestAnimationFrame(() => {
        Module.framePaintAsked = false;
        Module.framePainted = true;
      });
    }
    return Module.frameOpaque ? 1 : 0;
  }, frame->pixels, frame->w, frame->h) != 0;
}

// The browser paints the canvas in its next animation frame after the game hands it its
// turn: a frame followed at once by long work stays unseen until the work is done. A
// program that never hands it its turn (the measuring harness) goes on after a few frames.
bool shownFrameOnScreen() {
  return framesShown > kFramesBeforeSlowWork || EM_ASM_INT({ return Module.framePainted ? 1 : 0; }) != 0;
}

bool windowDataFound() { return true; }  // the page carries it

// In a browser the game is inactive while its tab is hidden, not while the focus is
// elsewhere on the screen.
bool activeAtOpen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) == 0;
}

void noteActivity(const SDL_WindowEvent& event, bool& active) {
  if (event.event == SDL_WINDOWEVENT_SHOWN) active = true;
  if (event.event == SDL_WINDOWEVENT_HIDDEN) active = false;
}

bool showsByHand() { return false; }

// The program outlives main's return (the waits in presentFrame keep it), so it ends with
// its window, the last thing the game closes, and the page hears of it.
void gameWindowClosed(bool opened) {
  SDL_Quit();
  emscripten_force_exit(opened ? 0 : 1);
}

void releaseSoundDevice() {
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

#include "platform/sdl_window.h"

#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/platform.h"

struct GameWindow {
  bool useOpenGL = false;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  int frameCap = 0;
  uint64_t lastPresent = 0;  // performance-counter ticks
  bool focused = false;
  bool quit = false;
};

namespace {

GameWindow* openGameWindow = nullptr;

void report(const char* what) { std::fprintf(stderr, "vexmarch: %s: %s\n", what, SDL_GetError()); }

// SDL falls back on these without a display; the game would then run unseen.
bool isHeadlessDriver(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

int renderDriverIndex(const char* name) {
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

void closeWindow(GameWindow* window) {
  if (openGameWindow == window) openGameWindow = nullptr;
  if (window->renderer) SDL_DestroyRenderer(window->renderer);
  if (window->window) SDL_DestroyWindow(window->window);
  window->renderer = nullptr;
  window->window = nullptr;
  if (window->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window->videoStarted = false;
}

bool failOpen(GameWindow* window, const char* what) {
  report(what);
  closeWindow(window);
  return false;
}

void handleEvent(GameWindow* window, const SDL_Event& event) {
  if (event.type == SDL_QUIT) window->quit = true;
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window->window))
    return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: window->quit = true; break;
#ifdef __EMSCRIPTEN__
    // In a browser the game is inactive while its tab is hidden, not while the focus is
    // elsewhere on the screen.
    case SDL_WINDOWEVENT_SHOWN: window->focused = true; break;
    case SDL_WINDOWEVENT_HIDDEN: window->focused = false; break;
#else
    case SDL_WINDOWEVENT_FOCUS_GAINED: window->focused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: window->focused = false; break;
#endif
    default: break;
  }
}

// Sleeps, never spins, until the cap's whole milliseconds since the last present have passed.
void waitOutCap(GameWindow* window) {
  if (window->frameCap <= 0) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t capTicks = frequency * static_cast<uint64_t>(1000 / window->frameCap) / 1000;
  const uint64_t deadline = window->lastPresent + capTicks;
  for (uint64_t now = SDL_GetPerformanceCounter(); now < deadline;
       now = SDL_GetPerformanceCounter()) {
    const uint64_t remainingMs = ((deadline - now) * 1000 + frequency - 1) / frequency;
    SDL_Delay(static_cast<Uint32>(remainingMs));
  }
}

}  // namespace

SDL_Window* sdlWindow() { return openGameWindow ? openGameWindow->window : nullptr; }

SDL_Renderer* sdlRenderer() { return openGameWindow ? openGameWindow->renderer : nullptr; }

GameWindow* createGameWindow(bool useOpenGL, int) {
  auto* window = new GameWindow;
  window->useOpenGL = useOpenGL;
  return window;
}

// The colour depth is the desktop's whatever is asked.
bool openWindow(GameWindow* window, int width, int height, int, bool windowed,
                const char* caption) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    report("cannot start the video system");
    return false;
  }
  window->videoStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || isHeadlessDriver(driver)) {
    std::fprintf(stderr, "vexmarch: no display to open the window on (video driver '%s')\n",
                 driver ? driver : "none");
    closeWindow(window);
    return false;
  }
  // Otherwise SDL on X11 sends the software renderer's frames through OpenGL, which costs
  // many times the CPU and memory of a plain copy.
  if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A renderer picked by name draws every call at once unless told to batch; batched,
  // runs of rectangles of one colour go down as one command, in the same order.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

  Uint32 flags = windowed ? 0 : SDL_WINDOW_FULLSCREEN;
  if (window->useOpenGL) flags |= SDL_WINDOW_OPENGL;
  window->window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, flags);
  if (!window->window) return failOpen(window, "cannot open the window");

  const char* rendererName = window->useOpenGL ? "opengl" : "software";
  const int index = renderDriverIndex(rendererName);
  if (index < 0) {
    std::fprintf(stderr, "vexmarch: this system offers no %s renderer\n", rendererName);
    closeWindow(window);
    return false;
  }
  const Uint32 rendererFlags = window->useOpenGL ? SDL_RENDERER_PRESENTVSYNC : 0;
  window->renderer = SDL_CreateRenderer(window->window, index, rendererFlags);
  if (!window->renderer) return failOpen(window, "cannot create the renderer");

#ifdef __EMSCRIPTEN__
  window->focused = (SDL_GetWindowFlags(window->window) & SDL_WINDOW_HIDDEN) == 0;  // see handleEvent
#else
  window->focused = (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
#endif
  window->lastPresent = SDL_GetPerformanceCounter();
  openGameWindow = window;
  SDL_PumpEvents();
  takeInputSnapshot();
  startRecording();
  return true;
}

void setFrameCap(GameWindow* window, int framesPerSecond) { window->frameCap = framesPerSecond; }

// The game only ever draws with an untransformed view, so the view values are not used.
void beginFrame(GameWindow* window, float, float, float, float, bool clear) {
  if (!window->renderer || !clear) return;
  SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window->renderer);
}

void presentFrame(GameWindow* window, bool waitWhileInactive, bool) {
  if (!window->window) return;
  SDL_RenderPresent(window->renderer);
  waitOutCap(window);
  // Events and input are taken after the wait, so the next frame acts on the freshest.
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(window, event);
  takeInputSnapshot();
  // An inactive game stands still: nothing moves until the player comes back.
  bool waited = false;
  while (waitWhileInactive && !window->focused && !window->quit && SDL_WaitEvent(&event)) {
    handleEvent(window, event);
    waited = true;
  }
  if (waited) takeInputSnapshot();
  recordFrame(window->quit);
  window->lastPresent = SDL_GetPerformanceCounter();
}

bool quitRequested(GameWindow* window) { return window->quit; }

void destroyGameWindow(GameWindow* window) {
  stopRecording();
  if (window->videoStarted) SDL_ShowCursor(SDL_ENABLE);
  [[maybe_unused]] const bool opened = window->renderer != nullptr;
  closeWindow(window);
  SDL_Quit();
  delete window;
#ifdef __EMSCRIPTEN__
  // In a page the program outlives main's return (the waits in presentFrame keep it), so
  // it ends with its window, the last thing the game closes, and the page hears of it.
  emscripten_force_exit(opened ? 0 : 1);
#endif
}

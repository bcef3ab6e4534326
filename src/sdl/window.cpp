#include "sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "decoders/loaders.h"
#include "kit/field_view.h"

#include "kit/platform.h"
#include "sdl/sound.h"

struct GameWindow {
  bool useOpenGL = false;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  int frameCap = 0;
  uint64_t lastPresent = 0;  // performance-counter ticks
  bool focused = false;
  bool quit = false;
  // The software renderer on a desktop draws into this field-sized surface of the kit's
  // own, which present.cpp shows at every size, widened by hand.
  SDL_Surface* drawnField = nullptr;
  // Otherwise, scaled or in full screen, the frame is drawn into this field-sized texture
  // and copied to the window at a whole multiple; at 1x in a window it is drawn straight to it.
  SDL_Texture* field = nullptr;
  bool cannotScale = false;  // the renderer refused the texture: the field stays unscaled
  int scale = 1;             // the player's choice, or less where the screen is too small
  FieldView view;
  FieldShow show;  // how the frame reaches the screen (present.cpp)
  // The window lost what was shown, or the next frame draws elsewhere: draw and show it
  // even if its calls are the last frame's.
  bool mustShow = true;
  SDL_Texture* drawTarget = nullptr;  // where the frames are drawn, as chooseDrawTarget chose
};

namespace {

DisplayChoice choice;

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
  if (window->window && sdlWindow() == window->window) noteOpenWindow(nullptr, nullptr, nullptr);
  if (window->field) SDL_DestroyTexture(window->field);
  window->field = nullptr;
  if (window->renderer) SDL_DestroyRenderer(window->renderer);
  if (window->drawnField) SDL_FreeSurface(window->drawnField);
  window->drawnField = nullptr;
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

bool drawsScaled(const GameWindow* window) {
  return !window->cannotScale && (choice.fullscreen || window->scale != 1);
}

void updateView(GameWindow* window) {
  int width = kFieldWidth;
  int height = kFieldHeight;
  SDL_GetWindowSizeInPixels(window->window, &width, &height);
  window->view = drawsScaled(window) ? fitField(width, height) : FieldView{};
}

// Called after the window's events, the only things that change its size or full screen:
// the next frame draws into the field texture exactly when the window shows the field
// scaled, and the view maps the mouse. Without a texture the field stays unscaled at the
// top left.
void chooseDrawTarget(GameWindow* window) {
  if (window->drawnField) {  // the renderer's only target
    const FieldView before = window->view;
    updateView(window);
    if (std::memcmp(&before, &window->view, sizeof before) != 0) window->mustShow = true;
    // A surface that lost what was shown needs the frame drawn again, into it or not.
    if (placeDrawnField(window->show, window->window, window->drawnField, window->view) ||
        window->show.whole)
      window->mustShow = true;
    if (sdlWindow() == window->window) noteFieldView(window->view);
    return;
  }
  if (drawsScaled(window) && !window->field) {
    window->field = SDL_CreateTexture(window->renderer,
                                      windowPixelFormat(window->renderer, window->window),
                                      SDL_TEXTUREACCESS_TARGET, kFieldWidth, kFieldHeight);
    if (!window->field) {
      report("cannot scale the field");
      window->cannotScale = true;
    } else {
      SDL_SetTextureScaleMode(window->field, SDL_ScaleModeNearest);
      SDL_SetTextureBlendMode(window->field, SDL_BLENDMODE_NONE);
    }
  }
  SDL_Texture* target = drawsScaled(window) ? window->field : nullptr;
  if (target != window->drawTarget) window->mustShow = true;
  window->drawTarget = target;
  SDL_SetRenderTarget(window->renderer, target);
  const FieldView before = window->view;
  updateView(window);
  if (std::memcmp(&before, &window->view, sizeof before) != 0) window->mustShow = true;
  if (sdlWindow() == window->window) noteFieldView(window->view);
}

void switchFullscreen(GameWindow* window) {
  const bool fullscreen = !choice.fullscreen;
  if (SDL_SetWindowFullscreen(window->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    report(fullscreen ? "cannot switch to full screen" : "cannot leave full screen");
    return;
  }
  choice.fullscreen = fullscreen;
}

bool isFullscreenKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return false;
  if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
  const bool enter =
      key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

// The largest scale whose window fits the desktop's usable area, at least 1.
int fittingScale(int wanted) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return wanted;
  const int fits = std::max(1, std::min(usable.w / kFieldWidth, usable.h / kFieldHeight));
  if (wanted <= fits) return wanted;
  std::fprintf(stderr, "vexmarch: a window %d times the field does not fit this screen, %d does\n",
               wanted, fits);
  return fits;
}

// The field surface, in the window surface's format so that its rows copy as they lie,
// and the software renderer that draws into it. There the kit's own loops (picture.cpp)
// reach the frame at every size, and its pixels are widened with no read-back; a texture
// the renderer draws into is reachable through SDL's calls alone.
bool openDrawnField(GameWindow* window) {
  const SDL_Surface* screen = SDL_GetWindowSurface(window->window);
  if (!screen) return false;
  // Pixels the surface does not own, so that placeDrawnField may point it elsewhere.
  keepShownField(window->show);
  window->drawnField = SDL_CreateRGBSurfaceWithFormatFrom(
      window->show.own.data(), kFieldWidth, kFieldHeight, screen->format->BitsPerPixel,
      kFieldWidth * screen->format->BytesPerPixel, screen->format->format);
  if (!window->drawnField) return false;
  window->renderer = SDL_CreateSoftwareRenderer(window->drawnField);
  return window->renderer != nullptr;
}

void setIcon(SDL_Window* sdlWindow) {
  Image icon;
  if (!decodePngFile(gamePath("pix\\vexmarch-icon.png").c_str(), icon)) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                         icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    report("cannot set the window's icon");
    return;
  }
  SDL_SetWindowIcon(sdlWindow, surface);
  SDL_FreeSurface(surface);
}

void handleEvent(GameWindow* window, const SDL_Event& event) {
  if (notePress(event)) turnMusic();
  if (event.type == SDL_QUIT) window->quit = true;
  if (event.type == SDL_KEYDOWN && isFullscreenKey(event.key)) switchFullscreen(window);
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window->window))
    return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: window->quit = true; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window->show.whole = true;
      window->mustShow = true;
      break;
    default: noteActivity(event.window, window->focused); break;
  }
}

// Sleeps, never spins, until the cap's whole milliseconds since the last present have passed.
void waitOutCap(GameWindow* window) {
  if (window->frameCap <= 0) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t capTicks = frequency * static_cast<uint64_t>(1000 / window->frameCap) / 1000;
  const uint64_t deadline = window->lastPresent + capTicks;
  bool paused = false;
  for (uint64_t now = SDL_GetPerformanceCounter(); now < deadline;
       now = SDL_GetPerformanceCounter()) {
    const uint64_t remainingMs = ((deadline - now) * 1000 + frequency - 1) / frequency;
    pauseFor(static_cast<Uint32>(remainingMs));
    paused = true;
  }
  // A frame late for its cap still hands a page's browser its turn.
  if (!paused) pauseFor(0);
}

}  // namespace

void setDisplayChoice(const DisplayChoice& wanted) {
  choice = wanted;
  setMusicOn(wanted.music);
}

DisplayChoice displayChoice() {
  DisplayChoice now = choice;
  now.music = musicOn();
  return now;
}

GameWindow* createGameWindow(bool useOpenGL) {
  auto* window = new GameWindow;
  window->useOpenGL = useOpenGL;
  return window;
}

// The colour depth is the desktop's.
bool openWindow(GameWindow* window, int width, int height, const char* caption) {
  if (!windowDataFound()) return false;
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

  // The game asks for the field's size; the player's choice scales it.
  window->scale = fittingScale(std::clamp(choice.scale, 1, kMaxDisplayScale));
  Uint32 flags = choice.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  if (window->useOpenGL) flags |= SDL_WINDOW_OPENGL;
  window->window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width * window->scale, height * window->scale, flags);
  if (!window->window) return failOpen(window, "cannot open the window");
  setIcon(window->window);

  const char* rendererName = window->useOpenGL ? "opengl" : "software";
  const int index = renderDriverIndex(rendererName);
  if (index < 0) {
    std::fprintf(stderr, "vexmarch: this system offers no %s renderer\n", rendererName);
    closeWindow(window);
    return false;
  }
  const Uint32 rendererFlags = window->useOpenGL ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (!window->useOpenGL && showsByHand()) {
    if (!openDrawnField(window)) return failOpen(window, "cannot create the renderer");
    window->show.byHand = true;
  } else {
    window->renderer = SDL_CreateRenderer(window->window, index, rendererFlags);
    if (!window->renderer) return failOpen(window, "cannot create the renderer");
  }
  keepDrawCalls();

  chooseDrawTarget(window);

  window->focused = activeAtOpen(window->window);
  window->lastPresent = SDL_GetPerformanceCounter();
  noteOpenWindow(window->window, window->renderer, window->drawnField);
  noteFieldView(window->view);
  SDL_PumpEvents();
  takeInputSnapshot();
  startRecording();
  return true;
}

void setFrameCap(GameWindow* window, int framesPerSecond) {
  window->frameCap = framesPerSecond;
  setSoundFrameRate(framesPerSecond);
}

void beginFrame(GameWindow* window) {
  if (!window->renderer) return;
  startKeptFrame();
}

// A still moment (the title, a pause, the end of a game) sends the same calls frame after
// frame: those frames are neither drawn nor shown, only waited out, so the loop keeps its
// pace and wakes once a frame.
void presentFrame(GameWindow* window) {
  if (!window->window) return;
  // The words follow the game every frame, and a change in them is a change of the frame.
  const bool wordsChanged = followWords(choice.classic);
  if (window->mustShow || wordsChanged || !frameLikeLastShown()) {
    drawKeptCalls();
    drawWords();
    if (window->drawnField)
      showDrawnField(window->show, window->window, window->drawnField, window->view);
    else
      showFrame(window->renderer, window->window, window->field, window->view);
    window->mustShow = false;
  }
  waitOutCap(window);
  // Events and input are taken after the wait, so the next frame acts on the freshest.
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(window, event);
  chooseDrawTarget(window);
  takeInputSnapshot();
  // An inactive game stands still: nothing moves until the player comes back.
  bool waited = false;
  while (!window->focused && !window->quit && waitForEvent(&event)) {
    handleEvent(window, event);
    waited = true;
  }
  if (waited) {
    chooseDrawTarget(window);
    takeInputSnapshot();
  }
  recordFrame(window->quit);
  nextSoundFrame();
  window->lastPresent = SDL_GetPerformanceCounter();
}

bool quitRequested(GameWindow* window) { return window->quit; }

void destroyGameWindow(GameWindow* window) {
  stopRecording();
  finishRecordingGame();
  if (window->videoStarted) SDL_ShowCursor(SDL_ENABLE);
  const bool opened = window->renderer != nullptr;
  closeWindow(window);
  delete window;
  gameWindowClosed(opened);
}

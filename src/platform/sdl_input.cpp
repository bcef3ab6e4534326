#include <array>

#include "platform/platform.h"
#include "platform/sdl_window.h"

namespace {

struct KeyBinding {
  int kitCode;
  SDL_Scancode scancode;
};

constexpr std::array<KeyBinding, 4> kKeyBindings{{
    {.kitCode = 4, .scancode = SDL_SCANCODE_SPACE},
    {.kitCode = 24, .scancode = SDL_SCANCODE_ESCAPE},
    {.kitCode = 41, .scancode = SDL_SCANCODE_Q},
    {.kitCode = 43, .scancode = SDL_SCANCODE_S},
}};

// The buttons of the device, wherever the pointer is.
Uint32 buttonsHeld() { return SDL_GetGlobalMouseState(nullptr, nullptr); }

// Inside the window SDL reports the client position; outside it would stick at the edge,
// so there the desktop position is taken relative to the window.
SDL_Point cursorPosition() {
  SDL_Point point{0, 0};
  SDL_Window* window = sdlWindow();
  if (!window) return point;
  if (SDL_GetMouseFocus() == window) {
    SDL_GetMouseState(&point.x, &point.y);
    return point;
  }
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&point.x, &point.y);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  return {point.x - windowX, point.y - windowY};
}

}  // namespace

bool keyHeld(int keyCode) {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  for (const KeyBinding& binding : kKeyBindings)
    if (binding.kitCode == keyCode) return keys[binding.scancode] != 0;
  return false;
}

bool leftButtonHeld() { return (buttonsHeld() & SDL_BUTTON_LMASK) != 0; }

bool rightButtonHeld() { return (buttonsHeld() & SDL_BUTTON_RMASK) != 0; }

int cursorX() { return cursorPosition().x; }

int cursorY() { return cursorPosition().y; }

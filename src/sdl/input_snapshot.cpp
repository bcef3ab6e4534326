#include "kit/platform.h"
#include "sdl/input.h"
#include "sdl/open_window.h"

namespace {

InputSnapshot snapshot;
// Buttons and keys pressed since the last snapshot. A quick click or tap is pressed and
// let go between two snapshots; it still reads as down for one frame.
InputSnapshot pressedSince;
// Buttons pressed on the black borders: the game sees neither them nor their release.
Uint32 pressedOnBorders = 0;

// Inside the window SDL reports the client position; outside it would stick at the edge,
// so there the desktop position is taken relative to the window.
SDL_Point windowPosition() {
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

bool notePress(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (onFieldBorders({event.button.x, event.button.y})) {
      pressedOnBorders |= SDL_BUTTON(event.button.button);
      return false;
    }
    if (event.button.button == SDL_BUTTON_LEFT) pressedSince.left = true;
    if (event.button.button == SDL_BUTTON_RIGHT) pressedSince.right = true;
    return false;
  }
  if (event.type != SDL_KEYDOWN) return false;
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (event.key.keysym.scancode == scancodeOf(kKeys[i].code)) pressedSince.keys[i] = true;
  // M is the kit's own: the game never sees it, so recordings and replays stay the same.
  return event.key.keysym.scancode == SDL_SCANCODE_M && event.key.repeat == 0;
}

// The buttons are those of the device, wherever the pointer is, except those pressed on
// the borders; the device may show a press before its event arrives, so a button that
// is new since the last snapshot with the pointer on the borders is theirs too. There
// the game keeps the last position inside the field.
void takeInputSnapshot() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
  const SDL_Point point = windowPosition();
  const bool onBorders = onFieldBorders(point);
  const Uint32 wasDown =
      (snapshot.left ? SDL_BUTTON_LMASK : 0u) | (snapshot.right ? SDL_BUTTON_RMASK : 0u);
  pressedOnBorders &= held;
  if (onBorders) pressedOnBorders |= held & ~wasDown;
  const Uint32 buttons = held & ~pressedOnBorders;
  if (!onBorders) snapshot.cursor = fieldPoint(point);
  snapshot.left = (buttons & SDL_BUTTON_LMASK) != 0 || pressedSince.left;
  snapshot.right = (buttons & SDL_BUTTON_RMASK) != 0 || pressedSince.right;
  for (size_t i = 0; i < kKeys.size(); ++i)
    snapshot.keys[i] = keys[scancodeOf(kKeys[i].code)] != 0 || pressedSince.keys[i];
  pressedSince = InputSnapshot{};
}

const InputSnapshot& inputSnapshot() { return snapshot; }

bool keyHeld(int keyCode) {
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (static_cast<int>(kKeys[i].code) == keyCode) return snapshot.keys[i];
  return false;
}

bool leftButtonHeld() { return snapshot.left; }

bool rightButtonHeld() { return snapshot.right; }

int cursorX() { return snapshot.cursor.x; }

int cursorY() { return snapshot.cursor.y; }

// The open window as the other SDL files read it: its SDL window and renderer and where
// the field lies in it. window.cpp notes them; nothing here calls back into it.
#include "sdl/open_window.h"

namespace {

struct OpenWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* drawnField = nullptr;
  FieldView view;
};

OpenWindow current;

}  // namespace

void noteOpenWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* drawnField) {
  current.window = window;
  current.renderer = renderer;
  current.drawnField = drawnField;
  // A null window also drops the field's placement, so the next window does not start from the old
  // one; otherwise the view stays until noteFieldView replaces it.
  if (!window) current.view = FieldView{};
}

void noteFieldView(const FieldView& view) { current.view = view; }

SDL_Window* sdlWindow() { return current.window; }

SDL_Renderer* sdlRenderer() { return current.renderer; }

SDL_Surface* sdlDrawnField() { return current.drawnField; }

// Takes its renderer and window as arguments, not from current, so it can answer before
// noteOpenWindow has run.
Uint32 windowPixelFormat(SDL_Renderer* renderer, SDL_Window* window) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    if (const SDL_Surface* surface = SDL_GetWindowSurface(window)) return surface->format->format;
  }
  // Reached for other renderers, and also when the renderer's info or the window's surface cannot
  // be had.
  return SDL_GetWindowPixelFormat(window);
}

// The unknown format has zero bytes per pixel, so without a window textureFormat falls back to
// RGBA32.
Uint32 framePixelFormat() {
  return current.window ? windowPixelFormat(current.renderer, current.window)
                     : Uint32{SDL_PIXELFORMAT_UNKNOWN};
}

SDL_Point fieldPoint(SDL_Point windowPoint) {
  if (!current.window) return windowPoint;
  return {fieldX(current.view, windowPoint.x), fieldY(current.view, windowPoint.y)};
}

bool onFieldBorders(SDL_Point windowPoint) {
  // Without a window no point is on a border, so notePress keeps the click for the game.
  if (!current.window) return false;
  int width = kFieldWidth;
  int height = kFieldHeight;
  SDL_GetWindowSizeInPixels(current.window, &width, &height);
  return onBorders(current.view, width, height, windowPoint.x, windowPoint.y);
}

// The open window as the other SDL files read it: its SDL window and renderer and where
// the field lies in it. window.cpp notes them; nothing here calls back into it.
#include "sdl/open_window.h"

namespace {

struct OpenWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  FieldView view;
};

OpenWindow open;

}  // namespace

void noteOpenWindow(SDL_Window* window, SDL_Renderer* renderer) {
  open.window = window;
  open.renderer = renderer;
  if (!window) open.view = FieldView{};
}

void noteFieldView(const FieldView& view) { open.view = view; }

SDL_Window* sdlWindow() { return open.window; }

SDL_Renderer* sdlRenderer() { return open.renderer; }

Uint32 windowPixelFormat(SDL_Renderer* renderer, SDL_Window* window) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    if (const SDL_Surface* surface = SDL_GetWindowSurface(window)) return surface->format->format;
  }
  return SDL_GetWindowPixelFormat(window);
}

Uint32 framePixelFormat() {
  return open.window ? windowPixelFormat(open.renderer, open.window)
                     : Uint32{SDL_PIXELFORMAT_UNKNOWN};
}

SDL_Point fieldPoint(SDL_Point windowPoint) {
  if (!open.window) return windowPoint;
  return {fieldX(open.view, windowPoint.x), fieldY(open.view, windowPoint.y)};
}

bool onFieldBorders(SDL_Point windowPoint) {
  if (!open.window) return false;
  int width = kFieldWidth;
  int height = kFieldHeight;
  SDL_GetWindowSizeInPixels(open.window, &width, &height);
  return onBorders(open.view, width, height, windowPoint.x, windowPoint.y);
}

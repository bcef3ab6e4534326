// How a drawn frame reaches the screen: straight from the window's renderer at 1x in a
// window, scaled to a whole multiple from the field-sized texture otherwise.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/field.h"
#include "sdl/window.h"

namespace {

// The part of each field row that changed since the last frame is widened once into the
// window's surface and copied down the scale's rows below it, and only the bands of
// changed rows go to the screen; the borders are painted black only when the surface
// lost them. SDL's scaled copy stretched every pixel of the field and the clear wrote
// every pixel of the screen, thirty times a second, whether anything moved or not. False,
// with nothing shown, where the surface does not suit: SDL's copy then shows the frame.
bool showChangedRows(FieldShow& show, SDL_Renderer* renderer, SDL_Window* sdlWindow,
                     const FieldView& view) {
  constexpr int kWidenRun = 32;  // field pixels compared and widened at a time
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  const int scale = view.scale;
  if (!surface || surface->format->BytesPerPixel != 4 || view.left < 0 || view.top < 0 ||
      view.left + kFieldWidth * scale > surface->w || view.top + kFieldHeight * scale > surface->h)
    return false;
  if (SDL_RenderReadPixels(renderer, nullptr, surface->format->format, show.now.data(),
                           kFieldWidth * 4) != 0)
    return false;
  const bool whole = show.whole || scale != show.shownView.scale ||
                     view.left != show.shownView.left || view.top != show.shownView.top;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  std::array<SDL_Rect, kFieldHeight> bands;  // in window pixels
  int bandCount = 0;
  for (int y = 0; y < kFieldHeight; ++y) {
    const Uint32* row = show.now.data() + static_cast<size_t>(y) * kFieldWidth;
    const Uint32* before = show.shown.data() + static_cast<size_t>(y) * kFieldWidth;
    int left = 0;
    int right = kFieldWidth;  // the changed pixels are left..right - 1
    if (!whole) {
      while (left < kFieldWidth && row[left] == before[left]) ++left;
      if (left == kFieldWidth) continue;
      while (row[right - 1] == before[right - 1]) --right;
    }
    // Within the changed part, runs of pixels that did not change are left alone.
    for (int start = left; start < right; start += kWidenRun) {
      const int count = std::min(kWidenRun, right - start);
      if (!whole && std::equal(row + start, row + start + count, before + start)) continue;
      auto* first = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<size_t>(view.top + y * scale) * surface->pitch +
                    static_cast<size_t>(view.left + start * scale) * 4;
      auto* widened = reinterpret_cast<Uint32*>(first);
      for (int x = start; x < start + count; ++x, widened += scale) std::fill_n(widened, scale, row[x]);
      for (int copy = 1; copy < scale; ++copy)
        std::memcpy(first + static_cast<size_t>(copy) * surface->pitch, first,
                    static_cast<size_t>(count * scale) * 4);
    }
    const SDL_Rect changed{view.left + left * scale, view.top + y * scale, (right - left) * scale,
                           scale};
    SDL_Rect& last = bands[bandCount > 0 ? bandCount - 1 : 0];
    if (bandCount > 0 && last.y + last.h == changed.y) {
      SDL_UnionRect(&last, &changed, &last);
    } else {
      bands[bandCount++] = changed;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(sdlWindow);
  else if (bandCount > 0)
    SDL_UpdateWindowSurfaceRects(sdlWindow, bands.data(), bandCount);
  show.now.swap(show.shown);
  show.shownView = view;
  show.whole = false;
  return true;
}

}  // namespace

void keepShownField(FieldShow& show) {
  show.now.resize(static_cast<size_t>(kFieldWidth) * kFieldHeight);
  show.shown.resize(show.now.size());
}

void showFrame(FieldShow& show, SDL_Renderer* renderer, SDL_Window* window, SDL_Texture* field,
               const FieldView& view) {
  if (!field || SDL_GetRenderTarget(renderer) != field) {
    show.whole = true;  // drawn straight to the window, over what was shown
    showRendered(renderer, window);
    return;
  }
  if (show.byHand && showChangedRows(show, renderer, window, view)) return;
  show.byHand = false;
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  clearRendered(renderer, window);
  const SDL_Rect shown{view.left, view.top, kFieldWidth * view.scale, kFieldHeight * view.scale};
  SDL_RenderCopy(renderer, field, nullptr, &shown);
  showRendered(renderer, window);
}

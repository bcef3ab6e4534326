// How a drawn frame reaches the screen: the software renderer's field surface drawn
// straight into the window's surface at 1x, widened by hand into it at other sizes; a
// window's own renderer (OpenGL, a page's) straight at 1x in a window, scaled to a whole
// multiple from the field-sized texture otherwise.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/field.h"
#include "sdl/window.h"

namespace {

// Copies count pixels to a row of the window's surface, which the game does not read
// again: where the processor can, past the cache, which spares reading each line of the
// surface in before writing it. The caller ends the frame's copies with endCopies.
void copyPast(uint8_t* to, const uint8_t* from, int count) {
#if defined(__SSE2__)
  for (; count > 0 && reinterpret_cast<uintptr_t>(to) % 16 != 0; --count, to += 4, from += 4)
    std::memcpy(to, from, 4);
  for (; count >= 4; count -= 4, to += 16, from += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  for (; count > 0; --count, to += 4, from += 4) std::memcpy(to, from, 4);
#else
  std::memcpy(to, from, static_cast<size_t>(count) * 4);
#endif
}

void endCopies() {
#if defined(__SSE2__)
  _mm_sfence();  // the copies past the cache are seen before the surface goes to the screen
#endif
}

// Widens count field pixels into the scale's rows of window pixels from first on, a piece
// at a time: widened once into a row kept in the cache, then copied to each row. A scale
// known at compile time lets the compiler widen in vector registers.
constexpr int kWidenedPiece = 1024;  // window pixels

template <int Scale>
void widenRun(const Uint32* from, int count, uint8_t* first, int pitch) {
  static_assert(Scale <= kWidenedPiece);
  constexpr int kPiece = kWidenedPiece / Scale;
  std::array<Uint32, kWidenedPiece> widened;
  for (int done = 0; done < count; done += kPiece) {
    const int n = std::min(kPiece, count - done);
    for (int x = 0; x < n; ++x)
      for (int i = 0; i < Scale; ++i) widened[x * Scale + i] = from[done + x];
    for (int copy = 0; copy < Scale; ++copy)
      copyPast(first + static_cast<size_t>(copy) * pitch + static_cast<size_t>(done) * Scale * 4,
               reinterpret_cast<const uint8_t*>(widened.data()), n * Scale);
  }
}

// Any other scale, written straight into the surface's rows.
void widenRunAtAnyScale(const Uint32* from, int count, uint8_t* first, int pitch, int scale) {
  for (int copy = 0; copy < scale; ++copy) {
    auto* widened = reinterpret_cast<Uint32*>(first + static_cast<size_t>(copy) * pitch);
    for (int x = 0; x < count; ++x, widened += scale) std::fill_n(widened, scale, from[x]);
  }
}

void widen(const Uint32* from, int count, uint8_t* first, int pitch, int scale) {
  switch (scale) {
    case 1: copyPast(first, reinterpret_cast<const uint8_t*>(from), count); break;
    case 2: widenRun<2>(from, count, first, pitch); break;
    case 3: widenRun<3>(from, count, first, pitch); break;
    case 4: widenRun<4>(from, count, first, pitch); break;
    case 6: widenRun<6>(from, count, first, pitch); break;
    default: widenRunAtAnyScale(from, count, first, pitch, scale); break;
  }
}

// Which of 64 pixels changed since the last frame, pixel i in bit i; four compared at
// once where the processor can.
uint64_t changedBits(const Uint32* now, const Uint32* before) {
  uint64_t bits = 0;
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i));
    const __m128i same = _mm_cmpeq_epi32(a, b);
    bits |= static_cast<uint64_t>(~_mm_movemask_ps(_mm_castsi128_ps(same)) & 0xf) << i;
  }
#else
  for (int i = 0; i < 64; ++i) bits |= static_cast<uint64_t>(now[i] != before[i]) << i;
#endif
  return bits;
}

// Changed pixels this close together are widened as one run: starting a run costs more
// than widening a few pixels that did not change.
constexpr int kJoinedGap = 4;

struct Run {
  int start;
  int end;  // field pixels start..end - 1
};
// Runs at least a pixel long, more than kJoinedGap apart.
constexpr int kMostRuns = kFieldWidth / (kJoinedGap + 2) + 1;
using RowRuns = std::array<Run, kMostRuns>;

// The runs of a row's pixels that changed since the last frame, in order; how many.
int findChangedRuns(const Uint32* row, const Uint32* before, RowRuns& runs) {
  static_assert(kFieldWidth % 64 == 0);
  int count = 0;
  for (int word = 0; word < kFieldWidth / 64; ++word) {
    uint64_t bits = changedBits(row + word * 64, before + word * 64);
    while (bits != 0) {
      const int low = std::countr_zero(bits);
      const int length = std::countr_one(bits >> low);
      const Run run{word * 64 + low, word * 64 + low + length};
      if (count > 0 && run.start - runs[count - 1].end <= kJoinedGap)
        runs[count - 1].end = run.end;
      else
        runs[count++] = run;
      bits = low + length < 64 ? bits & (~uint64_t{0} << (low + length)) : 0;
    }
  }
  return count;
}

// The surface lost what was shown, or the field moved or rescaled in it: the borders and
// every row go again.
bool mustShowWhole(const FieldShow& show, const FieldView& view) {
  return show.whole || view.scale != show.shownView.scale ||
         view.left != show.shownView.left || view.top != show.shownView.top;
}

// The pixels of each field row that changed since the last frame are widened into the
// window's surface, once into a row and copied down the scale's rows below it, and only
// the bands of changed rows go to the screen; the borders are painted black only when the
// surface lost them. SDL's scaled copy stretched every pixel of the field and the clear
// wrote every pixel of the screen, thirty times a second, whether anything moved or not.
// False, with nothing shown, where the surfaces do not suit.
bool showChangedRows(FieldShow& show, SDL_Window* sdlWindow, const SDL_Surface* field,
                     const FieldView& view) {
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  const int scale = view.scale;
  if (!surface || surface->format->BytesPerPixel != 4 ||
      field->format->format != surface->format->format || field->w != kFieldWidth ||
      field->h != kFieldHeight || field->pitch != kFieldWidth * 4 || view.left < 0 ||
      view.top < 0 || view.left + kFieldWidth * scale > surface->w ||
      view.top + kFieldHeight * scale > surface->h)
    return false;
  const bool whole = mustShowWhole(show, view);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  std::array<SDL_Rect, kFieldHeight> bands;  // in window pixels
  int bandCount = 0;
  RowRuns runs;
  for (int y = 0; y < kFieldHeight; ++y) {
    const auto* row =
        static_cast<const Uint32*>(field->pixels) + static_cast<size_t>(y) * kFieldWidth;
    Uint32* shown = show.shown.data() + static_cast<size_t>(y) * kFieldWidth;
    int count = 0;
    if (whole)
      runs[count++] = {0, kFieldWidth};
    else
      count = findChangedRuns(row, shown, runs);
    if (count == 0) continue;
    for (int i = 0; i < count; ++i)
      widen(row + runs[i].start, runs[i].end - runs[i].start,
            static_cast<uint8_t*>(surface->pixels) +
                static_cast<size_t>(view.top + y * scale) * surface->pitch +
                static_cast<size_t>(view.left + runs[i].start * scale) * 4,
            surface->pitch, scale);
    const int first = runs[0].start;
    const int last = runs[count - 1].end;
    std::copy(row + first, row + last, shown + first);
    const SDL_Rect band{view.left + first * scale, view.top + y * scale, (last - first) * scale,
                        scale};
    SDL_Rect& previous = bands[bandCount > 0 ? bandCount - 1 : 0];
    if (bandCount > 0 && previous.y + previous.h == band.y) {
      SDL_UnionRect(&previous, &band, &previous);
    } else {
      bands[bandCount++] = band;
    }
  }
  endCopies();
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(sdlWindow);
  else if (bandCount > 0)
    SDL_UpdateWindowSurfaceRects(sdlWindow, bands.data(), bandCount);
  show.shownView = view;
  show.whole = false;
  return true;
}

// A field drawn straight into the window's surface (placeDrawnField) needs only showing.
// Should the surface have been made anew since, what was drawn went with the old one: the
// field goes back to its own pixels, and shows from the next frame on, which is drawn
// whole because the field moved.
bool showStraightField(FieldShow& show, SDL_Window* sdlWindow, SDL_Surface* field) {
  if (!show.straight) return false;
  const SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  if (!surface || surface->pixels != show.straight) {
    field->pixels = show.own.data();
    show.straight = nullptr;
    show.whole = true;
    return true;
  }
  SDL_UpdateWindowSurface(sdlWindow);
  show.whole = false;
  show.shownView = FieldView{};
  return true;
}

// At 1x a plain copy of the whole field costs less than finding what changed in it.
bool showWholeField(FieldShow& show, SDL_Window* sdlWindow, SDL_Surface* field,
                    const FieldView& view) {
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
  if (!surface || view.scale != 1 || surface->format->BytesPerPixel != 4 ||
      field->format->format != surface->format->format || field->w != kFieldWidth ||
      field->h != kFieldHeight || view.left < 0 || view.top < 0 ||
      view.left + kFieldWidth > surface->w || view.top + kFieldHeight > surface->h)
    return false;
  const bool whole = mustShowWhole(show, view);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  for (int y = 0; y < kFieldHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                    static_cast<size_t>(view.top + y) * surface->pitch +
                    static_cast<size_t>(view.left) * 4,
                static_cast<const uint8_t*>(field->pixels) + static_cast<size_t>(y) * field->pitch,
                static_cast<size_t>(kFieldWidth) * 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const SDL_Rect shown{view.left, view.top, kFieldWidth, kFieldHeight};
  if (whole)
    SDL_UpdateWindowSurface(sdlWindow);
  else
    SDL_UpdateWindowSurfaceRects(sdlWindow, &shown, 1);
  // A scale other than 1 next shows every row again: what it would compare with is old.
  show.whole = false;
  show.shownView = view;
  return true;
}

}  // namespace

void keepShownField(FieldShow& show) {
  show.shown.resize(static_cast<size_t>(kFieldWidth) * kFieldHeight);
  show.own.resize(static_cast<size_t>(kFieldWidth) * kFieldHeight);
}

bool placeDrawnField(FieldShow& show, SDL_Window* window, SDL_Surface* field,
                     const FieldView& view) {
  const SDL_Surface* surface = show.byHand ? SDL_GetWindowSurface(window) : nullptr;
  const bool straight = surface && view.scale == 1 && view.left == 0 && view.top == 0 &&
                        surface->w == kFieldWidth && surface->h == kFieldHeight &&
                        surface->pitch == field->pitch && !SDL_MUSTLOCK(surface) &&
                        surface->format->format == field->format->format;
  void* pixels = straight ? surface->pixels : show.own.data();
  if (field->pixels == pixels) return false;
  field->pixels = pixels;
  show.straight = straight ? pixels : nullptr;
  show.whole = true;
  return true;
}

void showDrawnField(FieldShow& show, SDL_Window* window, SDL_Surface* field,
                    const FieldView& view) {
  if (showStraightField(show, window, field)) return;
  if (show.byHand && (showWholeField(show, window, field, view) ||
                      showChangedRows(show, window, field, view)))
    return;
  show.byHand = false;
  // SDL's scaled blit, which converts between formats, every frame whole.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect shown{view.left, view.top, kFieldWidth * view.scale, kFieldHeight * view.scale};
  SDL_BlitScaled(field, nullptr, surface, &shown);
  SDL_UpdateWindowSurface(window);
  show.whole = false;  // shown whole: a still frame after it needs no drawing
}

void showFrame(SDL_Renderer* renderer, SDL_Window* window, SDL_Texture* field,
               const FieldView& view) {
  if (!field || SDL_GetRenderTarget(renderer) != field) {
    showRendered(renderer, window);
    return;
  }
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  clearRendered(renderer, window);
  const SDL_Rect shown{view.left, view.top, kFieldWidth * view.scale, kFieldHeight * view.scale};
  SDL_RenderCopy(renderer, field, nullptr, &shown);
  showRendered(renderer, window);
}

// usage: vexmarch-frame-pixels-test (node vexmarch-frame-pixels-test.js in a page's build)
// The kit's own fill and copy loops (pixels/frame_pixels.h) against SDL's software
// renderer drawing the same calls into a frame of the same format: every pixel must
// match, in each channel order a window's frame comes in (a desktop's, a page's). The
// frames start as noise, and the cases reach each edge of the frame, the rows' ends that
// are not a whole four pixels, and every blend from clear to covering.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pixels/frame_pixels.h"

namespace {

constexpr int kWidth = 37;  // rows of no whole four pixels
constexpr int kHeight = 23;
constexpr int kSide = 13;   // the picture's

uint32_t noise = 12345;
uint32_t nextNoise() {
  noise = noise * 1664525u + 1013904223u;
  return noise;
}

struct Frames {
  SDL_Surface* sdl;
  SDL_Renderer* renderer;
  std::vector<uint32_t> ours;
};

// Both frames the same noise, every byte of it.
void fillWithNoise(Frames& frames) {
  auto* pixels = static_cast<uint32_t*>(frames.sdl->pixels);
  for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = frames.ours[i] = nextNoise();
}

int failures = 0;

void expectSame(const Frames& frames, const char* what) {
  const auto* pixels = static_cast<const uint32_t*>(frames.sdl->pixels);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    if (pixels[i] == frames.ours[i]) continue;
    std::printf("%s: pixel %d, %d is %08x, SDL draws %08x\n", what, i % kWidth, i / kWidth,
                frames.ours[i], pixels[i]);
    ++failures;
    return;
  }
}

struct FillCase {
  SDL_Rect rect;
  SDL_Color colour;
  SDL_BlendMode mode;  // the game's: none only when covering
};

constexpr std::array<SDL_Rect, 8> kRects{{
    {3, 2, 30, 17},    // inside, 30 wide: seven fours and two more
    {-5, -4, 12, 9},   // over the top left corner
    {30, 18, 20, 20},  // over the bottom right corner
    {0, 0, kWidth, kHeight},
    {8, 5, 0, 0},      // SDL draws a pixel for a rectangle of none
    {9, 6, 1, 7},
    {-20, 3, 10, 4},   // wholly outside
    {5, 22, 31, 1},    // the last row
}};

constexpr std::array<Uint8, 9> kAlphas{0, 1, 64, 127, 128, 179, 200, 254, 255};

// A picture of clear and solid pixels, colours noise, as the doubled invaders are.
std::array<uint32_t, kSide * kSide> solidPicture() {
  std::array<uint32_t, kSide * kSide> picture{};
  for (uint32_t& pixel : picture)
    pixel = (nextNoise() & 0x00ffffffu) | (nextNoise() % 3 != 0 ? 0xff000000u : 0);
  return picture;
}

struct CopyCase {
  SDL_Rect part;  // of the picture
  int x, y;
};

constexpr std::array<CopyCase, 6> kCopies{{
    {{0, 0, kSide, kSide}, 4, 3},
    {{2, 1, 9, 10}, 1, 2},
    {{0, 0, kSide, kSide}, -6, -3},  // cut at the top left
    {{0, 0, kSide, kSide}, 30, 16},  // cut at the bottom right
    {{3, 3, 5, 1}, 0, 22},
    {{0, 0, kSide, kSide}, 40, 0},   // wholly outside
}};

// A frame's format with the format of the sprites drawn into it: its own, alpha on top.
struct FrameFormat {
  Uint32 frame;
  Uint32 sprite;
  const char* name;
};

constexpr std::array<FrameFormat, 2> kFormats{{
    {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888, "XRGB8888"},  // a desktop's window
    {SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_ABGR8888, "XBGR8888"},  // a page's canvas
}};

void checkFormat(const FrameFormat& format) {
  Frames frames{SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format.frame), nullptr,
                std::vector<uint32_t>(kWidth * kHeight)};
  if (!frames.sdl || frames.sdl->pitch != kWidth * 4 ||
      !(frames.renderer = SDL_CreateSoftwareRenderer(frames.sdl))) {
    std::printf("%s: no software renderer: %s\n", format.name, SDL_GetError());
    ++failures;
    return;
  }
  const FramePixels ours{frames.ours.data(), kWidth, kHeight};
  char what[200];

  for (const SDL_Rect& rect : kRects) {
    for (const Uint8 a : kAlphas) {
      for (const SDL_BlendMode mode : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE}) {
        if (mode == SDL_BLENDMODE_NONE && a != 255) continue;
        const SDL_Color colour{static_cast<Uint8>(nextNoise()), static_cast<Uint8>(nextNoise()),
                               static_cast<Uint8>(nextNoise()), a};
        fillWithNoise(frames);
        SDL_SetRenderDrawBlendMode(frames.renderer, mode);
        SDL_SetRenderDrawColor(frames.renderer, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(frames.renderer, &rect);
        SDL_RenderFlush(frames.renderer);
        fillFrame(ours, rect.x, rect.y, rect.w, rect.h,
                  SDL_MapRGB(frames.sdl->format, colour.r, colour.g, colour.b), a);
        std::snprintf(what, sizeof what, "%s: fill of %d, %d, %d by %d in %d, %d, %d at %d%s",
                      format.name, rect.x, rect.y, rect.w, rect.h, colour.r, colour.g, colour.b,
                      a, mode == SDL_BLENDMODE_NONE ? " unblended" : "");
        expectSame(frames, what);
      }
    }
  }

  const std::array<uint32_t, kSide * kSide> picture = solidPicture();
  SDL_Texture* texture = SDL_CreateTexture(frames.renderer, format.sprite,
                                           SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  if (!texture || SDL_UpdateTexture(texture, nullptr, picture.data(), kSide * 4) != 0) {
    std::printf("%s: no texture: %s\n", format.name, SDL_GetError());
    ++failures;
    return;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (const CopyCase& copy : kCopies) {
    for (const Uint8 opacity : kAlphas) {
      fillWithNoise(frames);
      SDL_SetTextureAlphaMod(texture, opacity);
      const SDL_Rect target{copy.x, copy.y, copy.part.w, copy.part.h};
      SDL_RenderCopy(frames.renderer, texture, &copy.part, &target);
      SDL_RenderFlush(frames.renderer);
      copySolidToFrame(ours, picture.data(), kSide, copy.part.x, copy.part.y, copy.part.w,
                       copy.part.h, copy.x, copy.y, opacity);
      std::snprintf(what, sizeof what, "%s: copy of %d, %d, %d by %d to %d, %d at %d",
                    format.name, copy.part.x, copy.part.y, copy.part.w, copy.part.h, copy.x,
                    copy.y, opacity);
      expectSame(frames, what);
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(frames.renderer);
  SDL_FreeSurface(frames.sdl);
}

}  // namespace

int main() {
  for (const FrameFormat& format : kFormats) checkFormat(format);
  if (failures == 0) std::printf("The kit's fills and copies draw SDL's pixels\n");
  return failures == 0 ? 0 : 1;
}

/*
 * Loads PNG files into SDL textures and draws them, along with plain rectangles and lines, on the
 * one open window's renderer. A picture starts empty, gets its texture from loadImage and keeps
 * its tint separately, so a reload does not reset the tint. The draw calls do nothing while there
 * is no renderer, and the two that draw an image also skip a null or empty picture. Each draw sets
 * the blend mode and colours it needs, because SDL keeps those settings from one call to the next.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/loaders.h"
#include "platform/platform.h"
#include "platform/sdl_window.h"

struct Picture {
  SDL_Texture* texture = nullptr;  // nullptr while no image is loaded
  float tint[4] = {1, 1, 1, 1};
};

namespace {

// Rounds to the nearest step: 0.5 gives 127.5 and so 128. Values outside 0 to 1 are clamped first,
// as the cast to a byte would wrap them.
Uint8 toByte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The corners are truncated before the size is taken, so two source areas that share an edge
// neither overlap nor leave a gap: 1.9 to 4.1 becomes x 1 with width 3, and the next area starts
// at 4.
SDL_Rect sourceRect(float sx1, float sy1, float sx2, float sy2) {
  const int x = static_cast<int>(sx1);
  const int y = static_cast<int>(sy1);
  return {x, y, static_cast<int>(sx2) - x, static_cast<int>(sy2) - y};
}

void freeTexture(Picture* picture) {
  if (picture->texture) SDL_DestroyTexture(picture->texture);
  picture->texture = nullptr;
}

}  // namespace

Picture* createPicture() { return new Picture; }

// Without keepAlpha the picture is opaque; the game's pictures are all 8 bits per channel
// whatever fullColour asks.
bool loadImage(Picture* picture, const char* path, bool, bool keepAlpha) {
  // The old image goes first, so a load that fails leaves the picture empty and not showing its
  // former image.
  freeTexture(picture);
  Image image;
  if (!decodePngFile(path, image)) return false;
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return false;
  if (!keepAlpha)
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  // The rows are packed without padding, four bytes a pixel, hence the pitch of width * 4.
  if (!texture || SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
    std::fprintf(stderr, "vexmarch: %s: cannot make a texture: %s\n", path, SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    return false;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  // Stored only once its pixels are in, so no draw can meet a half-made texture.
  picture->texture = texture;
  return true;
}

void drawOpaque(Picture* picture, float sx1, float sy1, float sx2, float sy2, int dx, int dy,
                bool flipX, bool flipY) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!picture || !picture->texture || !renderer) return;
  const SDL_Rect source = sourceRect(sx1, sy1, sx2, sy2);
  const SDL_Rect target{dx, dy, source.w, source.h};
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // An earlier drawBlended may have left its blending, tint and alpha on this same texture; all
  // three are reset here.
  SDL_SetTextureBlendMode(picture->texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(picture->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(picture->texture, 255);
  SDL_RenderCopyEx(renderer, picture->texture, &source, &target, 0, nullptr,
                   static_cast<SDL_RendererFlip>(flip));
}

void drawBlended(Picture* picture, float sx1, float sy1, float sx2, float sy2, float dx1, float dy1,
                 float dx2, float dy2, float alpha, float angle) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!picture || !picture->texture || !renderer) return;
  const SDL_Rect source = sourceRect(sx1, sy1, sx2, sy2);
  // The target has its own size, so the source is stretched to fit it, and the null centre below
  // turns it about the target's middle, clockwise in degrees.
  const SDL_FRect target{dx1, dy1, dx2 - dx1, dy2 - dy1};
  const float* tint = picture->tint;
  SDL_SetTextureBlendMode(picture->texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(picture->texture, toByte(tint[0]), toByte(tint[1]), toByte(tint[2]));
  // The two alphas multiply: 0.5 and 0.5 give 0.25, which is byte 64.
  SDL_SetTextureAlphaMod(picture->texture, toByte(tint[3] * alpha));
  SDL_RenderCopyExF(renderer, picture->texture, &source, &target, angle, nullptr, SDL_FLIP_NONE);
}

void setTint(Picture* picture, float r, float g, float b, float a) {
  if (!picture) return;
  picture->tint[0] = std::clamp(r, 0.0f, 1.0f);
  picture->tint[1] = std::clamp(g, 0.0f, 1.0f);
  picture->tint[2] = std::clamp(b, 0.0f, 1.0f);
  picture->tint[3] = std::clamp(a, 0.0f, 1.0f);
}

// Plain shapes need no image, so they draw through any picture, even a missing one.
void fillRect(Picture*, float x1, float y1, float x2, float y2, float r, float g, float b,
              float a) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return;
  // The corners may come in either order. The right and bottom edges are exclusive: x from 10.2 to
  // 13.9 fills columns 10 to 12. Floor keeps the rounding even across zero, where a cast would
  // turn -0.5 into 0 and not -1.
  const int left = static_cast<int>(std::floor(std::min(x1, x2)));
  const int top = static_cast<int>(std::floor(std::min(y1, y2)));
  const int right = static_cast<int>(std::floor(std::max(x1, x2)));
  const int bottom = static_cast<int>(std::floor(std::max(y1, y2)));
  const SDL_Rect rect{left, top, right - left, bottom - top};
  // At full alpha blending would give the same colour, so the pixels are simply overwritten.
  SDL_SetRenderDrawBlendMode(renderer, a == 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, toByte(r), toByte(g), toByte(b), toByte(a));
  SDL_RenderFillRect(renderer, &rect);
}

void drawLine(Picture*, float x1, float y1, float x2, float y2, float r, float g, float b,
              float a) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, toByte(r), toByte(g), toByte(b), toByte(a));
  SDL_RenderDrawLineF(renderer, x1, y1, x2, y2);
}

void destroyPicture(Picture* picture) {
  if (!picture) return;
  freeTexture(picture);
  delete picture;
}

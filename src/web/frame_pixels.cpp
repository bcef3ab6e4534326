#include "web/frame_pixels.h"

#include <wasm_simd128.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint32_t kColourBytes = 0x00ffffffu;  // what SDL's blends leave of a frame pixel

// x / 255 in each 16-bit lane, whole, for x up to 255 * 255: SDL's divisions.
v128_t by255(v128_t x) {
  const v128_t rounding = wasm_i16x8_add(wasm_u16x8_shr(x, 8), wasm_i16x8_splat(1));
  return wasm_u16x8_shr(wasm_i16x8_add(x, rounding), 8);
}

// Each byte of four pixels times `times` (in every 16-bit lane), whole divided by 255.
v128_t scaledBytes(v128_t pixels, v128_t times) {
  const v128_t low = by255(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(pixels), times));
  const v128_t high = by255(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(pixels), times));
  return wasm_u8x16_narrow_i16x8(low, high);
}

uint32_t scaledBytes(uint32_t pixel, uint32_t times) {
  return (pixel & 0xff) * times / 255u | ((pixel >> 8 & 0xff) * times / 255u) << 8 |
         ((pixel >> 16 & 0xff) * times / 255u) << 16 | ((pixel >> 24) * times / 255u) << 24;
}

}  // namespace

// SDL premultiplies the colour by a, then takes frame * (255 - a) / 255 plus it in each
// channel, and writes no top byte.
void fillFrame(const FramePixels& frame, int x, int y, int w, int h, uint8_t r, uint8_t g,
               uint8_t b, uint8_t a) {
  const int left = std::max(0, x);
  const int top = std::max(0, y);
  const int right = std::min(frame.width, x + std::max(w, 1));
  const int bottom = std::min(frame.height, y + std::max(h, 1));
  const uint32_t kept = 255u - a;
  const uint32_t colour = scaledBytes(uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16, a);
  const v128_t frameTimes = wasm_i16x8_splat(static_cast<int16_t>(kept));
  const v128_t colourBytes = wasm_i32x4_splat(static_cast<int32_t>(kColourBytes));
  const v128_t added = wasm_i32x4_splat(static_cast<int32_t>(colour));
  for (int row = top; row < bottom; ++row) {
    uint32_t* to = frame.pixels + static_cast<ptrdiff_t>(row) * frame.width;
    int i = left;
    for (; i + 4 <= right; i += 4) {
      const v128_t under = scaledBytes(wasm_v128_load(to + i), frameTimes);
      wasm_v128_store(to + i, wasm_i8x16_add(wasm_v128_and(under, colourBytes), added));
    }
    for (; i < right; ++i) to[i] = (scaledBytes(to[i], kept) & kColourBytes) + colour;
  }
}

// Unfaded, a solid pixel takes the picture's pixel, top byte and all, and a clear one
// leaves the frame's, as SDL's does: four pixels are chosen at a time by their top bit.
// Faded, SDL fades the picture's alpha to opacity and premultiplies by it: a solid pixel
// becomes picture * opacity / 255 plus frame * (255 - opacity) / 255, a clear one keeps
// the frame's colour, and every one loses its top byte.
void copySolidToFrame(const FramePixels& frame, const uint32_t* pixels, int pitch, int partX,
                      int partY, int w, int h, int x, int y, uint8_t opacity) {
  const int left = std::max(0, -x);
  const int top = std::max(0, -y);
  const int right = std::min(w, frame.width - x);
  const int bottom = std::min(h, frame.height - y);
  const uint32_t kept = 255u - opacity;
  const v128_t pictureTimes = wasm_i16x8_splat(static_cast<int16_t>(opacity));
  const v128_t frameTimes = wasm_i16x8_splat(static_cast<int16_t>(kept));
  const v128_t colourBytes = wasm_i32x4_splat(static_cast<int32_t>(kColourBytes));
  for (int row = top; row < bottom; ++row) {
    const uint32_t* from = pixels + static_cast<ptrdiff_t>(partY + row) * pitch + partX;
    uint32_t* to = frame.pixels + static_cast<ptrdiff_t>(y + row) * frame.width + x;
    int i = left;
    if (opacity == 255) {
      for (; i + 4 <= right; i += 4) {
        const v128_t picture = wasm_v128_load(from + i);
        const v128_t solid = wasm_i32x4_shr(picture, 31);
        wasm_v128_store(to + i, wasm_v128_bitselect(picture, wasm_v128_load(to + i), solid));
      }
      for (; i < right; ++i)
        if (from[i] >> 24 != 0) to[i] = from[i];
      continue;
    }
    for (; i + 4 <= right; i += 4) {
      const v128_t picture = wasm_v128_load(from + i);
      const v128_t under = wasm_v128_load(to + i);
      const v128_t faded =
          wasm_i8x16_add(scaledBytes(picture, pictureTimes), scaledBytes(under, frameTimes));
      const v128_t solid = wasm_i32x4_shr(picture, 31);
      wasm_v128_store(to + i, wasm_v128_and(wasm_v128_bitselect(faded, under, solid), colourBytes));
    }
    for (; i < right; ++i) {
      const uint32_t faded = scaledBytes(from[i], opacity) + scaledBytes(to[i], kept);
      to[i] = (from[i] >> 24 != 0 ? faded : to[i]) & kColourBytes;
    }
  }
}

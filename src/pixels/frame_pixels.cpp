#include "pixels/frame_pixels.h"

#include <algorithm>
#include <cstddef>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kColourBytes = 0x00ffffffu;  // what SDL's blends leave of a frame pixel

uint32_t scaledBytes(uint32_t pixel, uint32_t times) {
  return (pixel & 0xff) * times / 255u | ((pixel >> 8 & 0xff) * times / 255u) << 8 |
         ((pixel >> 16 & 0xff) * times / 255u) << 16 | ((pixel >> 24) * times / 255u) << 24;
}

// Four pixels in a vector register, with the few operations the loops need, where the
// processor has them. Each loop below runs four pixels at a time up to the last whole four
// of its row and returns where it stopped; without them it returns at once, and the
// callers take every pixel one at a time.
#if defined(__wasm_simd128__)
using Four = v128_t;
Four loadFour(const uint32_t* from) { return wasm_v128_load(from); }
void storeFour(uint32_t* to, Four v) { wasm_v128_store(to, v); }
Four splat(uint32_t value) { return wasm_i32x4_splat(static_cast<int32_t>(value)); }
Four splatHalves(uint32_t value) { return wasm_i16x8_splat(static_cast<int16_t>(value)); }
Four lowBytes(Four v) { return wasm_u16x8_extend_low_u8x16(v); }
Four highBytes(Four v) { return wasm_u16x8_extend_high_u8x16(v); }
Four narrowed(Four low, Four high) { return wasm_u8x16_narrow_i16x8(low, high); }
Four timesHalves(Four a, Four b) { return wasm_i16x8_mul(a, b); }
Four plusHalves(Four a, Four b) { return wasm_i16x8_add(a, b); }
Four halvesDown8(Four v) { return wasm_u16x8_shr(v, 8); }
Four plusBytes(Four a, Four b) { return wasm_i8x16_add(a, b); }
Four both(Four a, Four b) { return wasm_v128_and(a, b); }
Four solidOnes(Four v) { return wasm_i32x4_shr(v, 31); }
Four chosen(Four ifSet, Four ifClear, Four mask) {
  return wasm_v128_bitselect(ifSet, ifClear, mask);
}
#elif defined(__SSE2__)
using Four = __m128i;
Four loadFour(const uint32_t* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
void storeFour(uint32_t* to, Four v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }
Four splat(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
Four splatHalves(uint32_t value) { return _mm_set1_epi16(static_cast<short>(value)); }
Four lowBytes(Four v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
Four highBytes(Four v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
Four narrowed(Four low, Four high) { return _mm_packus_epi16(low, high); }
Four timesHalves(Four a, Four b) { return _mm_mullo_epi16(a, b); }
Four plusHalves(Four a, Four b) { return _mm_add_epi16(a, b); }
Four halvesDown8(Four v) { return _mm_srli_epi16(v, 8); }
Four plusBytes(Four a, Four b) { return _mm_add_epi8(a, b); }
Four both(Four a, Four b) { return _mm_and_si128(a, b); }
Four solidOnes(Four v) { return _mm_srai_epi32(v, 31); }
Four chosen(Four ifSet, Four ifClear, Four mask) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}
#endif

#if defined(__wasm_simd128__) || defined(__SSE2__)
// x / 255 in each 16-bit lane, whole, for x up to 255 * 255: SDL's divisions.
Four by255(Four x) {
  return halvesDown8(plusHalves(x, plusHalves(halvesDown8(x), splatHalves(1))));
}

// Each byte of four pixels times `times` (in every 16-bit lane), whole divided by 255.
Four scaledBytes(Four pixels, Four times) {
  return narrowed(by255(timesHalves(lowBytes(pixels), times)),
                  by255(timesHalves(highBytes(pixels), times)));
}

int fillFours(uint32_t* to, int i, int end, uint32_t kept, uint32_t added) {
  const Four frameTimes = splatHalves(kept);
  const Four colourBytes = splat(kColourBytes);
  const Four addedFour = splat(added);
  for (; i + 4 <= end; i += 4)
    storeFour(to + i,
              plusBytes(both(scaledBytes(loadFour(to + i), frameTimes), colourBytes), addedFour));
  return i;
}

int copySolidFours(const uint32_t* from, uint32_t* to, int i, int end) {
  for (; i + 4 <= end; i += 4) {
    const Four picture = loadFour(from + i);
    storeFour(to + i, chosen(picture, loadFour(to + i), solidOnes(picture)));
  }
  return i;
}

int fadeSolidFours(const uint32_t* from, uint32_t* to, int i, int end, uint32_t opacity) {
  const Four pictureTimes = splatHalves(opacity);
  const Four frameTimes = splatHalves(255u - opacity);
  const Four colourBytes = splat(kColourBytes);
  for (; i + 4 <= end; i += 4) {
    const Four picture = loadFour(from + i);
    const Four under = loadFour(to + i);
    const Four faded =
        plusBytes(scaledBytes(picture, pictureTimes), scaledBytes(under, frameTimes));
    storeFour(to + i, both(chosen(faded, under, solidOnes(picture)), colourBytes));
  }
  return i;
}
#else
int fillFours(uint32_t*, int i, int, uint32_t, uint32_t) { return i; }
int copySolidFours(const uint32_t*, uint32_t*, int i, int) { return i; }
int fadeSolidFours(const uint32_t*, uint32_t*, int i, int, uint32_t) { return i; }
#endif

}  // namespace

// SDL premultiplies the colour by a, then takes frame * (255 - a) / 255 plus it in each
// channel, and writes no top byte; covering, it writes the colour alone.
void fillFrame(const FramePixels& frame, int x, int y, int w, int h, uint32_t colour, uint8_t a) {
  const int left = std::max(0, x);
  const int top = std::max(0, y);
  const int right = std::min(frame.width, x + std::max(w, 1));
  const int bottom = std::min(frame.height, y + std::max(h, 1));
  const uint32_t kept = 255u - a;
  const uint32_t added = scaledBytes(colour & kColourBytes, a);
  for (int row = top; row < bottom; ++row) {
    uint32_t* to = frame.pixels + static_cast<ptrdiff_t>(row) * frame.width;
    if (a == 255) {  // covering: nothing of the frame is kept
      std::fill_n(to + left, std::max(0, right - left), added);
      continue;
    }
    for (int i = fillFours(to, left, right, kept, added); i < right; ++i)
      to[i] = (scaledBytes(to[i], kept) & kColourBytes) + added;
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
  for (int row = top; row < bottom; ++row) {
    const uint32_t* from = pixels + static_cast<ptrdiff_t>(partY + row) * pitch + partX;
    uint32_t* to = frame.pixels + static_cast<ptrdiff_t>(y + row) * frame.width + x;
    if (opacity == 255) {
      for (int i = copySolidFours(from, to, left, right); i < right; ++i)
        if (from[i] >> 24 != 0) to[i] = from[i];
      continue;
    }
    for (int i = fadeSolidFours(from, to, left, right, opacity); i < right; ++i) {
      const uint32_t faded = scaledBytes(from[i], opacity) + scaledBytes(to[i], kept);
      to[i] = (from[i] >> 24 != 0 ? faded : to[i]) & kColourBytes;
    }
  }
}

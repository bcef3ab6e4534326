// The SDL kit's own loops over the frame the software renderer draws into, for what SDL's
// loops do slowly: four pixels at a time (SSE2 on a desktop, WebAssembly SIMD in a page,
// one at a time elsewhere), to the very pixels SDL's would give. A frame pixel is 32 bits
// with its top byte unused; the other three are its colour in the frame's own order.
#pragma once

#include <cstdint>

struct FramePixels {
  uint32_t* pixels;
  int width;  // pixels a row, and the row's length in memory
  int height;
};

// SDL's fill of x, y, w by h (a rectangle narrower or lower than a pixel is a pixel wide
// or high) in `colour` (the frame's channel order, top byte 0) blended by a, 255 covering
// what lies below.
void fillFrame(const FramePixels& frame, int x, int y, int w, int h, uint32_t colour, uint8_t a);

// SDL's blended copy of the w by h part at partX, partY of a picture of clear and solid
// pixels (in the frame's channel order, the alpha, 0 or 255, in each pixel's top byte;
// `pitch` pixels a row) to x, y, unscaled and faded to `opacity` (255: not at all).
void copySolidToFrame(const FramePixels& frame, const uint32_t* pixels, int pitch, int partX,
                      int partY, int w, int h, int x, int y, uint8_t opacity);

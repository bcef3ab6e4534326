// The page's own loops over the frame the software renderer draws into, for what SDL's
// loops do many times slower in WebAssembly: four pixels at a time, to the very pixels
// SDL's would give. A frame pixel is 32 bits, red in the lowest byte, the top byte unused.
#pragma once

#include <cstdint>

struct FramePixels {
  uint32_t* pixels;
  int width;  // pixels a row, and the row's length in memory
  int height;
};

// SDL's fill of x, y, w by h (a rectangle narrower or lower than a pixel is a pixel wide
// or high) in r, g, b blended by a, 255 covering what lies below.
void fillFrame(const FramePixels& frame, int x, int y, int w, int h, uint8_t r, uint8_t g,
               uint8_t b, uint8_t a);

// SDL's blended copy of the w by h part at partX, partY of a picture of clear and solid
// pixels (the alpha, 0 or 255, in each pixel's top byte; `pitch` pixels a row) to x, y,
// unscaled and faded to `opacity` (255: not at all).
void copySolidToFrame(const FramePixels& frame, const uint32_t* pixels, int pitch, int partX,
                      int partY, int w, int h, int x, int y, uint8_t opacity);

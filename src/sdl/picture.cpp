#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "decoders/loaders.h"
#include "kit/platform.h"
#include "pixels/frame_pixels.h"
#include "sdl/window.h"

struct Picture {
  SDL_Texture* texture = nullptr;  // nullptr while no image is loaded
  SDL_Texture* doubled = nullptr;  // twice the size for the software renderer: see drawBlended
  // The doubled copy's own pixels where their alpha lies in the top byte, for the kit's
  // own copy of clear and solid pixels (copySolidToFrame); empty otherwise.
  std::vector<Uint32> doubledPixels;
  int doubledWidth = 0;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;  // the textures' pixels
  std::array<float, 4> tint{1, 1, 1, 1};
  SDL_Rect shown{0, 0, 0, 0};  // holds every pixel that is not fully transparent
  bool trimCopies = false;     // on the software renderer: see drawBlended
  // A small clear-or-solid picture in the texture's format, with the shifts of its red,
  // green and blue bytes, for its tinted copies (see tintedCopy); empty for the others.
  std::vector<Uint32> pixels;
  int width = 0;
  int height = 0;
  std::array<int, 3> channelShift{};
};

namespace {

// One kit drawing call with everything that decides its pixels: a picture's tint is taken
// at the call, and the pictures loaded so far are counted, as a load changes a picture
// under the same pointer.
struct DrawCall {
  enum class Kind : uint8_t { Clear, Opaque, Blended, Rect, Line } kind = Kind::Clear;
  bool flipX = false;
  bool flipY = false;
  Picture* picture = nullptr;
  std::array<float, 10> numbers{};
  std::array<float, 4> tint{};
  bool operator==(const DrawCall&) const = default;
};

// Room for the busiest frame several times over; a frame with more calls than this is
// drawn as it comes and counts as new.
constexpr size_t kMaxKeptCalls = 16384;

struct KeptFrame {
  std::vector<DrawCall> calls;
  unsigned loads = 0;  // pictures loaded when the frame was drawn
  bool whole = true;   // every call of the frame is in calls
};

// The frame the software renderer draws into (the kit's field surface, a page's window
// surface) when its pixels are plain 32 bits with the top byte unused and the shortcuts
// are on: the kit's own loops (pixels/frame_pixels.h) then fill rectangles and copy
// clear-and-solid sprites into it, to SDL's pixels, several times faster than SDL's
// generic blend and the set-up of a blit for every copy. Found once a frame, before its
// calls are drawn; no pixels while drawing goes through SDL alone.
struct OwnFrame {
  FramePixels pixels{nullptr, 0, 0};
  const SDL_PixelFormat* format = nullptr;
  Uint32 solidFormat = SDL_PIXELFORMAT_UNKNOWN;  // a sprite's that it takes as it lies
};
OwnFrame ownFrame;

KeptFrame kept;   // this frame's, until presentFrame
KeptFrame drawn;  // the frame drawn last
bool drawingNow = false;  // the list is full: calls draw at once
unsigned pictureLoads = 0;

// Sprites are 16 by 16; a doubled copy costs four times its picture, so larger pictures
// go without one.
constexpr int kMaxDoubledSide = 64;

bool shortcutsOn = true;

// The software renderer tints a picture pixel by pixel at every copy in a generic loop,
// several times the cost of its plain blend; a damaged fleet is hundreds of tinted copies
// a frame. So a sprite is tinted once at the size it is drawn (doubled, or stretched a
// pixel short of that where its place is not whole) into a slot of this table, found
// again by picture, tint and size while the slot keeps them, and copied without a tint
// or a stretch. SDL tints a channel to c * m / 255 and a solid pixel then covers what
// lies below, so the copy draws the very pixels of the tinted one.
constexpr int kTintedSide = 32;  // a 16 by 16 sprite doubled
constexpr size_t kTintSlots = 256;

struct TintSlot {
  SDL_Texture* texture = nullptr;
  const Picture* picture = nullptr;
  unsigned loads = 0;  // pictures loaded when it was tinted: a load may reuse the address
  std::array<Uint8, 3> tint{};
  int width = 0;  // the whole picture's size in it
  int height = 0;
  std::array<Uint32, kTintedSide * kTintedSide> pixels{};  // the texture's, rows of width
};

struct TintTable {
  SDL_Renderer* renderer = nullptr;  // the slots' textures belong to it
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  bool ready = false;  // every slot has its texture
  std::array<TintSlot, kTintSlots> slots;
};

TintTable tints;

Uint8 toByte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Rect sourceRect(float sx1, float sy1, float sx2, float sy2) {
  const int x = static_cast<int>(sx1);
  const int y = static_cast<int>(sy1);
  return {x, y, static_cast<int>(sx2) - x, static_cast<int>(sy2) - y};
}

SDL_Rect shownPart(const Image& image) {
  int left = image.width;
  int top = image.height;
  int right = 0;
  int bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right <= left) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top};
}

// A blended copy leaves the frame as it was wherever the picture is fully transparent,
// so the software renderer, which pays for every pixel of the target, copies only the
// part that shows. SDL places a copy at the whole pixels its float rectangle truncates
// to, and a doubling copy gives target pixel x the source pixel x / 2, so at a whole
// scale of 1 or 2 the trimmed copy changes exactly the pixels the full one does. False
// when the copy must go whole; `source` and `target` are then as they were.
bool trimCopy(const Picture* picture, SDL_Rect& source, SDL_FRect& target) {
  const int x = static_cast<int>(target.x);
  const int y = static_cast<int>(target.y);
  const int w = static_cast<int>(target.w);
  const int h = static_cast<int>(target.h);
  if (source.w <= 0 || source.h <= 0) return false;
  const int scaleX = w / source.w;
  const int scaleY = h / source.h;
  if (w != scaleX * source.w || h != scaleY * source.h || scaleX < 1 || scaleX > 2 ||
      scaleY < 1 || scaleY > 2)
    return false;
  SDL_Rect part;
  if (!SDL_IntersectRect(&source, &picture->shown, &part)) part = {source.x, source.y, 0, 0};
  target = {static_cast<float>(x + (part.x - source.x) * scaleX),
            static_cast<float>(y + (part.y - source.y) * scaleY),
            static_cast<float>(part.w * scaleX), static_cast<float>(part.h * scaleY)};
  source = part;
  return true;
}

// Whether a copy takes the whole picture to a place wholly inside the frame. SDL then
// stretches it from its first pixel as stretchedFrom says; a copy cut at the frame's
// edge is stretched from wherever the cut falls.
bool wholeAndInside(const Picture* picture, const SDL_Rect& source, const SDL_FRect& target) {
  int frameWidth = 0;
  int frameHeight = 0;
  if (source.x != 0 || source.y != 0 || source.w != picture->width ||
      source.h != picture->height ||
      SDL_GetRendererOutputSize(sdlRenderer(), &frameWidth, &frameHeight) != 0)
    return false;
  const int x = static_cast<int>(target.x);
  const int y = static_cast<int>(target.y);
  return target.x >= 0 && target.y >= 0 && x + static_cast<int>(target.w) <= frameWidth &&
         y + static_cast<int>(target.h) <= frameHeight;
}

// Pictures stored in the window's own channel order copy as plain rows on the software
// renderer, where the 8-bit RGBA of the files would be converted pixel by pixel at every
// copy. Opaque pictures take the window's format itself, the others add an alpha byte.
Uint32 textureFormat(bool keepAlpha) {
  const Uint32 window = framePixelFormat();
  int bits = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (SDL_BYTESPERPIXEL(window) != 4 || !SDL_PixelFormatEnumToMasks(window, &bits, &r, &g, &b, &a) ||
      a != 0)
    return SDL_PIXELFORMAT_RGBA32;
  if (!keepAlpha) return window;
  const Uint32 withAlpha = SDL_MasksToPixelFormatEnum(32, r, g, b, ~(r | g | b));
  return withAlpha == SDL_PIXELFORMAT_UNKNOWN ? Uint32{SDL_PIXELFORMAT_RGBA32} : withAlpha;
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, const Image& image, Uint32 format) {
  const int pitch = image.width * 4;
  std::vector<uint8_t> pixels(image.rgba.size());
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture ||
      SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), pitch,
                        format, pixels.data(), pitch) != 0 ||
      SDL_UpdateTexture(texture, nullptr, pixels.data(), pitch) != 0) {
    if (texture) SDL_DestroyTexture(texture);
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

bool onlyClearOrSolid(const Image& image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4)
    if (image.rgba[i] != 0 && image.rgba[i] != 255) return false;
  return true;
}

Image doubledImage(const Image& image) {
  Image doubled{.width = image.width * 2, .height = image.height * 2, .rgba = {}};
  doubled.rgba.resize(image.rgba.size() * 4);
  for (int y = 0; y < doubled.height; ++y)
    for (int x = 0; x < doubled.width; ++x)
      std::copy_n(&image.rgba[(static_cast<size_t>(y / 2) * image.width + x / 2) * 4], 4,
                  &doubled.rgba[(static_cast<size_t>(y) * doubled.width + x) * 4]);
  return doubled;
}

void freeTexture(Picture* picture) {
  if (picture->texture) SDL_DestroyTexture(picture->texture);
  if (picture->doubled) SDL_DestroyTexture(picture->doubled);
  picture->texture = nullptr;
  picture->doubled = nullptr;
  picture->pixels.clear();
  picture->doubledPixels.clear();
}

// The slots' textures, made while the pictures load so that play allocates nothing;
// false where the renderer refuses them, and pictures are then tinted by SDL.
bool makeTintSlots(SDL_Renderer* renderer, Uint32 format) {
  if (tints.renderer == renderer && tints.format == format) return tints.ready;
  const bool own = tints.renderer == renderer;  // an earlier renderer's went with it
  for (TintSlot& slot : tints.slots) {
    if (own && slot.texture) SDL_DestroyTexture(slot.texture);
    slot.texture = nullptr;
    slot.picture = nullptr;
  }
  tints.renderer = renderer;
  tints.format = format;
  tints.ready = false;
  for (TintSlot& slot : tints.slots) {
    slot.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, kTintedSide,
                                     kTintedSide);
    if (!slot.texture) return false;
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
  }
  tints.ready = true;
  return true;
}

// Keeps a small clear-or-solid picture's pixels for tintedCopy, in the texture's format.
void keepForTints(Picture* picture, const Image& image, Uint32 format, SDL_Renderer* renderer) {
  if (2 * image.width > kTintedSide || 2 * image.height > kTintedSide) return;
  int bits = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (SDL_BYTESPERPIXEL(format) != 4 || !SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a))
    return;
  for (const Uint32 mask : {r, g, b})
    if (mask == 0 || mask >> std::countr_zero(mask) != 0xFF) return;
  if (!makeTintSlots(renderer, format)) return;
  picture->channelShift = {std::countr_zero(r), std::countr_zero(g), std::countr_zero(b)};
  picture->width = image.width;
  picture->height = image.height;
  picture->pixels.resize(static_cast<size_t>(image.width) * image.height);
  SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                    image.width * 4, format, picture->pixels.data(), image.width * 4);
}

size_t tintSlotOf(const Picture* picture, const std::array<Uint8, 3>& tint, int width,
                  int height) {
  const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(picture)) * 0x9E3779B97F4A7C15u ^
                   ((static_cast<uint64_t>(tint[0]) << 16 | tint[1] << 8 | tint[2]) * 0xC2B2AE3D27D4EB4Fu) ^
                   (static_cast<uint64_t>(width) << 8 | static_cast<uint64_t>(height)) * 0x165667B19E3779F9u;
  return static_cast<size_t>(key >> 32) % kTintSlots;
}

// The source pixels that SDL's nearest stretch of `from` pixels to `to` takes, pixel by
// pixel: its steps in 16.16 fixed point, starting half a step in.
void stretchSteps(int from, int to, std::array<int, kTintedSide>& taken) {
  const Uint32 step = (static_cast<Uint32>(from) << 16) / static_cast<Uint32>(to);
  Uint32 at = step / 2;
  for (int i = 0; i < to; ++i, at += step) taken[i] = static_cast<int>(at >> 16);
}

// The whole picture tinted and stretched to width by height as SDL stretches it, as a
// texture to copy untinted and unstretched with its pixels; nullptr without one.
const TintSlot* tintedCopy(const Picture* picture, const std::array<Uint8, 3>& tint, int width,
                        int height) {
  if (picture->pixels.empty() || !tints.ready || tints.renderer != sdlRenderer() || width <= 0 ||
      height <= 0 || width > kTintedSide || height > kTintedSide)
    return nullptr;
  TintSlot& slot = tints.slots[tintSlotOf(picture, tint, width, height)];
  if (slot.picture == picture && slot.loads == pictureLoads && slot.tint == tint &&
      slot.width == width && slot.height == height)
    return &slot;
  std::array<int, kTintedSide> columns;
  std::array<int, kTintedSide> rows;
  stretchSteps(picture->width, width, columns);
  stretchSteps(picture->height, height, rows);
  std::array<Uint32, kTintedSide / 2> tinted;  // a row of the picture, tinted
  int tintedRow = -1;
  for (int y = 0; y < height; ++y) {
    Uint32* row = &slot.pixels[static_cast<size_t>(y) * width];
    if (rows[y] == tintedRow) {  // the row above, again
      std::copy_n(row - width, width, row);
      continue;
    }
    tintedRow = rows[y];
    for (int x = 0; x < picture->width; ++x) {
      const Uint32 pixel = picture->pixels[static_cast<size_t>(tintedRow) * picture->width + x];
      tinted[x] = pixel;
      for (int c = 0; c < 3; ++c) {
        const int shift = picture->channelShift[c];
        const Uint32 level = (pixel >> shift & 0xFF) * tint[c] / 255;
        tinted[x] = (tinted[x] & ~(Uint32{0xFF} << shift)) | level << shift;
      }
    }
    for (int x = 0; x < width; ++x) row[x] = tinted[columns[x]];
  }
  const SDL_Rect area{0, 0, width, height};
  if (SDL_UpdateTexture(slot.texture, &area, slot.pixels.data(), width * 4) != 0) {
    slot.picture = nullptr;
    return nullptr;
  }
  slot.picture = picture;
  slot.loads = pictureLoads;
  slot.tint = tint;
  slot.width = width;
  slot.height = height;
  return &slot;
}

void findOwnFrame() {
  ownFrame = {};
  SDL_Renderer* renderer = sdlRenderer();
  SDL_Window* window = sdlWindow();
  SDL_RendererInfo info;
  if (!shortcutsOn || !renderer || !window || SDL_GetRendererInfo(renderer, &info) != 0 ||
      (info.flags & SDL_RENDERER_SOFTWARE) == 0 || SDL_GetRenderTarget(renderer))
    return;
  SDL_Surface* frame = sdlDrawnField() ? sdlDrawnField() : SDL_GetWindowSurface(window);
  if (!frame || SDL_MUSTLOCK(frame) || frame->pitch != frame->w * 4 ||
      (frame->format->format != SDL_PIXELFORMAT_XRGB8888 &&
       frame->format->format != SDL_PIXELFORMAT_XBGR8888))
    return;
  ownFrame = {{static_cast<uint32_t*>(frame->pixels), frame->w, frame->h}, frame->format,
              textureFormat(true)};
}

bool alphaOnTop(Uint32 format) {
  int bits = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  return SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a) && bits == 32 &&
         a == 0xFF000000u;
}

}  // namespace

void useDrawShortcuts(bool on) { shortcutsOn = on; }

bool drawShortcutsOn() { return shortcutsOn; }

Picture* createPicture() {
  ++pictureLoads;  // a new picture may take a freed one's address
  return new Picture;
}

// Without keepAlpha the picture is opaque; the game's pictures are all 8 bits per channel
// whatever fullColour asks.
bool loadImage(Picture* picture, const char* path, bool, bool keepAlpha) {
  ++pictureLoads;
  freeTexture(picture);
  Image image;
  if (!decodePngFile(path, image)) return false;
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return false;
  if (!keepAlpha) makeOpaque(image);
  const Uint32 format = shortcutsOn ? textureFormat(keepAlpha) : Uint32{SDL_PIXELFORMAT_RGBA32};
  picture->texture = makeTexture(renderer, image, format);
  picture->format = format;
  if (!picture->texture) {
    std::fprintf(stderr, "vexmarch: %s: cannot make a texture: %s\n", path, SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  picture->trimCopies = shortcutsOn && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  picture->shown = shownPart(image);
  // Without it the picture is drawn the slower way, to the same pixels.
  if (picture->trimCopies && keepAlpha && image.width <= kMaxDoubledSide &&
      image.height <= kMaxDoubledSide && onlyClearOrSolid(image)) {
    const Image doubled = doubledImage(image);
    picture->doubled = makeTexture(renderer, doubled, format);
    picture->doubledWidth = doubled.width;
    if (picture->doubled) keepForTints(picture, image, format, renderer);
    if (picture->doubled && alphaOnTop(format)) {
      picture->doubledPixels.resize(static_cast<size_t>(doubled.width) * doubled.height);
      SDL_ConvertPixels(doubled.width, doubled.height, SDL_PIXELFORMAT_RGBA32, doubled.rgba.data(),
                        doubled.width * 4, format, picture->doubledPixels.data(), doubled.width * 4);
    }
  }
  return true;
}

namespace {

void drawOpaqueNow(Picture* picture, float sx1, float sy1, float sx2, float sy2, int dx, int dy,
                   bool flipX, bool flipY) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!picture || !picture->texture || !renderer) return;
  const SDL_Rect source = sourceRect(sx1, sy1, sx2, sy2);
  const SDL_Rect target{dx, dy, source.w, source.h};
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_SetTextureBlendMode(picture->texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(picture->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(picture->texture, 255);
  // The software renderer's flipping and turning copy goes through a scratch surface
  // every call, many times the cost of its plain copy; the frame is the same.
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopy(renderer, picture->texture, &source, &target);
  else
    SDL_RenderCopyEx(renderer, picture->texture, &source, &target, 0, nullptr,
                     static_cast<SDL_RendererFlip>(flip));
}

void drawBlendedNow(Picture* picture, const std::array<float, 4>& tint, float sx1, float sy1,
                    float sx2, float sy2, float dx1, float dy1, float dx2, float dy2, float alpha,
                    float angle) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!picture || !picture->texture || !renderer) return;
  SDL_Rect source = sourceRect(sx1, sy1, sx2, sy2);
  SDL_FRect target{dx1, dy1, dx2 - dx1, dy2 - dy1};
  SDL_Texture* texture = picture->texture;
  const Uint32* solidPixels = nullptr;  // the texture's, when it is clear and solid pixels
  int solidPitch = 0;
  std::array<Uint8, 3> colour{toByte(tint[0]), toByte(tint[1]), toByte(tint[2])};
  const Uint8 opacity = toByte(tint[3] * alpha);
  constexpr std::array<Uint8, 3> kUntinted{255, 255, 255};
  const bool tintable = angle == 0.0f && picture->trimCopies && opacity == 255 &&
                        colour != kUntinted;
  if (angle == 0.0f && picture->trimCopies && trimCopy(picture, source, target)) {
    if (source.w == 0) return;  // nothing of it shows
    // SDL's doubling blend costs several times its plain one, which rounds otherwise
    // only where a pixel is partly clear: a picture of clear and solid pixels alone
    // comes out the same from its doubled copy, whatever the tint.
    int stretch = 1;
    if (picture->doubled && target.w == static_cast<float>(2 * source.w) &&
        target.h == static_cast<float>(2 * source.h)) {
      texture = picture->doubled;
      if (!picture->doubledPixels.empty()) {
        solidPixels = picture->doubledPixels.data();
        solidPitch = picture->doubledWidth;
      }
      source = {2 * source.x, 2 * source.y, 2 * source.w, 2 * source.h};
      stretch = 2;
    }
    if (tintable && static_cast<int>(target.w) == source.w &&
        static_cast<int>(target.h) == source.h) {
      if (const TintSlot* tinted =
              tintedCopy(picture, colour, stretch * picture->width, stretch * picture->height)) {
        texture = tinted->texture;
        if (solidPixels) {
          solidPixels = tinted->pixels.data();
          solidPitch = tinted->width;
        }
        colour = kUntinted;
      }
    }
    // Untinted, the blend only chooses between the frame and the picture or a fade of
    // the two.
    if (solidPixels && colour == kUntinted && ownFrame.pixels.pixels &&
        picture->format == ownFrame.solidFormat) {
      SDL_RenderFlush(renderer);  // what SDL still holds of the frame goes down first
      copySolidToFrame(ownFrame.pixels, solidPixels, solidPitch, source.x, source.y, source.w,
                       source.h, static_cast<int>(target.x), static_cast<int>(target.y), opacity);
      return;
    }
  } else if (tintable && wholeAndInside(picture, source, target)) {
    // Stretched by other than a whole multiple, as a sprite placed between pixels is:
    // stretched once with its tint, the copy is a plain one.
    const int width = static_cast<int>(target.w);
    const int height = static_cast<int>(target.h);
    if (const TintSlot* tinted = tintedCopy(picture, colour, width, height)) {
      texture = tinted->texture;
      colour = kUntinted;
      source = {0, 0, width, height};
      target = {static_cast<float>(static_cast<int>(target.x)),
                static_cast<float>(static_cast<int>(target.y)), static_cast<float>(width),
                static_cast<float>(height)};
    }
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, colour[0], colour[1], colour[2]);
  SDL_SetTextureAlphaMod(texture, opacity);
  if (angle == 0.0f)
    SDL_RenderCopyF(renderer, texture, &source, &target);
  else
    SDL_RenderCopyExF(renderer, texture, &source, &target, angle, nullptr, SDL_FLIP_NONE);
}

void fillRectNow(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return;
  const int left = static_cast<int>(std::floor(std::min(x1, x2)));
  const int top = static_cast<int>(std::floor(std::min(y1, y2)));
  const int right = static_cast<int>(std::floor(std::max(x1, x2)));
  const int bottom = static_cast<int>(std::floor(std::max(y1, y2)));
  const SDL_Rect rect{left, top, right - left, bottom - top};
  if (ownFrame.pixels.pixels) {
    SDL_RenderFlush(renderer);
    fillFrame(ownFrame.pixels, rect.x, rect.y, rect.w, rect.h,
              SDL_MapRGB(ownFrame.format, toByte(r), toByte(g), toByte(b)), toByte(a));
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer, a == 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, toByte(r), toByte(g), toByte(b), toByte(a));
  SDL_RenderFillRect(renderer, &rect);
}

void drawLineNow(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, toByte(r), toByte(g), toByte(b), toByte(a));
  const std::array<SDL_FPoint, 2> ends{{{x1, y1}, {x2, y2}}};
  drawLines(renderer, ends.data(), static_cast<int>(ends.size()));
}

// The points of a line between whole pixels as SDL walks it, the last one only if asked.
void drawWalkedLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, bool drawLast) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const bool alongX = dx >= dy;
  int count = (alongX ? dx : dy) + (drawLast ? 1 : 0);
  int d = alongX ? 2 * dy - dx : 2 * dx - dy;
  const int straightStep = alongX ? 2 * dy : 2 * dx;
  const int diagonalStep = alongX ? 2 * (dy - dx) : 2 * (dx - dy);
  const int xSign = x1 > x2 ? -1 : 1;
  const int ySign = y1 > y2 ? -1 : 1;
  const int straightX = alongX ? xSign : 0;
  const int straightY = alongX ? 0 : ySign;
  constexpr int kPointsAtOnce = 256;
  std::array<SDL_FPoint, kPointsAtOnce> points;
  int held = 0;
  for (int x = x1, y = y1; count > 0; --count) {
    points[held++] = {static_cast<float>(x), static_cast<float>(y)};
    if (held == kPointsAtOnce) {
      SDL_RenderDrawPointsF(renderer, points.data(), held);
      held = 0;
    }
    if (d < 0) {
      d += straightStep;
      x += straightX;
      y += straightY;
    } else {
      d += diagonalStep;
      x += xSign;
      y += ySign;
    }
  }
  if (held > 0) SDL_RenderDrawPointsF(renderer, points.data(), held);
}

void clearNow() {
  SDL_Renderer* renderer = sdlRenderer();
  if (!renderer) return;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  clearRendered(renderer, sdlWindow());
}

void drawCall(const DrawCall& c) {
  const auto& n = c.numbers;
  switch (c.kind) {
    case DrawCall::Kind::Clear: clearNow(); break;
    case DrawCall::Kind::Opaque:
      drawOpaqueNow(c.picture, n[0], n[1], n[2], n[3], static_cast<int>(n[4]),
                    static_cast<int>(n[5]), c.flipX, c.flipY);
      break;
    case DrawCall::Kind::Blended:
      drawBlendedNow(c.picture, c.tint, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
      break;
    case DrawCall::Kind::Rect: fillRectNow(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); break;
    case DrawCall::Kind::Line: drawLineNow(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]); break;
  }
}

void keep(const DrawCall& call) {
  if (drawingNow) {
    drawCall(call);
    return;
  }
  if (kept.calls.size() == kMaxKeptCalls) {
    findOwnFrame();
    for (const DrawCall& c : kept.calls) drawCall(c);
    drawingNow = true;
    kept.whole = false;
    drawCall(call);
    return;
  }
  kept.calls.push_back(call);
}

void emptyKeptFrame() {
  kept.calls.clear();
  kept.whole = true;
  drawingNow = false;
}

}  // namespace

// A straight run is a rectangle a pixel wide, any other a walk of points; a run's last
// pixel is left to the next, and the last run's is drawn unless the lines close a loop.
void drawLines(SDL_Renderer* renderer, const SDL_FPoint* points, int count) {
  constexpr int kMostPoints = 16;
  count = std::min(count, kMostPoints);
  std::array<SDL_FRect, kMostPoints> rects;
  int rectCount = 0;
  bool drewLine = false;
  for (int i = 0; i + 1 < count; ++i) {
    const SDL_FPoint& from = points[i];
    const SDL_FPoint& to = points[i + 1];
    const bool sameX = from.x == to.x;
    const bool sameY = from.y == to.y;
    bool drawLast = false;
    if (i == count - 2)
      drawLast = !drewLine || to.x != points[0].x || to.y != points[0].y;
    else if (sameX && sameY)
      continue;
    const float last = drawLast ? 1.0f : 0.0f;
    if (sameX) {
      SDL_FRect& rect = rects[rectCount++];
      const float top = std::min(from.y, to.y);
      rect = {from.x, top, 1.0f, std::max(from.y, to.y) - top + last};
      if (!drawLast && to.y < from.y) rect.y += 1.0f;
    } else if (sameY) {
      SDL_FRect& rect = rects[rectCount++];
      const float left = std::min(from.x, to.x);
      rect = {left, from.y, std::max(from.x, to.x) - left + last, 1.0f};
      if (!drawLast && to.x < from.x) rect.x += 1.0f;
    } else {
      const auto whole = [](float v) { return static_cast<int>(std::round(v)); };
      drawWalkedLine(renderer, whole(from.x), whole(from.y), whole(to.x), whole(to.y), drawLast);
    }
    drewLine = true;
  }
  if (rectCount > 0) SDL_RenderFillRectsF(renderer, rects.data(), rectCount);
}

void keepDrawCalls() {
  kept.calls.reserve(kMaxKeptCalls);
  drawn.calls.reserve(kMaxKeptCalls);
}

void startKeptFrame() {
  emptyKeptFrame();
  keep({.kind = DrawCall::Kind::Clear});
}

bool frameLikeLastShown() {
  return kept.whole && drawn.whole && drawn.loads == pictureLoads && kept.calls == drawn.calls;
}

void drawKeptCalls() {
  if (!drawingNow) {
    findOwnFrame();
    for (const DrawCall& c : kept.calls) drawCall(c);
  }
  kept.loads = pictureLoads;
  std::swap(kept, drawn);
  emptyKeptFrame();
}

void drawOpaque(Picture* picture, float sx1, float sy1, float sx2, float sy2, int dx, int dy,
                bool flipX, bool flipY) {
  if (!picture || !picture->texture) return;
  DrawCall call{.kind = DrawCall::Kind::Opaque, .flipX = flipX, .flipY = flipY, .picture = picture};
  call.numbers = {sx1, sy1, sx2, sy2, static_cast<float>(dx), static_cast<float>(dy)};
  keep(call);
}

void drawBlended(Picture* picture, float sx1, float sy1, float sx2, float sy2, float dx1, float dy1,
                 float dx2, float dy2, float alpha, float angle) {
  if (!picture || !picture->texture) return;
  DrawCall call{.kind = DrawCall::Kind::Blended, .picture = picture};
  call.numbers = {sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, alpha, angle};
  call.tint = picture->tint;
  keep(call);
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
  keep({.kind = DrawCall::Kind::Rect, .numbers = {x1, y1, x2, y2, r, g, b, a}});
}

void drawLine(Picture*, float x1, float y1, float x2, float y2, float r, float g, float b,
              float a) {
  keep({.kind = DrawCall::Kind::Line, .numbers = {x1, y1, x2, y2, r, g, b, a}});
}

void destroyPicture(Picture* picture) {
  if (!picture) return;
  freeTexture(picture);
  delete picture;
}

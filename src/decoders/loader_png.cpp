#include <png.h>

#include <csetjmp>
#include <cstring>

#include "decoders/loaders.h"
#include "system/system.h"

namespace {

// No picture of the game is larger than the 640 by 480 field, and nothing larger could
// be shown; refused from the header alone, no set of files can make the pictures hold
// more than a few tens of megabytes.
constexpr png_uint_32 kMaxWidth = 640;
constexpr png_uint_32 kMaxHeight = 480;
constexpr size_t kSignatureBytes = 8;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
  std::string* error;
};

void readFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "file is truncated");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  if (source->error->empty()) source->error->assign(message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Runs libpng under its error jump. Nothing in this frame has a destructor and the
// vectors belong to the caller, so the jump out of libpng skips no clean-up.
bool readPng(png_structp png, png_infop info, Image& image, std::vector<png_bytep>& rows,
             std::string& error) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width > kMaxWidth || height > kMaxHeight) {
    error = "picture larger than the 640x480 field";
    return false;
  }
  // Whatever the colour type and depth, the rows come out as 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != stride) {
    error = "unsupported pixel format";
    return false;
  }
  image.rgba.resize(stride * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + stride * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, Image& image, std::string& error) {
  image = Image{};
  error.clear();
  if (size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0) {
    error = "not a PNG file";
    return false;
  }
  PngSource source{.data = data, .size = size, .offset = 0, .error = &error};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &source, readFromMemory);
  // The game draws only the pixels: every chunk but the header, palette, transparency
  // and data is skipped unread. libpng would allocate and clear whatever length a text
  // or profile chunk claims (up to 2 GB, from a file of a hundred bytes) before finding
  // the file too short.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  std::vector<png_bytep> rows;
  const bool ok = readPng(png, info, image, rows, error);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    image = Image{};
    if (error.empty()) error = "corrupt PNG file";
  }
  return ok;
}

bool decodePngFile(const char* path, Image& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!readWholeFile(path, bytes, error) || !decodePng(bytes.data(), bytes.size(), image, error)) {
    image = Image{};
    reportLoadError(path, error);
    return false;
  }
  return true;
}

void makeOpaque(Image& image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
}

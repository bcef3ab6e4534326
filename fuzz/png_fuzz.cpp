// Feeds arbitrary bytes to the PNG decoder: it must refuse or decode, never misbehave.
// Each chunk's CRC is first set to match its bytes, or almost every mutation would stop
// at the first checksum and never reach the decompressor or the filters.
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "decoders/loaders.h"

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr size_t kLengthBytes = 4;
constexpr size_t kTypeBytes = 4;
constexpr size_t kCrcBytes = 4;

uint32_t readU32Be(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void writeU32Be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Walks the chunks after the signature and rewrites every whole chunk's CRC; a chunk
// that runs past the end is left for the decoder to refuse.
void fixCrcs(std::vector<uint8_t>& file) {
  size_t at = kSignatureBytes;
  while (file.size() - at >= kLengthBytes + kTypeBytes + kCrcBytes) {
    const size_t length = readU32Be(&file[at]);
    const size_t body = at + kLengthBytes;  // type and data, which the CRC covers
    if (length > file.size() - body - kTypeBytes - kCrcBytes) return;
    const size_t crcAt = body + kTypeBytes + length;
    const uLong crc = crc32(crc32(0, nullptr, 0), &file[body], static_cast<uInt>(kTypeBytes + length));
    writeU32Be(&file[crcAt], static_cast<uint32_t>(crc));
    at = crcAt + kCrcBytes;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (file.size() > kSignatureBytes) fixCrcs(file);
  Image image;
  std::string error;
  if (!decodePng(file.data(), file.size(), image, error)) {
    if (error.empty() || !image.rgba.empty() || image.width != 0) std::abort();
    return 0;
  }
  const bool sane = image.width > 0 && image.height > 0 && image.width <= 4096 &&
                    image.height <= 4096 &&
                    image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
  if (!sane) std::abort();
  return 0;
}

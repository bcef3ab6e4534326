// Feeds arbitrary bytes to the PNG decoder: it must refuse or decode, never misbehave.
#include <cstdlib>

#include "platform/loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image image;
  std::string error;
  if (!decodePng(data, size, image, error)) {
    if (error.empty() || !image.rgba.empty() || image.width != 0) std::abort();
    return 0;
  }
  const bool sane = image.width > 0 && image.height > 0 && image.width <= 4096 &&
                    image.height <= 4096 &&
                    image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
  if (!sane) std::abort();
  return 0;
}

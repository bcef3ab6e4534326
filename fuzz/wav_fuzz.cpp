// Feeds arbitrary bytes to the WAV parser: what it accepts must lie inside the file.
#include <cstdlib>

#include "platform/loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Wave wave;
  std::string error;
  if (!parseWav(data, size, wave, error)) {
    if (error.empty() || wave.dataSize != 0) std::abort();
    return 0;
  }
  const bool sane = (wave.channels == 1 || wave.channels == 2) &&
                    (wave.bitsPerSample == 8 || wave.bitsPerSample == 16) &&
                    wave.sampleRate > 0 && wave.dataOffset <= size &&
                    wave.dataSize <= size - wave.dataOffset;
  if (!sane) std::abort();
  return 0;
}

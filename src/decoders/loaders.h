// File decoders shared by the SDL and the headless platform, so that a broken asset
// fails the same way in the tests as in the game. On failure each writes one line to
// standard error naming the file and the reason, and leaves its output empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The one line on standard error for a file that could not be used.
void reportLoadError(const char* path, const std::string& reason);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 8 bits per channel, rows top to bottom
};

bool decodePng(const uint8_t* data, size_t size, Image& image, std::string& error);
bool decodePngFile(const char* path, Image& image);
// Sets every pixel's alpha to 255, for pictures drawn opaque.
void makeOpaque(Image& image);

// A checked WAV file: the RIFF/WAVE header and every chunk size agree with the real
// size of the file, and the data is PCM.
struct Wave {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  size_t dataOffset = 0;  // of the PCM bytes within the file's bytes
  size_t dataSize = 0;
};

bool parseWav(const uint8_t* data, size_t size, Wave& wave, std::string& error);
// Reads the whole file into bytes and checks it; bytes is empty on failure.
bool readWavFile(const char* path, std::vector<uint8_t>& bytes, Wave& wave);

/*
 * Checks a RIFF/WAVE file held in memory and finds its PCM bytes without copying them. parseWav
 * walks the chunks, passes the first fmt chunk to readFormat and notes where the first data chunk
 * lies. readWavFile loads a file and runs that check on it; the resulting dataOffset has meaning
 * only with the same byte vector.
 */
#include <cstring>

#include "decoders/loaders.h"
#include "system/system.h"

namespace {

constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFmtMinBytes = 16;
constexpr uint16_t kFormatPcm = 1;
// What sound cards play. Far outside it the mixer's resampling of one short file takes
// hundreds of megabytes.
constexpr uint32_t kMinSampleRate = 8000;
constexpr uint32_t kMaxSampleRate = 96000;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Little-endian; each byte is widened to unsigned first, since a top byte of 0x80 or more shifted
// by 24 would not fit a signed int.
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

bool readFormat(const uint8_t* body, uint32_t size, Wave& wave, std::string& error) {
  if (size < kFmtMinBytes) return fail(error, "fmt chunk too short");
  if (readU16(body) != kFormatPcm) return fail(error, "not PCM sound");
  wave.channels = readU16(body + 2);
  wave.sampleRate = readU32(body + 4);
  const uint16_t blockAlign = readU16(body + 12);
  wave.bitsPerSample = readU16(body + 14);
  if (wave.channels != 1 && wave.channels != 2) return fail(error, "not 1 or 2 channels");
  if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16)
    return fail(error, "not 8 or 16 bits per sample");
  if (wave.sampleRate < kMinSampleRate || wave.sampleRate > kMaxSampleRate)
    return fail(error, "sample rate not 8000..96000 Hz");
  // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes.
  if (blockAlign != wave.channels * wave.bitsPerSample / 8)
    return fail(error, "block size does not match the format");
  return true;
}

}  // namespace

bool parseWav(const uint8_t* data, size_t size, Wave& out, std::string& error) {
  out = Wave{};
  error.clear();
  if (size < kRiffHeaderBytes || !isTag(data, "RIFF") || !isTag(data + 8, "WAVE"))
    return fail(error, "not a RIFF/WAVE file");
  const uint32_t riffSize = readU32(data + 4);
  // The field counts the bytes after itself, so a 44-byte file may claim at most 36. The minimum
  // of 4 keeps end at 12 or more, where the walk starts.
  if (riffSize < 4 || riffSize > size - 8) return fail(error, "RIFF size does not fit the file");
  // Chunks are read only up to the end the RIFF header claims; bytes after it are ignored.
  const size_t end = static_cast<size_t>(riffSize) + 8;
  Wave wave;
  bool haveFormat = false;
  bool haveData = false;
  size_t at = kRiffHeaderBytes;
  // at never passes end, so the unsigned subtraction cannot wrap; a tail under 8 bytes is ignored.
  while (end - at >= kChunkHeaderBytes) {
    const uint8_t* header = data + at;
    const uint32_t chunkSize = readU32(header + 4);
    at += kChunkHeaderBytes;
    if (chunkSize > end - at) return fail(error, "chunk larger than the file");
    // A repeated fmt or data chunk is skipped like an unknown one.
    if (isTag(header, "fmt ") && !haveFormat) {
      if (!readFormat(data + at, chunkSize, wave, error)) return false;
      haveFormat = true;
    } else if (isTag(header, "data") && !haveData) {
      if (!haveFormat) return fail(error, "data chunk before the fmt chunk");
      wave.dataOffset = at;
      wave.dataSize = chunkSize;
      haveData = true;
    }
    // An odd chunk is followed by a pad byte, which the last chunk may lack.
    at += chunkSize;
    if (chunkSize % 2 == 1 && at < end) ++at;
  }
  if (!haveFormat) return fail(error, "no fmt chunk");
  if (!haveData) return fail(error, "no data chunk");
  // Set only here, so every failure above leaves out empty.
  out = wave;
  return true;
}

bool readWavFile(const char* path, std::vector<uint8_t>& bytes, Wave& wave) {
  std::string error;
  // error holds the reason of whichever step failed first.
  if (!readWholeFile(path, bytes, error) || !parseWav(bytes.data(), bytes.size(), wave, error)) {
    bytes.clear();
    wave = Wave{};
    reportLoadError(path, error);
    return false;
  }
  return true;
}

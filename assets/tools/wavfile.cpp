/*
 * The whole file is built in memory, a 44-byte header and then the samples, and written in one go,
 * with numbers low byte first.
 */
#include "wavfile.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace {

void putU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  putU16(out, value & 0xffff);
  putU16(out, value >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

void writeWav(const std::string& path, const std::vector<double>& mix, int rate) {
  const auto dataBytes = static_cast<uint32_t>(mix.size() * 2);
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
  putU32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, 1);  // mono
  putU32(out, static_cast<uint32_t>(rate));
  // Bytes per second: one channel of 2 bytes, so a rate of 22050 gives 44100.
  putU32(out, static_cast<uint32_t>(rate) * 2);
  putU16(out, 2);
  putU16(out, 16);
  putTag(out, "data");
  putU32(out, dataBytes);
  // 1 becomes 32767 and -1 becomes -32767.
  for (double v : mix) putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A failed open also leaves the stream failed, so this test covers it.
  if (!file) throw std::runtime_error(path + ": cannot write the file");
}


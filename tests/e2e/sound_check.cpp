// usage: vexmarch-sound-check lone OUTPUT_FOLDER WAV...
//        vexmarch-sound-check busy CAPTURE
// Holds what the sound device was given, as captured by SDL's disk audio driver (16-bit
// samples as the game mixes them), to a mix that never clips. lone plays each file on its
// own through the game's sound kit and checks that its loudest sample comes out within
// 1 dB of the file's; busy checks the capture of a busy game for samples at full scale.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoders/loaders.h"
#include "kit/platform.h"

namespace {

constexpr double kLevelTolerance = 1.0;  // dB
constexpr int kFullScale = 32767;
constexpr Uint32 kTailMs = 300;  // for the device to take the last buffers

struct Level {
  int peak = 0;
  long fullScale = 0;  // samples at 32767 or -32768
};

Level levelOf(const int16_t* samples, size_t count) {
  Level level;
  for (size_t i = 0; i < count; ++i) {
    const int magnitude = std::abs(static_cast<int>(samples[i]));
    level.peak = std::max(level.peak, magnitude);
    if (magnitude >= kFullScale) ++level.fullScale;
  }
  return level;
}

double decibels(int peak) { return 20.0 * std::log10(std::max(peak, 1) / 32768.0); }

bool readCapture(const std::string& path, std::vector<int16_t>& samples) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  samples.resize(bytes.size() / sizeof(int16_t));
  std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<char*>(samples.data()));
  if (!samples.empty()) return true;
  std::fprintf(stderr, "sound check: %s holds no capture\n", path.c_str());
  return false;
}

// Plays the file alone, as the game's catalogue loads it (full volume, one voice).
bool checkLone(const std::string& folder, const char* wavPath) {
  std::vector<uint8_t> bytes;
  Wave wave;
  if (!readWavFile(wavPath, bytes, wave) || wave.bitsPerSample != 16) {
    std::fprintf(stderr, "sound check: %s is not a 16-bit WAV file\n", wavPath);
    return false;
  }
  const Level file = levelOf(reinterpret_cast<const int16_t*>(bytes.data() + wave.dataOffset),
                             wave.dataSize / sizeof(int16_t));
  const std::string name = std::string(wavPath).substr(std::string(wavPath).rfind('/') + 1);
  const std::string capture = folder + "/" + name + ".raw";
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  SoundSample* sample = createSoundSample();
  const bool loaded = loadSample(sample, wavPath, 100, false, 1);
  playSample(sample);
  const Uint32 lengthMs = static_cast<Uint32>(
      1000.0 * static_cast<double>(wave.dataSize) / (2.0 * wave.channels * wave.sampleRate));
  SDL_Delay(lengthMs + kTailMs);
  destroySoundSample(sample);

  std::vector<int16_t> samples;
  if (!loaded || !readCapture(capture, samples)) return false;
  const Level played = levelOf(samples.data(), samples.size());
  const double difference = decibels(played.peak) - decibels(file.peak);
  std::printf("%-16s file peak %6.2f dBFS, played %6.2f dBFS, %ld at full scale\n", name.c_str(),
              decibels(file.peak), decibels(played.peak), played.fullScale);
  return std::fabs(difference) <= kLevelTolerance && played.fullScale == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "lone" && argc > 3) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    bool good = true;
    for (int i = 3; i < argc; ++i) good = checkLone(argv[2], argv[i]) && good;
    return good ? 0 : 1;
  }
  if (mode == "busy" && argc == 3) {
    std::vector<int16_t> samples;
    if (!readCapture(argv[2], samples)) return 1;
    const Level level = levelOf(samples.data(), samples.size());
    std::printf("%.1f s captured, peak %.2f dBFS, %ld samples at full scale\n",
                static_cast<double>(samples.size()) / 22050.0, decibels(level.peak),
                level.fullScale);
    return level.fullScale == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "usage: vexmarch-sound-check lone OUTPUT_FOLDER WAV... | busy CAPTURE\n");
  return 2;
}

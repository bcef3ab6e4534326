// usage: vexmarch-sound-check lone OUTPUT_FOLDER WAV...
//        vexmarch-sound-check busy CAPTURE
//        vexmarch-sound-check duck OUTPUT_FOLDER BURST_WAV
//        vexmarch-sound-check repeat CAPTURE
//        vexmarch-sound-check music CAPTURE
// Holds what the sound device was given, as captured by SDL's disk audio driver (16-bit
// samples as the game mixes them), to a mix that never clips. lone plays each file on its
// own through the game's sound kit and checks that its loudest sample comes out within
// 1 dB of the file's; busy checks the capture of a busy game for samples at full scale.
// duck captures the in-game music twice, alone and with a burst of eight explosions, and
// checks that the music made way under the burst and came back after it. repeat prints
// how closely a capture repeats itself: the highest normalised autocorrelation at lags
// from 0.1 to 5 s (1 for a pattern repeated sample for sample, near 0 for none). music
// checks that a game's capture holds its music and never reaches full scale.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoders/loaders.h"
#include "kit/platform.h"
#include "sdl/sound.h"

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

// Closed here, the capture is whole and the next device writes the next capture.
void closeCapture() {
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  // The kit leaves the device open for the process's end to close.
  closeCapture();

  std::vector<int16_t> samples;
  if (!loaded || !readCapture(capture, samples)) return false;
  const Level played = levelOf(samples.data(), samples.size());
  const double difference = decibels(played.peak) - decibels(file.peak);
  std::printf("%-16s file peak %6.2f dBFS, played %6.2f dBFS, %ld at full scale\n", name.c_str(),
              decibels(file.peak), decibels(played.peak), played.fullScale);
  return std::fabs(difference) <= kLevelTolerance && played.fullScale == 0;
}

// The music starts with the device, so it stands at the same place in both captures.
constexpr double kCaptureSeconds = 6.0;
constexpr Uint32 kBurstAtMs = 1500;
constexpr int kBurstSounds = 8;
constexpr Uint32 kBurstSpacingMs = 30;

bool captureMusic(const std::string& capture, const char* burstWav, bool burst) {
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  playMusic(MusicPiece::Play);
  SoundSample* sample = createSoundSample();
  const bool loaded = loadSample(sample, burstWav, 100, false, kBurstSounds);
  const Uint32 start = SDL_GetTicks();
  SDL_Delay(kBurstAtMs);
  for (int i = 0; burst && i < kBurstSounds; ++i) {
    playSample(sample);
    nextSoundFrame();
    SDL_Delay(kBurstSpacingMs);
  }
  SDL_Delay(static_cast<Uint32>(kCaptureSeconds * 1000) - (SDL_GetTicks() - start));
  destroySoundSample(sample);
  closeCapture();
  return loaded;
}

double rms(const std::vector<int16_t>& samples, double from, double to) {
  const auto first = static_cast<size_t>(std::max(0.0, from) * 22050);
  const auto last = std::min(samples.size(), static_cast<size_t>(to * 22050));
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

// The kit renders the music a piece a frame once its device is open. Rendered before
// both captures, it starts with the device in each.
void renderMusic(const std::string& folder) {
  setenv("SDL_DISKAUDIOFILE", (folder + "/rendering.raw").c_str(), 1);
  SoundSample* sample = createSoundSample();
  for (int piece = 0; piece <= static_cast<int>(MusicPiece::GameOver); ++piece) nextSoundFrame();
  destroySoundSample(sample);
  closeCapture();
}

bool checkDuck(const std::string& folder, const char* burstWav) {
  const std::string alone = folder + "/music.raw";
  const std::string under = folder + "/music_burst.raw";
  renderMusic(folder);
  if (!captureMusic(alone, burstWav, false) || !captureMusic(under, burstWav, true)) return false;
  std::vector<int16_t> a;
  std::vector<int16_t> b;
  if (!readCapture(alone, a) || !readCapture(under, b)) return false;
  struct Window {
    const char* what;
    double from;
    double to;
    double low;  // the burst capture's music over the lone one's
    double high;
  };
  // The burst's explosions end by 2.1 s; the music comes back over a second or two. A
  // busy machine may give the device's thread its turns late, so the capture can fall
  // behind the clock the burst was started by: the windows follow the burst where the
  // capture has it (the music stands at the same samples in both captures).
  const int alonePeak = levelOf(a.data(), a.size()).peak;
  const auto onset = std::find_if(b.begin(), b.end(), [&](int16_t v) { return std::abs(v) > 4 * alonePeak; });
  const double shift = static_cast<double>(onset - b.begin()) / 22050 - kBurstAtMs / 1000.0;
  std::printf("the burst begins %.2f s into its capture\n", kBurstAtMs / 1000.0 + shift);
  const Window windows[] = {
      {"before the burst", 0.8, 1.4, 0.9, 1.1},
      {"just after the burst", 2.2, 2.5, 0.0, 0.75},
      {"well after the burst", 5.0, 5.5, 0.9, 1.1},
  };
  bool good = rms(a, 0.8, 5.5) > 100;
  std::printf("music alone: %.0f rms from 0.8 to 5.5 s\n", rms(a, 0.8, 5.5));
  for (const Window& w : windows) {
    const double from = w.from + shift;
    const double to = w.to + shift;
    const double share = rms(b, from, to) / std::max(1.0, rms(a, from, to));
    std::printf("%-22s %.1f-%.1f s: the music at %.2f of its level alone (%.2f to %.2f)\n", w.what, from,
                to, share, w.low, w.high);
    good = good && share >= w.low && share <= w.high;
  }
  const Level level = levelOf(b.data(), b.size());
  std::printf("burst capture: peak %.2f dBFS, %ld samples at full scale\n", decibels(level.peak), level.fullScale);
  return good && level.fullScale == 0;
}

// An in-place radix-2 FFT, enough for one autocorrelation of a capture.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = 2 * std::numbers::pi / static_cast<double>(length) * (inverse ? -1 : 1);
    const std::complex<double> turn(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w(1);
      for (size_t k = 0; k < length / 2; ++k, w *= turn) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
      }
    }
  }
}

int printRepetition(const std::vector<int16_t>& samples) {
  size_t n = 1;
  while (n < 2 * samples.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < samples.size(); ++i) a[i] = samples[i];
  fft(a, false);
  for (auto& v : a) v = std::norm(v);
  fft(a, true);
  const double energy = a[0].real();
  if (energy <= 0) return 1;
  const size_t count = samples.size();
  double best = 0;
  size_t bestLag = 0;
  for (size_t lag = 2205; lag <= std::min<size_t>(110250, count / 2); ++lag) {
    // Each lag over the samples that overlap, so a long lag is not marked down.
    const double r = a[lag].real() / energy * static_cast<double>(count) / static_cast<double>(count - lag);
    if (r > best) {
      best = r;
      bestLag = lag;
    }
  }
  std::printf("%.1f s: autocorrelation peak %.3f at a lag of %.3f s\n", static_cast<double>(count) / 22050.0,
              best, static_cast<double>(bestLag) / 22050.0);
  return 0;
}

// A game's capture with its music: the music sounds through most of it, where effects
// alone fill only moments. Half-second windows from the first second on (the device
// opens before the title's music starts) to the last sound (once the game has let the
// device go it plays silence until the process ends), and no sample at full scale.
constexpr double kMusicWindowSeconds = 0.5;
constexpr double kMusicFloor = -45.0;  // dBFS: a window quieter than this holds no music
constexpr double kMusicShare = 0.5;    // of the windows, at least

int checkMusic(const std::vector<int16_t>& samples) {
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t v) { return v != 0; });
  const double seconds = static_cast<double>(samples.rend() - last) / 22050.0;
  int windows = 0;
  int heard = 0;
  for (double from = 1.0; from + kMusicWindowSeconds <= seconds; from += kMusicWindowSeconds, ++windows)
    if (decibels(static_cast<int>(rms(samples, from, from + kMusicWindowSeconds))) >= kMusicFloor) ++heard;
  const Level level = levelOf(samples.data(), samples.size());
  const double share = windows > 0 ? static_cast<double>(heard) / windows : 0.0;
  std::printf("%.1f s captured until the last sound: %d of %d half seconds at %.0f dBFS or more (at least %.0f %%), "
              "peak %.2f dBFS, %ld samples at full scale\n", seconds, heard, windows, kMusicFloor,
              100 * kMusicShare, decibels(level.peak), level.fullScale);
  return share >= kMusicShare && level.fullScale == 0 ? 0 : 1;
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
  if (mode == "music" && argc == 3) {
    std::vector<int16_t> samples;
    return readCapture(argv[2], samples) ? checkMusic(samples) : 1;
  }
  if (mode == "repeat" && argc == 3) {
    std::vector<int16_t> samples;
    return readCapture(argv[2], samples) ? printRepetition(samples) : 1;
  }
  if (mode == "duck" && argc == 4) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    return checkDuck(argv[2], argv[3]) ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: vexmarch-sound-check lone OUTPUT_FOLDER WAV... | busy CAPTURE |\n"
               "       duck OUTPUT_FOLDER BURST_WAV | repeat CAPTURE | music CAPTURE\n");
  return 2;
}

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "decoders/loaders.h"
#include "kit/platform.h"

// Each sample plays only on its own reserved voices, so replaying it cuts off its oldest
// voice while other samples sound on.
struct SoundSample {
  Mix_Chunk* chunk = nullptr;
  int firstVoice = 0;
  int voices = 0;
  int nextVoice = 0;
  bool loop = false;
  float gain = 1;
};

namespace {

// The game's samples are 22050 Hz mono: mixed as they are, loading converts nothing
// (resampling every sample took a sixth of the start-up) and each mix is a quarter of
// the work. The buffer holds the same 23 ms as before.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
constexpr int kMixBufferFrames = 512;
constexpr int kMaxVoices = 16;
constexpr int kVoiceSlots = 64;
constexpr int kFullVolume = 100;

// The voices are mixed here rather than by SDL_mixer, which adds them up in 16 bits and
// clips every overflow: a fight of a dozen sounds crackled. The sum is kept in floats and
// a limiter holds it under the ceiling. It looks a few samples ahead, so the gain comes
// down along a ramp that meets a loud peak when it arrives, never in a step, and goes back
// up slowly: a lone sound (every one of the game's files peaks below the ceiling) plays at
// its own level and a crowd is brought down without clicks.
constexpr float kCeiling = 0.93f * 32767.0f;  // -0.6 dB of full scale
constexpr float kReleaseSeconds = 0.2f;
constexpr int kLookAhead = 32;  // samples the output lags the mix, 1.5 ms at 22050 Hz

struct Voice {
  const Sint16* data = nullptr;  // nullptr while silent
  int length = 0;                // in samples of the device's format
  int position = 0;
  float gain = 1;
  bool loop = false;
};

enum class Device { Closed, Open, Failed };

Device device = Device::Closed;
int liveSamples = 0;
int voicesInUse = 0;

// Shared with the audio thread, which holds the lock while it mixes.
std::mutex mixLock;
std::array<Voice, kVoiceSlots> voices;
// The last kLookAhead + 1 mixed samples and the gain each needs to stay under the
// ceiling; the oldest is the one that goes out next.
struct Limiter {
  Limiter() { needed.fill(1.0f); }
  std::array<float, kLookAhead + 1> samples{};
  std::array<float, kLookAhead + 1> needed;
  int oldest = 0;
  float gain = 1;
  float releaseStep = 0;  // the share of the way back to full gain, each sample
};
Limiter limiter;

// Adds one voice into the sum, ending it at the end of its sample unless it loops.
void addVoice(Voice& voice, float* sum, int count) {
  for (int i = 0; i < count && voice.data; ++i) {
    sum[i] += static_cast<float>(voice.data[voice.position]) * voice.gain;
    if (++voice.position < voice.length) continue;
    voice.position = 0;
    if (!voice.loop) voice.data = nullptr;
  }
}

// Takes in the newest mixed sample and gives out the one kLookAhead samples older. The
// gain falls by the steepest slope that any sample ahead needs to be met in time, so the
// sample going out (at distance 0) always gets a gain it can stand.
Sint16 limited(float value) {
  Limiter& l = limiter;
  const float magnitude = std::fabs(value);
  const float outgoing = l.samples[l.oldest];
  l.samples[l.oldest] = value;
  l.needed[l.oldest] = magnitude > kCeiling ? kCeiling / magnitude : 1.0f;
  l.oldest = (l.oldest + 1) % static_cast<int>(l.samples.size());
  l.gain += (1.0f - l.gain) * l.releaseStep;
  float fall = 0;
  for (int distance = 0; distance <= kLookAhead; ++distance) {
    const float needed = l.needed[(l.oldest + distance) % l.needed.size()];
    fall = std::max(fall, (l.gain - needed) / static_cast<float>(distance + 1));
  }
  l.gain -= fall;
  return static_cast<Sint16>(std::lround(std::clamp(outgoing * l.gain, -kCeiling, kCeiling)));
}

// SDL_mixer's music hook: the first thing written into each buffer of the device.
void SDLCALL mixVoices(void*, Uint8* stream, int bytes) {
  constexpr int kBlock = 1024;
  std::array<float, kBlock> sum;
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int samples = bytes / static_cast<int>(sizeof(Sint16));
  const std::lock_guard<std::mutex> lock(mixLock);
  for (int start = 0; start < samples; start += kBlock) {
    const int count = std::min(kBlock, samples - start);
    std::fill_n(sum.begin(), count, 0.0f);
    for (Voice& voice : voices) addVoice(voice, sum.data(), count);
    for (int i = 0; i < count; ++i) out[start + i] = limited(sum[i]);
  }
}

void openDevice() {
  int rate = kMixRate;
  Uint16 format = 0;
  int channels = kMixChannels;
  const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                     Mix_OpenAudio(kMixRate, AUDIO_S16SYS, kMixChannels, kMixBufferFrames) == 0;
  // The mix writes 16-bit samples; SDL_mixer keeps that format unless the device refuses.
  if (!opened || !Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) {
    std::fprintf(stderr, "vexmarch: no sound device, the game runs silent: %s\n",
                 opened ? "no 16-bit sound" : SDL_GetError());
    if (opened) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = Device::Failed;
    return;
  }
  Mix_AllocateChannels(0);
  {
    const std::lock_guard<std::mutex> lock(mixLock);
    voices.fill(Voice{});
    limiter = Limiter{};
    const float samplesPerSecond = static_cast<float>(rate) * static_cast<float>(channels);
    limiter.releaseStep = 1.0f - std::exp(-1.0f / (kReleaseSeconds * samplesPerSecond));
  }
  Mix_HookMusic(mixVoices, nullptr);
  voicesInUse = 0;
  device = Device::Open;
}

// The game releases its last sample as it ends. From then on the device plays silence;
// on the desktop it is left for the process's end to close, because closing waits for the
// driver to play out two buffers and join its threads, a second or more on some sound
// setups, all of it after the player has left. A later sample opens it again.
void closeDevice() {
  if (device == Device::Open) {
    Mix_HookMusic(nullptr, nullptr);
#ifdef __EMSCRIPTEN__
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
  }
  device = Device::Closed;
  voicesInUse = 0;
}

void freeChunk(SoundSample* sample) {
  if (!sample->chunk) return;
  {
    const std::lock_guard<std::mutex> lock(mixLock);
    for (int i = 0; i < sample->voices; ++i) voices[sample->firstVoice + i] = Voice{};
  }
  Mix_FreeChunk(sample->chunk);
  sample->chunk = nullptr;
}

}  // namespace

SoundSample* createSoundSample() {
  if (liveSamples == 0) openDevice();
  ++liveSamples;
  return new SoundSample;
}

bool loadSample(SoundSample* sample, const char* path, int volume, bool loop, int voiceCount) {
  freeChunk(sample);
  // SDL_mixer trusts a WAV file's claimed sizes, so it only sees files already checked.
  std::vector<uint8_t> bytes;
  Wave wave;
  if (!readWavFile(path, bytes, wave) || device != Device::Open) return false;
  // A reload keeps the voices the sample already has.
  if (sample->voices == 0) {
    const int wanted = std::clamp(voiceCount, 1, kMaxVoices);
    if (voicesInUse + wanted > kVoiceSlots) {
      std::fprintf(stderr, "vexmarch: %s: no voices left, the sample stays silent\n", path);
      return false;
    }
    sample->voices = wanted;
    sample->firstVoice = voicesInUse;
    voicesInUse += wanted;
  }
  // Converted to the device's format, so the mix adds the samples as they are.
  sample->chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!sample->chunk) {
    std::fprintf(stderr, "vexmarch: %s: %s\n", path, SDL_GetError());
    return false;
  }
  sample->gain = static_cast<float>(std::clamp(volume, 0, kFullVolume)) / kFullVolume;
  sample->loop = loop;
  return true;
}

void playSample(SoundSample* sample) {
  if (!sample || !sample->chunk) return;
  const int length = static_cast<int>(sample->chunk->alen / sizeof(Sint16));
  if (length > 0) {
    const std::lock_guard<std::mutex> lock(mixLock);
    voices[sample->firstVoice + sample->nextVoice] = {
        .data = reinterpret_cast<const Sint16*>(sample->chunk->abuf),
        .length = length,
        .position = 0,
        .gain = sample->gain,
        .loop = sample->loop};
  }
  sample->nextVoice = (sample->nextVoice + 1) % sample->voices;
}

void destroySoundSample(SoundSample* sample) {
  if (!sample) return;
  freeChunk(sample);
  delete sample;
  if (--liveSamples == 0) closeDevice();
}

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/loaders.h"
#include "platform/platform.h"

// Each sample plays only on its own reserved channels, one a voice, so replaying it cuts
// off its oldest voice while other samples sound on.
struct SoundSample {
  Mix_Chunk* chunk = nullptr;
  int firstChannel = 0;
  int voices = 0;
  int nextVoice = 0;
  bool loop = false;
};

namespace {

// The game's samples are 22050 Hz mono: mixed as they are, loading converts nothing
// (resampling every sample took a sixth of the start-up) and each mix is a quarter of
// the work. The buffer holds the same 23 ms as before.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
constexpr int kMixBufferFrames = 512;
constexpr int kMaxVoices = 16;
constexpr int kFullVolume = 100;

enum class Device { Closed, Open, Failed };

Device device = Device::Closed;
int liveSamples = 0;
int channelsInUse = 0;

void openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      Mix_OpenAudio(kMixRate, AUDIO_S16SYS, kMixChannels, kMixBufferFrames) != 0) {
    std::fprintf(stderr, "vexmarch: no sound device, the game runs silent: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = Device::Failed;
    return;
  }
  Mix_AllocateChannels(0);
  channelsInUse = 0;
  device = Device::Open;
}

void closeDevice() {
  if (device == Device::Open) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device = Device::Closed;
  channelsInUse = 0;
}

void freeChunk(SoundSample* sample) {
  if (!sample->chunk) return;
  for (int i = 0; i < sample->voices; ++i) Mix_HaltChannel(sample->firstChannel + i);
  Mix_FreeChunk(sample->chunk);
  sample->chunk = nullptr;
}

}  // namespace

SoundSample* createSoundSample() {
  if (liveSamples == 0) openDevice();
  ++liveSamples;
  return new SoundSample;
}

bool loadSample(SoundSample* sample, const char* path, int volume, bool loop, int voices) {
  freeChunk(sample);
  // SDL_mixer trusts a WAV file's claimed sizes, so it only sees files already checked.
  std::vector<uint8_t> bytes;
  Wave wave;
  if (!readWavFile(path, bytes, wave) || device != Device::Open) return false;
  sample->chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!sample->chunk) {
    std::fprintf(stderr, "vexmarch: %s: %s\n", path, SDL_GetError());
    return false;
  }
  Mix_VolumeChunk(sample->chunk, std::clamp(volume, 0, kFullVolume) * MIX_MAX_VOLUME / kFullVolume);
  sample->loop = loop;
  // A reload keeps the channels the sample already has.
  if (sample->voices == 0) {
    sample->voices = std::clamp(voices, 1, kMaxVoices);
    sample->firstChannel = channelsInUse;
    channelsInUse += sample->voices;
    Mix_AllocateChannels(channelsInUse);
    Mix_ReserveChannels(channelsInUse);
  }
  return true;
}

void playSample(SoundSample* sample) {
  if (!sample || !sample->chunk) return;
  Mix_PlayChannel(sample->firstChannel + sample->nextVoice, sample->chunk, sample->loop ? -1 : 0);
  sample->nextVoice = (sample->nextVoice + 1) % sample->voices;
}

void destroySoundSample(SoundSample* sample) {
  if (!sample) return;
  freeChunk(sample);
  delete sample;
  if (--liveSamples == 0) closeDevice();
}

// Feeds arbitrary bytes to the WAV check, and what it accepts on to SDL_mixer's loader
// as the game does: the check's answer must lie inside the file, and the mixer must load
// an accepted file without misbehaving or allocating far beyond its size.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "decoders/loaders.h"
#include "kit/platform.h"

namespace {

// Holds the mixer open for the whole run.
SoundSample* openMixer = nullptr;

}  // namespace

// Nobody turns the music here, the device stays open and every frame is on the screen,
// as on the desktop.
void showMusicChoice(bool, bool) {}
void releaseSoundDevice() {}
bool shownFrameOnScreen() { return true; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The mixer converts to the device's format, so it is opened the game's way, on a
  // device that needs no sound card. The sound kit looks for the music's scores in the
  // game's folder, which beside the fuzzer has none: the mixer opens without music, as
  // it does when the scores are missing.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  openMixer = createSoundSample();
  // Closed at exit, before the leak check, as the game closes it.
  std::atexit([] {
    destroySoundSample(openMixer);
    SDL_Quit();
  });
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) {
    std::fprintf(stderr, "fuzz_wav: the mixer did not open: %s\n", SDL_GetError());
    std::abort();
  }
  return 0;
}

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
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
  Mix_FreeChunk(chunk);
  return 0;
}

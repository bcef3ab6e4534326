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
#include "kit/sdl_system.h"
#include "mixer/mixer.h"
#include "music/score.h"
#include "sdl/sound.h"
#include "system/system.h"

// Each sample plays only on its own reserved voices, so replaying it cuts off its oldest
// voice while other samples sound on.
struct SoundSample {
  Mix_Chunk* chunk = nullptr;
  MixSound sound;
};

namespace {

// The game's samples are 22050 Hz mono: mixed as they are, loading converts nothing
// (resampling every sample took a sixth of the start-up) and each mix is a quarter of
// the work. A buffer of 46 ms wakes the device half as often as one of 23 ms, which on
// a still screen is half of what the game costs; the mixer spaces the starts of the
// frames a buffer takes, so a buffer longer than a frame does not bunch them.
constexpr int kMixRate = 22050;
constexpr int kMixChannels = 1;
constexpr int kMixBufferFrames = 1024;
constexpr int kMaxVoices = 16;
constexpr int kFullVolume = 100;

// The music's scores (assets/music), in the order of MusicPiece.
constexpr std::array<const char*, 3> kScores{"snd\\music_title.txt", "snd\\music_play.txt",
                                             "snd\\music_gameover.txt"};

enum class Device { Closed, Open, Failed };

Device device = Device::Closed;
int liveSamples = 0;
int voicesInUse = 0;

// The voices are mixed by mixer/ rather than by SDL_mixer, which adds them up in 16 bits
// and clips every overflow: a fight of a dozen sounds crackled. Shared with the audio
// thread, which holds the lock while it mixes.
std::mutex mixLock;
Mixer mixer;

// The music, rendered from its scores once the device is open, one piece a frame, each
// after a frame that is on the screen (the piece wanted first), so that the first frames
// show without waiting for it; an empty piece (not rendered yet, or a score missing or at fault) is
// silent.
std::array<std::vector<int16_t>, kScores.size()> pieces;
std::array<bool, kScores.size()> rendered{};
int renderRate = 0;
bool musicChosen = true;  // M
bool allSoundOn = true;   // S, in the game
int currentPiece = -1;

// Filled before the mixer ever sees the piece, and never changed after.
void renderPiece(size_t i, int rate) {
  rendered[i] = true;
  const std::string path = gamePath(kScores[i]);
  std::vector<uint8_t> bytes;
  std::string error;
  Score score;
  std::vector<float> samples;
  if (!readWholeFile(path.c_str(), bytes, error) ||
      !readScore(std::string(bytes.begin(), bytes.end()), score, error) ||
      !renderScore(score, rate, samples, error)) {
    std::fprintf(stderr, "vexmarch: %s: %s; the music stays silent\n", path.c_str(), error.c_str());
    return;
  }
  pieces[i].resize(samples.size());
  std::transform(samples.begin(), samples.end(), pieces[i].begin(),
                 [](float v) { return static_cast<int16_t>(std::lround(v * 32767.0f)); });
}

MixPiece pieceFor(int index) {
  if (index < 0) return {};
  const std::vector<int16_t>& samples = pieces[index];
  return {.data = samples.empty() ? nullptr : samples.data(),
          .length = static_cast<int>(samples.size()),
          .loop = index != static_cast<int>(MusicPiece::GameOver)};
}

// SDL_mixer's music hook: the first thing written into each buffer of the device.
void SDLCALL mixVoices(void*, Uint8* stream, int bytes) {
  const std::lock_guard<std::mutex> lock(mixLock);
  mix(mixer, reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)));
}

void openDevice() {
  int rate = kMixRate;
  Uint16 format = 0;
  int channels = kMixChannels;
  const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                     Mix_OpenAudio(kMixRate, AUDIO_S16SYS, kMixChannels, kMixBufferFrames) == 0;
  // The mix writes 16-bit mono samples; SDL_mixer keeps that format unless the device refuses.
  if (!opened || !Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS ||
      channels != kMixChannels) {
    std::fprintf(stderr, "vexmarch: no sound device, the game runs silent: %s\n",
                 opened ? "no 16-bit mono sound" : SDL_GetError());
    if (opened) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = Device::Failed;
    return;
  }
  Mix_AllocateChannels(0);
  if (renderRate == 0) renderRate = rate;
  {
    const std::lock_guard<std::mutex> lock(mixLock);
    resetMixer(mixer, rate);
    mixer.music.on = musicChosen && allSoundOn;
    if (currentPiece >= 0) switchMusic(mixer, pieceFor(currentPiece));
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
    releaseSoundDevice();
  }
  device = Device::Closed;
  voicesInUse = 0;
}

void freeChunk(SoundSample* sample) {
  if (!sample->chunk) return;
  {
    const std::lock_guard<std::mutex> lock(mixLock);
    const MixSound& s = sample->sound;
    for (int i = 0; i < s.voices; ++i) mixer.voices[s.firstVoice + i] = MixVoice{};
    sample->sound.data = nullptr;
  }
  Mix_FreeChunk(sample->chunk);
  sample->chunk = nullptr;
}

void updateMusicOn() {
  const std::lock_guard<std::mutex> lock(mixLock);
  mixer.music.on = musicChosen && allSoundOn;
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
  MixSound& sound = sample->sound;
  if (sound.voices == 0) {
    const int wanted = std::clamp(voiceCount, 1, kMaxVoices);
    if (voicesInUse + wanted > kMixVoices) {
      std::fprintf(stderr, "vexmarch: %s: no voices left, the sample stays silent\n", path);
      return false;
    }
    sound.voices = wanted;
    sound.firstVoice = voicesInUse;
    voicesInUse += wanted;
  }
  // Converted to the device's format, so the mix adds the samples as they are.
  sample->chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!sample->chunk) {
    std::fprintf(stderr, "vexmarch: %s: %s\n", path, SDL_GetError());
    return false;
  }
  const std::lock_guard<std::mutex> lock(mixLock);
  sound.data = reinterpret_cast<const int16_t*>(sample->chunk->abuf);
  sound.length = static_cast<int>(sample->chunk->alen / sizeof(int16_t));
  sound.gain = static_cast<float>(std::clamp(volume, 0, kFullVolume)) / kFullVolume;
  sound.loop = loop;
  return true;
}

void playSample(SoundSample* sample) {
  if (!sample || !sample->chunk) return;
  const std::lock_guard<std::mutex> lock(mixLock);
  startSound(mixer, sample->sound);
}

void destroySoundSample(SoundSample* sample) {
  if (!sample) return;
  freeChunk(sample);
  delete sample;
  if (--liveSamples == 0) closeDevice();
}

void playMusic(MusicPiece piece) {
  currentPiece = static_cast<int>(piece);
  if (device != Device::Open) return;
  const std::lock_guard<std::mutex> lock(mixLock);
  switchMusic(mixer, pieceFor(currentPiece));
}

void setAllSoundOn(bool on) {
  allSoundOn = on;
  updateMusicOn();
}

void setMusicOn(bool on) {
  musicChosen = on;
  updateMusicOn();
  showMusicChoice(on, false);
}

void turnMusic() {
  musicChosen = !musicChosen;
  updateMusicOn();
  showMusicChoice(musicChosen, true);
}

bool musicOn() { return musicChosen; }

void setSoundFrameRate(int framesPerSecond) {
  const std::lock_guard<std::mutex> lock(mixLock);
  setMixerFrameRate(mixer, framesPerSecond);
}

void nextSoundFrame() {
  {
    const std::lock_guard<std::mutex> lock(mixLock);
    nextFrame(mixer);
  }
  if (device != Device::Open) return;
  const auto unrendered = std::find(rendered.begin(), rendered.end(), false);
  if (unrendered == rendered.end() || !shownFrameOnScreen()) return;
  const bool wanted = currentPiece >= 0 && !rendered[currentPiece];
  const int next = wanted ? currentPiece : static_cast<int>(unrendered - rendered.begin());
  renderPiece(static_cast<size_t>(next), renderRate);
  if (next != currentPiece) return;
  const std::lock_guard<std::mutex> lock(mixLock);
  switchMusic(mixer, pieceFor(currentPiece));
}

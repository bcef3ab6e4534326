// The game's own mix, without SDL: the voices of the sound samples, a music bed under
// them and the limiter that holds the sum under full scale. The SDL kit (sdl/sound.cpp)
// keeps one Mixer behind its lock and asks it for each buffer of the device.
#pragma once

#include <array>
#include <cstdint>

constexpr int kMixVoices = 64;
constexpr int kMixLookAhead = 32;  // samples the output lags the mix, 1.5 ms at 22050 Hz

// One voice of a sample: where it plays in the sample and how fast. A voice plays a
// few per cent above or below its sample's pitch, so its position runs in fractions.
struct MixVoice {
  const int16_t* data = nullptr;  // nullptr while silent
  int length = 0;
  double position = 0;
  double step = 1;
  float gain = 1;
  bool loop = false;
  int wait = 0;  // samples of silence before it sounds (see startSound)
};

// A sample as the mixer starts it: its own range of voices, the last of which the next
// start takes over, and what it started in the current frame.
struct MixSound {
  const int16_t* data = nullptr;
  int length = 0;
  float gain = 1;
  bool loop = false;
  int firstVoice = 0;
  int voices = 0;
  int nextVoice = 0;
  long frame = -1;   // the frame of the last start
  int starts = 0;    // how often it started in that frame
  int lastVoice = 0;
  float lastGain = 1;  // that start's gain before the merge
};

// How much a start varies from the sample as written: a pitch and a level factor drawn
// from the mixer's own sequence (never the game's), so a tower's shots stop beating a
// fixed pattern while the game's draws stay where they were.
struct Variation {
  float pitch = 1;
  float level = 1;
};
constexpr float kPitchSpread = 0.04f;  // up to 4 % either way, about two thirds of a semitone
constexpr float kLevelSpread = 0.06f;  // up to 6 % either way, half a decibel

// A piece of music as rendered for the device.
struct MixPiece {
  const int16_t* data = nullptr;
  int length = 0;
  bool loop = false;
};

// The music bed: one piece, looping or played once, mixed under the effects. A new piece
// waits for the old one to fade out, and the player's on and off fade too, so neither
// cuts a wave in the middle with a click.
struct MixMusic {
  MixPiece piece;
  MixPiece next;
  bool switching = false;
  int position = 0;
  bool on = true;
  float gain = 0;
};

struct Limiter {
  Limiter() { needed.fill(1.0f); }
  std::array<float, kMixLookAhead + 1> samples{};
  std::array<float, kMixLookAhead + 1> needed;
  int oldest = 0;
  int limitedAhead = 0;  // entries of needed below 1: without one the gain never falls
  float gain = 1;
  float releaseStep = 0;  // the share of the way back to full gain, each sample
};

struct Mixer {
  std::array<MixVoice, kMixVoices> voices;
  MixMusic music;
  Limiter limiter;
  uint32_t sequence = 0x2545F491u;  // the mixer's own, apart from the game's
  float duck = 1;        // the music's gain under the effects
  float duckFall = 0;    // per-sample shares towards a lower and a higher duck
  float duckRise = 0;
  float fadeStep = 0;    // per-sample step of the music's on and off fade
  long frame = 0;        // frames shown so far, for merging the starts of one frame
  int rate = 0;          // the device's samples a second
  int framesPerSecond = 0;  // the game's frame cap, 0 for none: no spacing
  long firstUnmixedFrame = -1;  // the frame of the first start since the last mix, if any
};

// A buffer of the device lasts longer than a frame, so one mix may take the starts of two
// or three frames: each frame's starts wait a frame's samples after the one before, as
// the game made them, rather than sounding together at the buffer's first sample. No
// start waits more than this many frames.
constexpr int kMaxFramesApart = 4;

// Sets the per-sample steps for the device's rate and clears every voice; the frame rate
// stays as set.
void resetMixer(Mixer& mixer, int rate);

// The frames the game shows a second (0: no cap), which spaces the starts of a mix.
void setMixerFrameRate(Mixer& mixer, int framesPerSecond);

// The next variation of the mixer's sequence.
Variation nextVariation(Mixer& mixer);

// The gain of n starts of one sample in one frame merged into one voice: louder than
// one, far below n in phase.
float mergedGain(int starts);

// Starts the sound on its next voice, or, when it already started in this frame, makes
// that voice a little louder instead. A start in a later frame than the first start
// since the last mix waits a frame's samples for every frame between them.
void startSound(Mixer& mixer, MixSound& sound);

// The frame shown: starts after this belong to the next one.
void nextFrame(Mixer& mixer);

// The music's gain for a number of effect voices sounding at once: whole for a few,
// down to about -10 dB for a crowd.
float duckFor(int sounding);

// Plays the piece (nothing for an empty one) once the current one has faded out.
void switchMusic(Mixer& mixer, const MixPiece& piece);

// Mixes count samples into out.
void mix(Mixer& mixer, int16_t* out, int count);

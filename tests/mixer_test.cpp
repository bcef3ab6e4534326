// The kit's own mix: the variation of repeated sounds, the merging of one sound's starts
// in a frame, and the music's ducking under the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mixer/mixer.h"

namespace {

constexpr int kRate = 22050;

// A sample of a steady level, long enough to outlast every mix of a case.
const std::vector<int16_t>& steady() {
  static const std::vector<int16_t> samples(kRate * 4, 1000);
  return samples;
}

MixSound soundOn(int firstVoice, int voices) {
  MixSound sound;
  sound.data = steady().data();
  sound.length = static_cast<int>(steady().size());
  sound.firstVoice = firstVoice;
  sound.voices = voices;
  return sound;
}

int sounding(const Mixer& mixer) {
  return static_cast<int>(std::count_if(mixer.voices.begin(), mixer.voices.end(),
                                        [](const MixVoice& v) { return v.data != nullptr; }));
}

TEST(Mixer, RepeatedStartsVaryAFewPerCentAndNeverRepeatAShortPattern) {
  Mixer mixer;
  resetMixer(mixer, kRate);
  std::vector<Variation> drawn;
  for (int i = 0; i < 2000; ++i) drawn.push_back(nextVariation(mixer));
  const auto [lowPitch, highPitch] = std::minmax_element(
      drawn.begin(), drawn.end(), [](const Variation& a, const Variation& b) { return a.pitch < b.pitch; });
  const auto [lowLevel, highLevel] = std::minmax_element(
      drawn.begin(), drawn.end(), [](const Variation& a, const Variation& b) { return a.level < b.level; });
  EXPECT_GE(lowPitch->pitch, 1 - kPitchSpread);
  EXPECT_LE(highPitch->pitch, 1 + kPitchSpread);
  EXPECT_GE(lowLevel->level, 1 - kLevelSpread);
  EXPECT_LE(highLevel->level, 1 + kLevelSpread);
  // Spread over most of the range, not stuck near 1.
  EXPECT_LT(lowPitch->pitch, 1 - kPitchSpread / 2);
  EXPECT_GT(highPitch->pitch, 1 + kPitchSpread / 2);
  EXPECT_LT(lowLevel->level, 1 - kLevelSpread / 2);
  EXPECT_GT(highLevel->level, 1 + kLevelSpread / 2);
  // Four towers firing in turn: no cycle of up to 16 starts repeats its pitches.
  for (size_t cycle = 1; cycle <= 16; ++cycle) {
    int same = 0;
    for (size_t i = cycle; i < drawn.size(); ++i) same += drawn[i].pitch == drawn[i - cycle].pitch ? 1 : 0;
    EXPECT_LT(same, 5) << "a cycle of " << cycle;
  }
}

TEST(Mixer, StartsOfOneSoundInAFrameMergeIntoOneLouderVoice) {
  struct Case {
    const char* what;
    int voices;                // the sample's own voices
    std::vector<int> frames;   // the frame of each start
    int sounding;              // voices sounding afterwards
    float lastGainOverOne;     // the last voice's gain over that of one start
  };
  const Case cases[] = {
      {"one start", 4, {0}, 1, 1.0f},
      {"two in a frame", 4, {0, 0}, 1, mergedGain(2)},
      {"four in a frame", 4, {0, 0, 0, 0}, 1, mergedGain(4)},
      {"one a frame", 4, {0, 1, 2}, 3, 1.0f},
      {"two frames of two", 4, {0, 0, 1, 1}, 2, mergedGain(2)},
      {"more frames than voices", 2, {0, 1, 2}, 2, 1.0f},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    resetMixer(mixer, kRate);
    MixSound sound = soundOn(8, c.voices);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      while (mixer.frame < c.frames[i]) nextFrame(mixer);
      startSound(mixer, sound);
    }
    EXPECT_EQ(sounding(mixer), c.sounding) << c.what;
    const MixVoice& last = mixer.voices[sound.firstVoice + sound.lastVoice];
    EXPECT_FLOAT_EQ(last.gain, sound.lastGain * c.lastGainOverOne) << c.what;
    EXPECT_GE(last.step, 1 - kPitchSpread) << c.what;
    EXPECT_LE(last.step, 1 + kPitchSpread) << c.what;
    for (int v = 0; v < kMixVoices; ++v) {
      if (v < sound.firstVoice || v >= sound.firstVoice + c.voices) {
        EXPECT_EQ(mixer.voices[v].data, nullptr) << c.what << ": voice " << v << " is another sample's";
      }
    }
  }
}

// Sounds started in the frames of one device buffer come out a frame apart, as the game
// made them: each start is a click of a different sample, and the test finds where each
// click comes out of buffers of 1024 samples.
TEST(Mixer, TheFramesOfOneBufferSoundAFrameApart) {
  constexpr int kBuffer = 1024;
  constexpr int kFrame = kRate / 30;  // 735 samples
  struct Start {
    long frame;
    bool mixFirst = false;  // a buffer is mixed before this start
  };
  struct Case {
    const char* what;
    int framesPerSecond;
    std::vector<Start> starts;
    std::vector<int> onsets;  // samples after the first click
  };
  const Case cases[] = {
      {"one frame's starts together", 30, {{0}, {0}}, {0, 0}},
      {"two frames in a buffer", 30, {{0}, {1}}, {0, kFrame}},
      {"a frame without starts between", 30, {{0}, {2}, {3}}, {0, 2 * kFrame, 3 * kFrame}},
      {"the next buffer starts anew", 30, {{0}, {1, true}}, {0, kBuffer}},
      {"a long gap waits at most four frames", 30, {{0}, {40}}, {0, kMaxFramesApart * kFrame}},
      {"twice the frames a second", 60, {{0}, {1}}, {0, kFrame / 2}},
      {"no frame cap", 0, {{0}, {1}}, {0, 0}},
  };
  const std::vector<int16_t> click = {20000, 0, 0, 0};
  for (const Case& c : cases) {
    Mixer mixer;
    resetMixer(mixer, kRate);
    setMixerFrameRate(mixer, c.framesPerSecond);
    std::vector<int16_t> out(6 * kBuffer);
    int mixed = 0;
    std::vector<MixSound> sounds;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      MixSound sound = soundOn(static_cast<int>(i), 1);
      sound.data = click.data();
      sound.length = static_cast<int>(click.size());
      sounds.push_back(sound);
    }
    for (size_t i = 0; i < c.starts.size(); ++i) {
      if (c.starts[i].mixFirst) {
        mix(mixer, out.data() + mixed, kBuffer);
        mixed += kBuffer;
      }
      while (mixer.frame < c.starts[i].frame) nextFrame(mixer);
      startSound(mixer, sounds[i]);
    }
    for (; mixed < static_cast<int>(out.size()); mixed += kBuffer)
      mix(mixer, out.data() + mixed, kBuffer);
    // A click is one or two samples; clicks that come out together are one louder click.
    std::vector<int> found;
    for (size_t i = 1; i < out.size(); ++i)
      if (out[i] != 0 && out[i - 1] == 0) found.push_back(static_cast<int>(i));
    std::vector<int> wanted;
    for (const int onset : c.onsets)
      if (wanted.empty() || wanted.back() != onset) wanted.push_back(onset);
    ASSERT_EQ(found.size(), wanted.size()) << c.what;
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(found[i] - found[0], wanted[i]) << c.what << ": click " << i;
  }
}

TEST(Mixer, MergedStartsAreLouderThanOneAndFarBelowTheirSum) {
  for (int n = 2; n <= 16; ++n) {
    EXPECT_GT(mergedGain(n), mergedGain(n - 1)) << n;
    EXPECT_LT(mergedGain(n), std::sqrt(static_cast<float>(n))) << n;
  }
  EXPECT_FLOAT_EQ(mergedGain(1), 1.0f);
}

TEST(Mixer, AVoiceMovedInPitchEndsWhereItsSampleEnds) {
  const std::vector<int16_t> ramp = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900};
  struct Case {
    double step;
    int samplesOut;  // samples until the voice falls silent
  };
  for (const Case c : {Case{1.0, 10}, Case{1.04, 10}, Case{0.96, 11}, Case{0.5, 20}}) {
    Mixer mixer;
    resetMixer(mixer, kRate);
    mixer.voices[0] = {.data = ramp.data(), .length = static_cast<int>(ramp.size()), .step = c.step};
    std::vector<int16_t> out(64 + kMixLookAhead);
    mix(mixer, out.data(), static_cast<int>(out.size()));
    int last = 0;
    for (size_t i = kMixLookAhead; i < out.size(); ++i)
      if (out[i] != 0) last = static_cast<int>(i - kMixLookAhead);
    EXPECT_EQ(mixer.voices[0].data, nullptr) << c.step;
    EXPECT_NEAR(last + 1, c.samplesOut, 1) << c.step;
  }
}

// The music's level after the fades and the ducking have settled, over its own level.
float musicShare(int effectVoices, bool on) {
  Mixer mixer;
  resetMixer(mixer, kRate);
  const std::vector<int16_t> silence(kRate * 4, 0);
  for (int v = 0; v < effectVoices; ++v)
    mixer.voices[v] = {.data = silence.data(), .length = static_cast<int>(silence.size())};
  mixer.music.on = on;
  switchMusic(mixer, {.data = steady().data(), .length = static_cast<int>(steady().size()), .loop = true});
  std::vector<int16_t> out(kRate * 3);
  mix(mixer, out.data(), static_cast<int>(out.size()));
  return static_cast<float>(out.back()) / 1000.0f;
}

TEST(Mixer, TheMusicMakesWayForACrowdOfEffects) {
  struct Case {
    int effects;
    bool on;
    float share;
  };
  const Case cases[] = {
      {0, true, 1.0f},  {2, true, 1.0f},          {3, true, duckFor(3)}, {6, true, duckFor(6)},
      {12, true, 0.3f}, {40, true, 0.3f},         {0, false, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(musicShare(c.effects, c.on), c.share, 0.01f) << c.effects << " effects, on " << c.on;
  EXPECT_LT(duckFor(6), duckFor(3));
}

TEST(Mixer, ANewPieceWaitsForTheOldOneToFadeOut) {
  Mixer mixer;
  resetMixer(mixer, kRate);
  const std::vector<int16_t> other(kRate, -1000);
  switchMusic(mixer, {.data = steady().data(), .length = static_cast<int>(steady().size()), .loop = true});
  std::vector<int16_t> out(kRate);
  mix(mixer, out.data(), static_cast<int>(out.size()));
  ASSERT_EQ(out.back(), 1000);
  switchMusic(mixer, {.data = other.data(), .length = static_cast<int>(other.size()), .loop = true});
  mix(mixer, out.data(), static_cast<int>(out.size()));
  EXPECT_EQ(out.back(), -1000);
  // No step larger than the fade's between one piece and the next.
  int steepest = 0;
  for (size_t i = 1; i < out.size(); ++i) steepest = std::max(steepest, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(steepest, 10);
}

// A scene of loud voices that starts, crowds past the ceiling and falls quiet again,
// mixed in the device's blocks: the bytes a player hears, fixed, so that a faster mix
// keeps them; beside them the limiter's promises.
struct LimiterScene {
  const char* name;
  int voices;      // of the loud sample, started together
  int quietAfter;  // samples after which the voices stop
  uint64_t fnv;    // FNV-1a of the output bytes
};

uint64_t fnv1a(const std::vector<int16_t>& samples) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const int16_t s : samples) {
    for (const int shift : {0, 8}) {
      hash ^= static_cast<uint8_t>(static_cast<uint16_t>(s) >> shift);
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

TEST(Mixer, TheLimiterHoldsACrowdUnderTheCeilingAndLetsALoneSoundThrough) {
  // A triangle that swings over nearly the full range in 80 samples, so that the
  // limiter's look-ahead matters; whole numbers, the same on every system.
  std::vector<int16_t> loud(kRate);
  for (size_t i = 0; i < loud.size(); ++i) {
    const int phase = static_cast<int>(i % 80);
    loud[i] = static_cast<int16_t>(phase < 40 ? -30000 + 1500 * phase : 90000 - 1500 * phase);
  }
  const LimiterScene scenes[] = {
      {"lone sound", 1, 6144, 0x02309d5283bdec25u},
      {"two voices over the ceiling", 2, 6144, 0xd5e3ba61c42770d8u},
      {"a crowd, then quiet", 12, 3072, 0x45d266ff52e93f3fu},
  };
  constexpr int kDeviceBlock = 512;
  constexpr float kCeilingLevel = 0.93f * 32767.0f;
  for (const LimiterScene& scene : scenes) {
    Mixer mixer;
    resetMixer(mixer, kRate);
    mixer.limiter.releaseStep = 2.0e-4f;  // the system's exp stays out of the bytes
    for (int v = 0; v < scene.voices; ++v)
      mixer.voices[v] = {.data = loud.data(), .length = static_cast<int>(loud.size()),
                         .step = 1.0 + 0.01 * v, .gain = 1.0f};
    std::vector<int16_t> out(kRate / 2);
    for (int at = 0; at < static_cast<int>(out.size()); at += kDeviceBlock) {
      if (at >= scene.quietAfter)
        for (MixVoice& voice : mixer.voices) voice.data = nullptr;
      mix(mixer, out.data() + at, std::min(kDeviceBlock, static_cast<int>(out.size()) - at));
    }
    int loudest = 0;
    for (const int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_LE(loudest, static_cast<int>(kCeilingLevel)) << scene.name;
    if (scene.voices == 1) {
      // Under the ceiling a sound comes out as it went in, only later by the look-ahead.
      constexpr int kLag = kMixLookAhead + 1;
      for (int i = 0; i + kLag < scene.quietAfter; ++i)
        ASSERT_EQ(out[i + kLag], loud[i]) << scene.name << " at " << i;
    }
    EXPECT_EQ(fnv1a(out), scene.fnv) << scene.name;
  }
}

}  // namespace

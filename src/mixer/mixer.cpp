#include "mixer/mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// The limiter: the sum is kept in floats and held under this ceiling. It looks a few
// samples ahead, so the gain comes down along a ramp that meets a loud peak when it
// arrives, never in a step, and goes back up slowly: a lone sound (every one of the
// game's files peaks below the ceiling) plays at its own level and a crowd is brought
// down without clicks.
constexpr float kCeiling = 0.93f * 32767.0f;  // -0.6 dB of full scale
constexpr float kReleaseSeconds = 0.2f;

// The music makes way within a few hundredths of a second and comes back over a second,
// so a burst of shots is heard clearly and the music does not pump with every shot.
constexpr float kDuckFallSeconds = 0.03f;
constexpr float kDuckRiseSeconds = 1.0f;
constexpr float kFadeSeconds = 0.25f;  // the music's fade when turned on or off
constexpr int kUnduckedVoices = 2;
constexpr float kDuckPerVoice = 0.3f;
constexpr float kDeepestDuck = 0.3f;

float share(float seconds, int rate) {
  return 1.0f - std::exp(-1.0f / (seconds * static_cast<float>(rate)));
}

// A fraction from -1 to 1 off the mixer's xorshift sequence.
float nextSigned(Mixer& mixer) {
  uint32_t& s = mixer.sequence;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<float>(s >> 8) / static_cast<float>(1 << 23) - 1.0f;
}

// Adds one voice into the sum, reading between the samples where its pitch is moved,
// and ends it at the end of its sample unless it loops. Returns whether it sounded.
bool addVoice(MixVoice& voice, float* sum, int count) {
  if (!voice.data) return false;
  const int waited = std::min(voice.wait, count);
  voice.wait -= waited;
  if (waited == count) return false;
  const double end = voice.length;
  for (int i = waited; i < count && voice.data; ++i) {
    const int at = static_cast<int>(voice.position);
    const float between = static_cast<float>(voice.position - at);
    const float here = voice.data[at];
    const float next = at + 1 < voice.length ? voice.data[at + 1] : voice.loop ? voice.data[0] : 0.0f;
    sum[i] += (here + (next - here) * between) * voice.gain;
    voice.position += voice.step;
    if (voice.position < end) continue;
    voice.position -= end;
    if (!voice.loop) voice.data = nullptr;
  }
  return true;
}

void addMusic(Mixer& mixer, float* sum, int count, float duckTarget) {
  MixMusic& m = mixer.music;
  for (int i = 0; i < count; ++i) {
    const float towards = duckTarget < mixer.duck ? mixer.duckFall : mixer.duckRise;
    mixer.duck += (duckTarget - mixer.duck) * towards;
    const float target = m.on && !m.switching ? 1.0f : 0.0f;
    m.gain = std::clamp(m.gain + (target > m.gain ? mixer.fadeStep : -mixer.fadeStep), 0.0f, 1.0f);
    if (m.switching && (m.gain == 0 || !m.piece.data)) {
      m.piece = m.next;
      m.position = 0;
      m.switching = false;
    }
    if (!m.piece.data) continue;
    sum[i] += static_cast<float>(m.piece.data[m.position]) * m.gain * mixer.duck;
    if (++m.position < m.piece.length) continue;
    m.position = 0;
    if (!m.piece.loop) m.piece.data = nullptr;
  }
}

// Takes in the newest mixed sample and gives out the one kMixLookAhead samples older.
// The gain falls by the steepest slope that any sample ahead needs to be met in time,
// so the sample going out (at distance 0) always gets a gain it can stand.
int16_t limited(Limiter& l, float value) {
  const float magnitude = std::fabs(value);
  const float outgoing = l.samples[l.oldest];
  l.samples[l.oldest] = value;
  l.limitedAhead -= l.needed[l.oldest] < 1.0f ? 1 : 0;
  l.needed[l.oldest] = magnitude > kCeiling ? kCeiling / magnitude : 1.0f;
  l.limitedAhead += l.needed[l.oldest] < 1.0f ? 1 : 0;
  l.oldest = (l.oldest + 1) % static_cast<int>(l.samples.size());
  l.gain += (1.0f - l.gain) * l.releaseStep;
  // The gain never rises above 1, so while every sample ahead needs 1 (most of the time)
  // nothing can make it fall, and the search and its divisions are spared.
  float fall = 0;
  for (int distance = 0; l.limitedAhead > 0 && distance <= kMixLookAhead; ++distance) {
    const float needed = l.needed[(l.oldest + distance) % l.needed.size()];
    fall = std::max(fall, (l.gain - needed) / static_cast<float>(distance + 1));
  }
  l.gain -= fall;
  return static_cast<int16_t>(std::lround(std::clamp(outgoing * l.gain, -kCeiling, kCeiling)));
}

}  // namespace

void resetMixer(Mixer& mixer, int rate) {
  mixer.rate = rate;
  mixer.voices.fill(MixVoice{});
  mixer.music = MixMusic{};
  mixer.limiter = Limiter{};
  mixer.limiter.releaseStep = share(kReleaseSeconds, rate);
  mixer.duck = 1;
  mixer.duckFall = share(kDuckFallSeconds, rate);
  mixer.duckRise = share(kDuckRiseSeconds, rate);
  mixer.fadeStep = 1.0f / (kFadeSeconds * static_cast<float>(rate));
  mixer.firstUnmixedFrame = -1;
}

void setMixerFrameRate(Mixer& mixer, int framesPerSecond) {
  mixer.framesPerSecond = std::max(framesPerSecond, 0);
}

Variation nextVariation(Mixer& mixer) {
  const float pitch = 1.0f + kPitchSpread * nextSigned(mixer);
  const float level = 1.0f + kLevelSpread * nextSigned(mixer);
  return {.pitch = pitch, .level = level};
}

float mergedGain(int starts) {
  return 1.0f + 0.25f * std::log2(static_cast<float>(std::max(starts, 1)));
}

void startSound(Mixer& mixer, MixSound& sound) {
  if (!sound.data || sound.length <= 0 || sound.voices <= 0) return;
  if (sound.frame == mixer.frame) {
    ++sound.starts;
    mixer.voices[sound.firstVoice + sound.lastVoice].gain = sound.lastGain * mergedGain(sound.starts);
    return;
  }
  const Variation v = nextVariation(mixer);
  if (mixer.firstUnmixedFrame < 0) mixer.firstUnmixedFrame = mixer.frame;
  const long framesApart = std::min<long>(mixer.frame - mixer.firstUnmixedFrame, kMaxFramesApart);
  const int samplesPerFrame = mixer.framesPerSecond > 0 ? mixer.rate / mixer.framesPerSecond : 0;
  sound.frame = mixer.frame;
  sound.starts = 1;
  sound.lastVoice = sound.nextVoice;
  sound.lastGain = sound.gain * v.level;
  mixer.voices[sound.firstVoice + sound.nextVoice] = {.data = sound.data,
                                                      .length = sound.length,
                                                      .position = 0,
                                                      .step = v.pitch,
                                                      .gain = sound.lastGain,
                                                      .loop = sound.loop,
                                                      .wait = static_cast<int>(framesApart) *
                                                              samplesPerFrame};
  sound.nextVoice = (sound.nextVoice + 1) % sound.voices;
}

void nextFrame(Mixer& mixer) { ++mixer.frame; }

void switchMusic(Mixer& mixer, const MixPiece& piece) {
  mixer.music.next = piece;
  mixer.music.switching = true;
}

float duckFor(int sounding) {
  const int crowd = std::max(0, sounding - kUnduckedVoices);
  return std::max(kDeepestDuck, 1.0f / (1.0f + kDuckPerVoice * static_cast<float>(crowd)));
}

void mix(Mixer& mixer, int16_t* out, int count) {
  constexpr int kBlock = 256;  // about 12 ms: the ducking follows the effects block by block
  std::array<float, kBlock> sum;
  for (int start = 0; start < count; start += kBlock) {
    const int n = std::min(kBlock, count - start);
    std::fill_n(sum.begin(), n, 0.0f);
    int sounding = 0;
    for (MixVoice& voice : mixer.voices) sounding += addVoice(voice, sum.data(), n) ? 1 : 0;
    addMusic(mixer, sum.data(), n, duckFor(sounding));
    for (int i = 0; i < n; ++i) out[start + i] = limited(mixer.limiter, sum[i]);
  }
  mixer.firstUnmixedFrame = -1;
}

// Renders one sound description into a 16-bit PCM mono WAV file.
//   soundgen SOURCE OUT
// A description is a few lines of "key value..." words. Before the first "segment"
// line come the settings of the whole sound:
//   rate 22050|44100      samples per second (22050 unless given)
//   level LUFS            loudness of the loudest 400 ms, K-weighted (loudness.h), so
//                         that sounds of any length and pitch given one level sound alike
// Each "segment" line starts one voice; the keys after it shape that voice:
//   wave sine|square|triangle|saw|noise
//   length SECONDS        how long the voice sounds
//   start SECONDS         when it starts (by default where the previous one ended)
//   pitch HZ [HZ]         start and end frequency; for noise, how often it changes
//   sweep lin|exp         how the pitch moves from start to end (exp unless given)
//   duty FRACTION         the high part of a square wave
//   vibrato HZ DEPTH      pitch wobble, DEPTH as a fraction of the pitch
//   noise FRACTION        white noise mixed into the wave
//   lowpass HZ            a gentle filter that takes the edge off
//   volume FRACTION       the voice's share of the mix
//   attack SECONDS        rise at the start
//   decay SECONDS         time in which the voice falls to half, 0 for none
//   release SECONDS       fade to silence at the end
// A level that would take the peak past -1 dBFS is an error. Every wave swings evenly
// about zero and a cut below 20 Hz takes out what is left, so no sound pushes the mix
// off centre; the whole sound fades in and out over a few milliseconds so that it starts
// and ends without a click.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "music/loudness.h"
#include "music/synth.h"
#include "sourcetext.h"
#include "wavfile.h"

namespace {

enum class Sweep { Linear, Exponential };

struct Segment {
  Waveform wave = Waveform::Sine;
  double start = -1;  // below 0: right after the previous segment
  double length = 0.1;
  double pitchFrom = 440;
  double pitchTo = 440;
  Sweep sweep = Sweep::Exponential;
  double duty = 0.5;
  double vibratoRate = 0;
  double vibratoDepth = 0;
  double noise = 0;
  double lowpass = 0;
  double volume = 1;
  double attack = 0.002;
  double decay = 0;
  double release = 0.01;
};

struct Sound {
  int rate = 22050;
  double level = -16;
  int levelLine = 1;  // where the level was given, for the message when it cannot be met
  std::vector<Segment> segments;
};

constexpr double kPeakLimit = 0.891;  // -1 dBFS
constexpr double kEdgeFade = 0.004;
constexpr double kDcCut = 20;  // Hz

struct Range {
  double low;
  double high;
};

// Where each line of a description is read from, for the messages.
struct Place {
  const std::string& path;
  int line;
};

std::string formatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

double parseNumber(const Place& place, const std::string& key, const std::string& text, Range range) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    failAt(place.path, place.line, "bad number '" + text + "' for " + key);
  if (value < range.low || value > range.high)
    failAt(place.path, place.line,
           key + " " + text + " is outside " + formatNumber(range.low) + ".." + formatNumber(range.high));
  return value;
}

template <typename Choice, size_t N>
Choice parseChoice(const Place& place, const std::string& key, const std::string& text,
                   const std::array<std::pair<const char*, Choice>, N>& choices) {
  for (const auto& [name, choice] : choices)
    if (text == name) return choice;
  failAt(place.path, place.line, "unknown " + key + " '" + text + "'");
}

constexpr std::array<std::pair<const char*, Sweep>, 2> kSweeps{
    {{"lin", Sweep::Linear}, {"exp", Sweep::Exponential}}};

constexpr Range kSeconds{0, 3};
constexpr Range kFraction{0, 1};
constexpr Range kHertz{1, 11000};

void readSegmentKey(const Place& place, const std::vector<std::string>& words, Segment& s) {
  const std::string& key = words[0];
  const size_t wanted = key == "pitch" ? (words.size() == 2 ? 1 : 2) : key == "vibrato" ? 2 : 1;
  if (words.size() != wanted + 1)
    failAt(place.path, place.line, key + " takes " + std::to_string(wanted) + " value(s)");
  const std::string& value = words[1];
  if (key == "wave") s.wave = parseChoice(place, key, value, kWaveforms);
  else if (key == "sweep") s.sweep = parseChoice(place, key, value, kSweeps);
  else if (key == "length") s.length = parseNumber(place, key, value, {0.005, 3});
  else if (key == "start") s.start = parseNumber(place, key, value, kSeconds);
  else if (key == "pitch") {
    s.pitchFrom = parseNumber(place, key, value, kHertz);
    s.pitchTo = words.size() == 3 ? parseNumber(place, key, words[2], kHertz) : s.pitchFrom;
  } else if (key == "duty") s.duty = parseNumber(place, key, value, {0.05, 0.95});
  else if (key == "vibrato") {
    s.vibratoRate = parseNumber(place, key, value, {0, 100});
    s.vibratoDepth = parseNumber(place, key, words[2], {0, 0.9});
  } else if (key == "noise") s.noise = parseNumber(place, key, value, kFraction);
  else if (key == "lowpass") s.lowpass = parseNumber(place, key, value, kHertz);
  else if (key == "volume") s.volume = parseNumber(place, key, value, kFraction);
  else if (key == "attack") s.attack = parseNumber(place, key, value, kSeconds);
  else if (key == "decay") s.decay = parseNumber(place, key, value, kSeconds);
  else if (key == "release") s.release = parseNumber(place, key, value, kSeconds);
  else failAt(place.path, place.line, "unknown key '" + key + "'");
}

Sound readSound(const std::string& path) {
  Sound sound;
  const std::vector<std::string> lines = readLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Place place{path, static_cast<int>(i) + 1};
    const std::vector<std::string> words = splitWords(lines[i]);
    if (words.empty()) continue;
    const std::string& key = words[0];
    if (key == "segment") {
      if (words.size() != 1) failAt(path, place.line, "segment takes no value");
      sound.segments.emplace_back();
    } else if (!sound.segments.empty()) {
      readSegmentKey(place, words, sound.segments.back());
    } else if (key == "rate" || key == "level") {
      if (words.size() != 2) failAt(path, place.line, key + " takes 1 value(s)");
      if (key == "level") {
        sound.level = parseNumber(place, key, words[1], {-40, -1});
        sound.levelLine = place.line;
      } else {
        const double rate = parseNumber(place, key, words[1], {22050, 44100});
        if (rate != 22050 && rate != 44100) failAt(path, place.line, "rate is 22050 or 44100");
        sound.rate = static_cast<int>(rate);
      }
    } else {
      failAt(path, place.line, "'" + key + "' before the first segment");
    }
  }
  if (sound.segments.empty()) failAt(path, static_cast<int>(lines.size()), "no segment");
  return sound;
}

void renderSegment(const Segment& s, double start, int rate, SynthNoise& noise, std::vector<double>& mix) {
  const int first = static_cast<int>(std::lround(start * rate));
  const int count = static_cast<int>(std::lround(s.length * rate));
  if (mix.size() < static_cast<size_t>(first + count)) mix.resize(first + count, 0.0);
  const double smoothing = s.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * s.lowpass / rate) : 1;
  double phase = 0;
  double held = noise.next();
  double filtered = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double u = t / s.length;
    double pitch = s.sweep == Sweep::Linear ? s.pitchFrom + (s.pitchTo - s.pitchFrom) * u
                                            : s.pitchFrom * std::pow(s.pitchTo / s.pitchFrom, u);
    pitch *= 1 + s.vibratoDepth * std::sin(2 * std::numbers::pi * s.vibratoRate * t);
    phase += pitch / rate;
    if (phase >= 1) {
      phase -= std::floor(phase);
      held = noise.next();
    }
    const double tone = oscillator(s.wave, phase, s.duty, held);
    const double value = (1 - s.noise) * tone + s.noise * noise.next();
    filtered += smoothing * (value - filtered);
    double envelope = s.volume;
    if (s.attack > 0 && t < s.attack) envelope *= t / s.attack;
    if (s.decay > 0) envelope *= std::pow(0.5, t / s.decay);
    const double left = s.length - t;
    if (s.release > 0 && left < s.release) envelope *= left / s.release;
    mix[first + i] += filtered * envelope;
  }
}

// A first-order high-pass: what a wave's envelope leaves off centre fades out.
void cutDc(std::vector<double>& mix, int rate) {
  const double keep = std::exp(-2 * std::numbers::pi * kDcCut / rate);
  double previous = 0;
  double out = 0;
  for (double& v : mix) {
    out = v - previous + keep * out;
    previous = v;
    v = out;
  }
}

std::vector<double> render(const Sound& sound) {
  std::vector<double> mix;
  SynthNoise noise;
  double end = 0;
  for (const Segment& s : sound.segments) {
    const double start = s.start >= 0 ? s.start : end;
    renderSegment(s, start, sound.rate, noise, mix);
    end = start + s.length;
  }
  cutDc(mix, sound.rate);
  return mix;
}

// Fades both ends, then brings the sound to the asked loudness.
void normalise(std::vector<double>& mix, const Sound& sound, const std::string& path) {
  const size_t fade = std::min(mix.size() / 2, static_cast<size_t>(kEdgeFade * sound.rate));
  for (size_t i = 0; i < fade; ++i) {
    const double edge = static_cast<double>(i) / fade;
    mix[i] *= edge;
    mix[mix.size() - 1 - i] *= edge;
  }
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  if (peak == 0) return;
  const double gain = std::pow(10.0, (sound.level - loudestMomentary(mix, sound.rate)) / 20);
  if (gain * peak > kPeakLimit)
    failAt(path, sound.levelLine,
           "level " + formatNumber(sound.level) + " takes the peak past -1 dBFS; at most " +
               formatNumber(std::floor(10 * (sound.level - 20 * std::log10(gain * peak / kPeakLimit))) / 10));
  for (double& v : mix) v *= gain;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundgen SOURCE OUT\n");
    return 2;
  }
  return reportFailures([&] {
    const Sound sound = readSound(argv[1]);
    std::vector<double> mix = render(sound);
    normalise(mix, sound, argv[1]);
    writeWav(argv[2], mix, sound.rate);
  });
}

/*
 * Turns a score's text into samples in two stages. Reading splits the text into lines of words and
 * files each line under the piece, the latest instrument or the latest part, whichever was opened
 * last; a fault is thrown from any depth and becomes an error message in readScore. Rendering adds
 * each note into one buffer of doubles, cuts the DC, fades the ends of a piece played once, and
 * only then measures and scales the whole. It relies on the reader's checks, as it tests neither
 * the tempo nor the instrument indices again.
 */
#include "music/score.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string_view>

#include "music/loudness.h"
#include "music/synth.h"

namespace {

constexpr double kPeakLimit = 0.891;  // -1 dBFS
constexpr double kDcCut = 20;         // Hz
constexpr double kEdgeFade = 0.004;   // seconds at each end of a piece played once

struct Range {
  double low;
  double high;
};

// A fault in the text: the line and what is wrong, caught once at the top.
struct Fault {
  std::string message;
};

// The words up to a comment: a "#" that starts a word, as one inside a word is a sharp.
std::vector<std::string> wordsOf(std::string_view line) {
  // The stream splits at any white space, a carriage return included, so both kinds of line end
  // read alike.
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  std::string word;
  while (in >> word && word[0] != '#') words.push_back(word);
  return words;
}

double number(const std::string& key, const std::string& text, Range range) {
  // strtod rather than from_chars, which not every toolchain the kit is built with reads
  // floats with; the game never changes the "C" locale.
  char* end = nullptr;
  // strtod would skip leading white space, so that is refused here, as is the empty text of a note
  // like "c4:". Both leave end null, which fails the next test.
  const double value = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                           ? std::nan("")
                           : std::strtod(text.c_str(), &end);
  // The whole word must be used up, so "1.5x" fails; isfinite turns away "inf" and "nan", which
  // strtod accepts.
  if (end != text.c_str() + text.size() || !std::isfinite(value))
    throw Fault{"bad number '" + text + "' for " + key};
  if (value < range.low || value > range.high) {
    std::ostringstream out;
    out << key << " " << text << " is outside " << range.low << ".." << range.high;
    throw Fault{out.str()};
  }
  return value;
}

void expectValues(const std::vector<std::string>& words, size_t count) {
  if (words.size() != count + 1)
    throw Fault{words[0] + " takes " + std::to_string(count) + " value(s)"};
}

void readInstrumentKey(const std::vector<std::string>& words, Instrument& in) {
  const std::string& key = words[0];
  constexpr Range kSeconds{0, 4};
  constexpr Range kFraction{0, 1};
  if (key == "vibrato" || key == "drop") {
    expectValues(words, 2);
    if (key == "vibrato") {
      in.vibratoRate = number(key, words[1], {0, 30});
      in.vibratoDepth = number(key, words[2], {0, 0.1});
    } else {
      in.dropFactor = number(key, words[1], {1, 16});
      in.dropSeconds = number(key, words[2], {0.001, 1});
    }
    return;
  }
  // The two-value keys have returned by now, so one count check serves all the rest.
  expectValues(words, 1);
  const std::string& value = words[1];
  if (key == "wave") {
    const auto* found = std::find_if(kWaveforms.begin(), kWaveforms.end(),
                                     [&](const auto& w) { return value == w.first; });
    if (found == kWaveforms.end()) throw Fault{"unknown wave '" + value + "'"};
    in.wave = found->second;
  } else if (key == "duty") in.duty = number(key, value, {0.05, 0.95});
  else if (key == "attack") in.attack = number(key, value, kSeconds);
  else if (key == "decay") in.decay = number(key, value, kSeconds);
  else if (key == "sustain") in.sustain = number(key, value, kFraction);
  else if (key == "release") in.release = number(key, value, kSeconds);
  else if (key == "volume") in.volume = number(key, value, kFraction);
  else if (key == "lowpass") in.lowpass = number(key, value, {20, 11000});
  else throw Fault{"unknown key '" + key + "'"};
}

// "c4", "f#3", "bb2": the pitch in Hz, equal temperament from a4 at 440 Hz.
double pitchOf(const std::string& name) {
  constexpr std::array<int, 7> kSteps{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g from c
  if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') throw Fault{"bad note '" + name + "'"};
  int step = kSteps[name[0] - 'a'];
  size_t at = 1;
  // The octave must be a digit, so a "b" in second place can only be a flat. "bb2" gives step 11 -
  // 1 = 10, then fromA4 = -24 + 10 - 9 = -23, about 116.5 Hz.
  if (name[at] == '#' || name[at] == 'b') step += name[at++] == '#' ? 1 : -1;
  // Exactly one character may remain. The size is tested first, so "c#" fails before anything past
  // its end is looked at.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') throw Fault{"bad note '" + name + "'"};
  const int octave = name[at] - '0';
  // The step may leave 0..11 without harm: "cb4" has step -1 and gives -10, the same as "b3".
  const int fromA4 = (octave - 4) * 12 + step - 9;
  return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// part.beats is the cursor that each note or rest moves on, and a later notes line goes on from
// it. "c4:1 r:0.5 e4:2" puts notes at beats 0 and 1.5 and leaves the cursor at 3.5.
void readNotes(const std::vector<std::string>& words, Part& part) {
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const size_t colon = word.find(':');
    if (colon == std::string::npos) throw Fault{"note '" + word + "' has no ':' and length"};
    const std::string name = word.substr(0, colon);
    const double beats = number("length of " + name, word.substr(colon + 1), {0.0625, 64});
    if (name != "r") part.notes.push_back({.beat = part.beats, .beats = beats, .pitch = pitchOf(name)});
    part.beats += beats;
  }
}

// The order of the text matters: the piece's keys must come before the first instrument, and
// instrument keys before the first part, since after a part opens only notes are taken.
void readLine(const std::vector<std::string>& words, Score& score) {
  const std::string& key = words[0];
  if (key == "instrument" || key == "part") {
    expectValues(words, 1);
    if (key == "instrument") {
      Instrument instrument;
      instrument.name = words[1];
      score.instruments.push_back(instrument);
      return;
    }
    const auto found = std::find_if(score.instruments.begin(), score.instruments.end(),
                                    [&](const Instrument& i) { return i.name == words[1]; });
    if (found == score.instruments.end()) throw Fault{"no instrument '" + words[1] + "'"};
    Part part;
    // An index stays valid when the vector of instruments grows, where a pointer might not. Of two
    // instruments with one name, the first is found.
    part.instrument = static_cast<int>(found - score.instruments.begin());
    score.parts.push_back(part);
    return;
  }
  if (!score.parts.empty()) {
    if (key != "notes") throw Fault{"'" + key + "' in a part, where only notes go"};
    readNotes(words, score.parts.back());
  } else if (!score.instruments.empty()) {
    readInstrumentKey(words, score.instruments.back());
  } else {
    expectValues(words, 1);
    if (key == "tempo") score.tempo = number(key, words[1], {30, 300});
    else if (key == "beats") score.beats = number(key, words[1], {1, 512});
    else if (key == "level") score.level = number(key, words[1], {-50, -10});
    else if (key == "loop") {
      if (words[1] != "yes" && words[1] != "no") throw Fault{"loop is yes or no"};
      score.loop = words[1] == "yes";
    } else throw Fault{"unknown key '" + key + "'"};
  }
}

// One note into the mix; in a loop what rings past the end comes round to the start.
void renderNote(const Instrument& in, const Note& note, double secondsPerBeat, int rate, bool loop,
                SynthNoise& noise, std::vector<double>& mix) {
  // The start is rounded from the note's own beat rather than added up from earlier notes, so
  // rounding never builds up along a part.
  const auto first = static_cast<size_t>(std::lround(note.beat * secondsPerBeat * rate));
  const double held = note.beats * secondsPerBeat;
  const auto count = static_cast<size_t>(std::lround((held + in.release) * rate));
  // A piece played once grows to hold the release, so the modulo below never wraps it. A loop's
  // length is its period and must not change.
  if (!loop && mix.size() < first + count) mix.resize(first + count, 0.0);
  const double smoothing = in.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * in.lowpass / rate) : 1;
  // This factor halves falling every decay seconds. Without a decay it is 1, so the note stays at
  // full volume and sustain has no effect.
  const double decayStep = in.decay > 0 ? std::pow(0.5, 1.0 / (in.decay * rate)) : 1;
  double phase = 0;
  // The noise generator is shared by the whole piece, and a note draws from it here whatever its
  // wave.
  double heldNoise = noise.next();
  double filtered = 0;
  double falling = 1;  // the part of the level above the sustain still to fall
  // The drop and the vibrato move by a fixed factor and a fixed turn each sample, which
  // spares an exp and a sin per sample: the game renders its music as it starts.
  double drop = in.dropFactor - 1;
  // After dropSeconds the excess is down to 1/e, about 37 %: a factor of 3 starts at 3 times the
  // pitch and is then near 1.74 times.
  const double dropStep = in.dropSeconds > 0 ? std::exp(-1.0 / (in.dropSeconds * rate)) : 0;
  const double turn = 2 * std::numbers::pi * in.vibratoRate / rate;
  const double turnCos = std::cos(turn);
  const double turnSin = std::sin(turn);
  double wobbleSin = 0;
  double wobbleCos = 1;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double pitch = note.pitch * (1 + drop) * (1 + in.vibratoDepth * wobbleSin);
    drop *= dropStep;
    // The new sine waits in a local because the cosine's update still needs the old one.
    const double nextSin = wobbleSin * turnCos + wobbleCos * turnSin;
    wobbleCos = wobbleCos * turnCos - wobbleSin * turnSin;
    wobbleSin = nextSin;
    phase += pitch / rate;
    if (phase >= 1) {
      // One sample may span several cycles, so floor is taken off rather than 1: c8 with a drop of
      // 16 starts near 67 kHz, about three cycles a sample at 22050 Hz.
      phase -= std::floor(phase);
      heldNoise = noise.next();
    }
    filtered += smoothing * (oscillator(in.wave, phase, in.duty, heldNoise) - filtered);
    // With volume 0.5 and sustain 0.4 the level starts at 0.5, is 0.35 after one decay time and
    // settles towards 0.2. Attack and release multiply this, so the release fades from wherever
    // the level stands, without a jump.
    double envelope = in.volume * (in.sustain + (1 - in.sustain) * falling);
    falling *= decayStep;
    if (in.attack > 0 && t < in.attack) envelope *= t / in.attack;
    if (t > held) envelope *= in.release > 0 ? std::max(0.0, 1 - (t - held) / in.release) : 0.0;
    // A loop's note may be longer than the loop itself; the modulo then lays it round more than
    // once.
    mix[(first + i) % mix.size()] += filtered * envelope;
  }
}

// A first-order high-pass so that no piece pushes the mix off centre. A loop is filtered
// twice round, the first time only to settle the filter, so that its end meets its start.
void cutDc(std::vector<double>& mix, int rate, bool loop) {
  const double keep = std::exp(-2 * std::numbers::pi * kDcCut / rate);
  // A loop starts as if its last sample had just played. The mix must not be empty here, which
  // renderScore checks first.
  double previous = loop ? mix.back() : 0;
  double out = 0;
  if (loop) {
    for (const double v : mix) {
      out = v - previous + keep * out;
      previous = v;
    }
  }
  for (double& v : mix) {
    out = v - previous + keep * out;
    // The unfiltered value has to be saved before v is overwritten, as the next difference is
    // taken from the input.
    previous = v;
    v = out;
  }
}

// The piece's length in seconds without the tails of a piece played once.
double scoreSeconds(const Score& score) { return score.beats * 60.0 / score.tempo; }

}  // namespace

bool readScore(const std::string& text, Score& score, std::string& error) {
  // The score is cleared first and filled line by line, so after a fault it holds whatever was
  // read up to there.
  score = Score{};
  int number = 0;
  try {
    std::string_view rest = text;
    while (!rest.empty()) {
      ++number;
      const size_t end = rest.find('\n');
      const std::vector<std::string> words = wordsOf(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      if (!words.empty()) readLine(words, score);
    }
    if (score.parts.empty()) throw Fault{"no part"};
    // A length of 0 means none was given, as the key takes at least 1; the longest part then sets
    // it, closing rests included.
    if (score.beats == 0)
      for (const Part& part : score.parts) score.beats = std::max(score.beats, part.beats);
    for (const Part& part : score.parts)
      if (part.beats > score.beats) throw Fault{"a part is longer than the piece's beats"};
  } catch (const Fault& fault) {
    error = "line " + std::to_string(number) + ": " + fault.message;
    return false;
  }
  return true;
}

bool renderScore(const Score& score, int rate, std::vector<float>& samples, std::string& error) {
  std::vector<double> mix(static_cast<size_t>(std::lround(scoreSeconds(score) * rate)), 0.0);
  // Reached, for one, when no length is given and no part has any notes.
  if (mix.empty()) {
    error = "the piece is empty";
    return false;
  }
  SynthNoise noise;
  for (const Part& part : score.parts)
    for (const Note& note : part.notes)
      renderNote(score.instruments[part.instrument], note, 60.0 / score.tempo, rate, score.loop, noise, mix);
  cutDc(mix, rate, score.loop);
  if (!score.loop) {
    // Half the piece at most, so the two fades never overlap. At 22050 Hz each takes 88 samples,
    // and the outermost sample becomes exactly 0.
    const size_t fade = std::min(mix.size() / 2, static_cast<size_t>(kEdgeFade * rate));
    for (size_t i = 0; i < fade; ++i) {
      const double edge = static_cast<double>(i) / static_cast<double>(fade);
      mix[i] *= edge;
      mix[mix.size() - 1 - i] *= edge;
    }
  }
  double peak = 0;
  for (const double v : mix) peak = std::max(peak, std::abs(v));
  // A score of rests alone ends here; its measured loudness would be the -70 floor, and the
  // silence would otherwise pass as a success.
  if (peak == 0) {
    error = "the piece is silent";
    return false;
  }
  // A piece measured at -22 with a level of -28 gets 10^(-6/20), about 0.5. The measure comes
  // after the DC cut and the fades, since both change it.
  const double gain = std::pow(10.0, (score.level - loudestMomentary(mix, rate)) / 20);
  if (gain * peak > kPeakLimit) {
    std::ostringstream out;
    // The excess in dB comes off the level, rounded down to a tenth so that the advice itself
    // fits: at level -10 with a scaled peak of 1.0 the excess is 1.002 dB and the message says
    // -11.1.
    out << "level " << score.level << " takes the peak past -1 dBFS; at most "
        << std::floor(10 * (score.level - 20 * std::log10(gain * peak / kPeakLimit))) / 10;
    error = out.str();
    return false;
  }
  // The caller's samples are first touched here, so a failed render leaves them as they were.
  samples.resize(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(),
                 [gain](double v) { return static_cast<float>(v * gain); });
  return true;
}

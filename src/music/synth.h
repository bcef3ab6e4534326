// The oscillators that both the effects (assets/tools/soundgen) and the music (score.h)
// are made of, so a square wave or a noise sounds the same in either.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Their names in the sources.
constexpr std::array<std::pair<const char*, Waveform>, 5> kWaveforms{{{"sine", Waveform::Sine},
                                                                      {"square", Waveform::Square},
                                                                      {"triangle", Waveform::Triangle},
                                                                      {"saw", Waveform::Saw},
                                                                      {"noise", Waveform::Noise}}};

// The same noise in every build: a fixed xorshift sequence.
struct SynthNoise {
  uint32_t state = 0x9E3779B9u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483648.0 - 1.0;
  }
};

// One wave at a phase from 0 to 1; noise holds the value drawn at the last cycle's start.
inline double oscillator(Waveform wave, double phase, double duty, double held) {
  switch (wave) {
    case Waveform::Sine: return std::sin(2 * std::numbers::pi * phase);
    // Centred on its mean, so a narrow pulse carries no offset.
    case Waveform::Square: return (phase < duty ? 1.0 : -1.0) - (2 * duty - 1);
    case Waveform::Triangle: return 4 * std::abs(phase - 0.5) - 1;
    case Waveform::Saw: return 2 * phase - 1;
    case Waveform::Noise: return held;
  }
  return 0;
}

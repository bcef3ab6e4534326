/*
 * Rates a sound's loudness by running its samples through two second-order filters in series,
 * squaring the result and sliding a 0.4 s window over the squares; the fullest window gives the
 * level in dB. Fresh filters are built for each call, so no state passes between calls. The plain
 * mean of the samples is worked out apart, without filters.
 */
#include "music/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double kWindowSeconds = 0.4;
constexpr double kSilence = -70;

// The coefficients come already divided by a0. z1 and z2 carry the past from sample to sample, so
// one Biquad serves one stream, fed in order.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0;
  double z2 = 0;
  double step(double x) {
    const double y = b0 * x + z1;
    // z1 goes first because it needs z2 as the previous sample left it.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages, their poles and zeros placed for the sound's own rate (the
// recommendation lists the coefficients at 48 kHz only; these give the same curve).
Biquad highShelf(int rate) {
  constexpr double kCentre = 1681.974450955533;
  constexpr double kGainDb = 3.999843853973347;
  constexpr double kQ = 0.7071752369554196;
  const double k = std::tan(std::numbers::pi * kCentre / rate);
  const double vh = std::pow(10.0, kGainDb / 20);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1 + k / kQ + k * k;
  return {.b0 = (vh + vb * k / kQ + k * k) / a0,
          .b1 = 2 * (k * k - vh) / a0,
          .b2 = (vh - vb * k / kQ + k * k) / a0,
          .a1 = 2 * (k * k - 1) / a0,
          .a2 = (1 - k / kQ + k * k) / a0};
}

Biquad highPass(int rate) {
  constexpr double kCorner = 38.13547087602444;
  constexpr double kQ = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * kCorner / rate);
  const double a0 = 1 + k / kQ + k * k;
  // The numerator sums to 0 (1 - 2 + 1), so a constant input dies away.
  return {.b0 = 1, .b1 = -2, .b2 = 1, .a1 = 2 * (k * k - 1) / a0, .a2 = (1 - k / kQ + k * k) / a0};
}

}  // namespace

double loudestMomentary(const std::vector<double>& samples, int rate) {
  const size_t window = static_cast<size_t>(std::lround(kWindowSeconds * rate));
  Biquad shelf = highShelf(rate);
  Biquad cut = highPass(rate);
  // The filters ring on after the sound, so the silence after it is weighed as well.
  std::vector<double> power(samples.size() + window);
  for (size_t i = 0; i < power.size(); ++i) {
    const double y = cut.step(shelf.step(i < samples.size() ? samples[i] : 0.0));
    power[i] = y * y;
  }
  // A running sum adds the newest square and drops the one leaving the window, so the cost does
  // not grow with the window's length.
  double sum = 0;
  double loudest = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    sum += power[i];
    if (i >= window) sum -= power[i - window];
    loudest = std::max(loudest, sum);
  }
  const double meanSquare = loudest / static_cast<double>(window);
  // The test keeps log10 from 0. A mean square of 0.01 gives -0.691 - 20 = -20.691.
  return meanSquare > 0 ? std::max(kSilence, -0.691 + 10 * std::log10(meanSquare)) : kSilence;
}

double dcOffset(const std::vector<double>& samples) {
  if (samples.empty()) return 0;
  return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

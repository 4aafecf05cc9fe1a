/*
 * Shapes signals sample by sample: the filters carry their past output from call to call, the
 * envelopes depend on time alone, and the rest works on whole signals in place until ToBytes
 * quantises them.
 */
#include "audio/synth.h"

#include <algorithm>
#include <cmath>

namespace gubbos::forge {

void Resonator::tune(double frequency_hz, double bandwidth_hz) {
  // For a positive bandwidth r stays below 1, so the ringing dies away; a wider band makes it die
  // sooner.
  const double r = std::exp(-kPi * bandwidth_hz / kRate);
  a1_ = 2.0 * r * std::cos(2.0 * kPi * frequency_hz / kRate);
  a2_ = -r * r;
  gain_ = 1.0 - r;
}

double Resonator::operator()(double x) {
  const double y = gain_ * x + a1_ * y1_ + a2_ * y2_;
  // The older output must be saved before y1_ is overwritten.
  y2_ = y1_;
  y1_ = y;
  return y;
}

void LowPass::tune(double cutoff_hz) { k_ = 1.0 - std::exp(-2.0 * kPi * cutoff_hz / kRate); }

double Decay(double t_s, double tau_s) { return std::exp(-t_s / tau_s); }

double Attack(double t_s, double attack_s) {
  // Tested first so that an attack of 0 gives 1 at once and never divides by zero.
  if (t_s >= attack_s) return 1.0;
  if (t_s <= 0) return 0.0;
  return 0.5 - 0.5 * std::cos(kPi * t_s / attack_s);
}

void MixInto(Signal& dst, const Signal& src, std::size_t offset, double gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0);
  for (std::size_t k = 0; k < src.size(); ++k) dst[offset + k] += gain * src[k];
}

void Normalize(Signal& s, double peak) {
  double largest = 0;
  for (double x : s) largest = std::max(largest, std::abs(x));
  // Silence stays as it is, since there is no peak to divide by.
  if (largest <= 0) return;
  for (double& x : s) x *= peak / largest;
}

void FadeTail(Signal& s, double fade_s) {
  const std::size_t n = std::min(s.size(), Samples(fade_s));
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(n);
    s[s.size() - n + k] *= 0.5 + 0.5 * std::cos(kPi * t);
  }
}

std::vector<std::uint8_t> ToBytes(const Signal& s) {
  std::vector<std::uint8_t> out(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) {
    // 1 maps to 255 and -1 to 1; -1.2 would round to -24 and is held at 0 instead of wrapping.
    const double v = std::clamp(std::round(128.0 + 127.0 * s[k]), 0.0, 255.0);
    out[k] = static_cast<std::uint8_t>(v);
  }
  return out;
}

}  // namespace gubbos::forge

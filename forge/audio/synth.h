// A small kit for making the game's sounds: signals are doubles around 0 at 8000 samples per
// second, turned into unsigned 8-bit bytes at the end. Everything is deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace gubbos::forge {

inline constexpr double kRate = 8000.0;
inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<double>;

inline std::size_t Samples(double seconds) {
  return static_cast<std::size_t>(seconds * kRate + 0.5);
}

// Our own noise source, the same numbers on every run and every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // Uniform in [-1, 1).
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }
  // Uniform in [0, 1).
  double unit() { return (next() + 1.0) * 0.5; }

 private:
  std::uint32_t state_;
};

// Two-pole band-pass resonator with unity gain at its centre.
class Resonator {
 public:
  Resonator(double frequency_hz, double bandwidth_hz) { tune(frequency_hz, bandwidth_hz); }
  void tune(double frequency_hz, double bandwidth_hz);
  double operator()(double x);

 private:
  double a1_ = 0, a2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass and high-pass filters.
class LowPass {
 public:
  explicit LowPass(double cutoff_hz) { tune(cutoff_hz); }
  void tune(double cutoff_hz);
  double operator()(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_ = 0, y_ = 0;
};

class HighPass {
 public:
  explicit HighPass(double cutoff_hz) : low_(cutoff_hz) {}
  double operator()(double x) { return x - low_(x); }

 private:
  LowPass low_;
};

// exp(-t / tau), the decay of everything struck.
double Decay(double t_s, double tau_s);
// Rises from 0 to 1 in attack_s with a raised-cosine shape.
double Attack(double t_s, double attack_s);

// Adds src into dst starting at sample offset, scaled.
void MixInto(Signal& dst, const Signal& src, std::size_t offset, double gain = 1.0);
// Scales so that the largest magnitude is peak.
void Normalize(Signal& s, double peak);
// Fades the last fade_s seconds out to silence, so no sample ends with a step.
void FadeTail(Signal& s, double fade_s);
// 128 + 127 x, rounded and clamped.
std::vector<std::uint8_t> ToBytes(const Signal& s);

}  // namespace gubbos::forge

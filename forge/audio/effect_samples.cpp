#include "audio/effect_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "audio/synth.h"
#include "platform/machine.h"

namespace gubbos::forge {
namespace {

struct Mode {
  double frequency_hz;
  double bandwidth_hz;
  double gain;
};

// A hard object struck once: a few milliseconds of noise ringing a set of modes.
Signal Strike(Noise& noise, double length_s, double excite_s, double tau_s,
              std::initializer_list<Mode> modes) {
  Signal out(Samples(length_s), 0.0);
  std::vector<Resonator> bank;
  for (const Mode& m : modes) bank.emplace_back(m.frequency_hz, m.bandwidth_hz);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    const double x = t < excite_s ? noise.next() * (1.0 - t / excite_s) * Attack(t, 0.0005) : 0.0;
    double y = 0;
    std::size_t j = 0;
    for (const Mode& m : modes) y += m.gain * bank[j++](x);
    out[k] = y * Decay(t, tau_s);
  }
  Normalize(out, 1.0);
  return out;
}

// One shot of a gun: a bright crack, the body of the blast and a low thump that drops.
struct ShotShape {
  double crack_tau_s;
  double body_tau_s;
  double body_cutoff_hz;
  double thump_from_hz;
  double thump_to_hz;
  double thump_tau_s;
  double thump_gain;
  double length_s;
};

Signal Shot(Noise& noise, const ShotShape& shape) {
  Signal out(Samples(shape.length_s), 0.0);
  LowPass body(shape.body_cutoff_hz);
  HighPass crackFilter(900);
  double phase = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    const double attack = Attack(t, 0.0008);
    const double crack = crackFilter(noise.next()) * Decay(t, shape.crack_tau_s);
    const double blast = body(noise.next()) * 2.2 * Decay(t, shape.body_tau_s);
    const double glide =
        shape.thump_to_hz + (shape.thump_from_hz - shape.thump_to_hz) * Decay(t, 0.03);
    phase += 2 * kPi * glide / kRate;
    const double thump = std::sin(phase) * Decay(t, shape.thump_tau_s) * shape.thump_gain;
    out[k] = attack * (0.9 * crack + blast + thump);
  }
  return out;
}

// A voiced sound through three or four formant resonators whose settings follow the time.
struct VoiceFrame {
  double f0_hz;
  std::array<double, 4> formants_hz;
  double amplitude;
  double breath;
};

Signal Voiced(Noise& noise, double length_s, const std::function<VoiceFrame(double)>& at) {
  Signal out(Samples(length_s), 0.0);
  constexpr std::array<double, 4> kBandwidths{70, 90, 140, 220};
  std::array<Resonator, 4> formant{Resonator(500, 70), Resonator(900, 90), Resonator(2500, 140),
                                   Resonator(3300, 220)};
  double phase = 0;
  double last = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    const VoiceFrame f = at(t);
    // A little jitter keeps it from sounding like a buzzer.
    phase += f.f0_hz * (1.0 + 0.01 * noise.next()) / kRate;
    if (phase >= 1.0) phase -= 1.0;
    // Rosenberg's glottal pulse: open 40 % of the period, closing 16 %.
    double g = 0;
    if (phase < 0.4) {
      g = 0.5 - 0.5 * std::cos(kPi * phase / 0.4);
    } else if (phase < 0.56) {
      g = std::cos(0.5 * kPi * (phase - 0.4) / 0.16);
    }
    double x = (g - last) * 8.0 + f.breath * noise.next();
    last = g;
    for (std::size_t j = 0; j < 4; ++j) {
      formant[j].tune(f.formants_hz[j], kBandwidths[j]);
      x = formant[j](x) * (j == 0 ? 3.0 : 2.0);
    }
    out[k] = x * f.amplitude;
  }
  return out;
}

double Lerp(double a, double b, double u) { return a + (b - a) * std::clamp(u, 0.0, 1.0); }

// Slot 1: the hatch creaks open: a stick-slip hinge, slow clicks that speed up into a groan
// and slow down again as it stops.
Signal Knirk() {
  Noise noise(0x6B6E6972);
  const double length = 0.85;
  Signal excite(Samples(length), 0.0);
  double next = 0.015;
  while (next < length - 0.04) {
    const std::size_t k = Samples(next);
    excite[k] += 0.6 + 0.4 * noise.unit();
    const double u = next / length;
    const double swing = std::sin(kPi * std::pow(u, 0.75));
    const double rate_hz = 22 + 190 * swing * swing + 15 * std::sin(23 * u);
    next += (1.0 + 0.15 * noise.next()) / rate_hz;
  }
  Signal out(excite.size(), 0.0);
  Resonator wood1(430, 50), wood2(1100, 70), wood3(1900, 110), wood4(2900, 180);
  LowPass rumble(300);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double u = (k / kRate) / length;
    wood2.tune(1100 + 180 * std::sin(kPi * u), 70);
    const double x = excite[k];
    out[k] = 1.5 * wood1(x) + 1.3 * wood2(x) + 0.8 * wood3(x) + 0.45 * wood4(x) +
             0.04 * rumble(noise.next());
  }
  Normalize(out, 0.97);
  FadeTail(out, 0.05);
  return out;
}

// Slot 2: the machine gun reloaded: magazine clack, the bolt drawn back, and it slams home.
Signal Ladgever() {
  Noise noise(0x6C616467);
  const double length = 0.42;
  Signal out(Samples(length), 0.0);
  MixInto(out,
          Strike(noise, 0.12, 0.003, 0.04,
                 {{1450, 45, 1.0}, {2650, 60, 0.8}, {3400, 80, 0.5}, {320, 40, 1.2}}),
          0, 0.75);
  // The bolt dragged over its rails.
  Signal scrape(Samples(0.07), 0.0);
  Resonator rail(2300, 400);
  for (std::size_t k = 0; k < scrape.size(); ++k) {
    const double t = k / kRate;
    scrape[k] = rail(noise.next()) * std::sin(kPi * t / 0.07) * (0.6 + 0.4 * noise.unit());
  }
  Normalize(scrape, 1.0);
  MixInto(out, scrape, Samples(0.11), 0.35);
  MixInto(out, Strike(noise, 0.06, 0.002, 0.02, {{1900, 60, 1.0}, {3100, 90, 0.7}}), Samples(0.18),
          0.6);
  MixInto(out,
          Strike(noise, 0.17, 0.004, 0.06,
                 {{1250, 35, 1.0}, {2400, 45, 0.9}, {3300, 70, 0.6}, {260, 30, 1.4}}),
          Samples(0.24), 1.0);
  MixInto(out, Strike(noise, 0.08, 0.002, 0.02, {{2100, 60, 1.0}, {3500, 90, 0.5}}), Samples(0.255),
          0.45);
  out.resize(Samples(length));
  Normalize(out, 0.97);
  FadeTail(out, 0.04);
  return out;
}

Signal Burst(std::uint32_t seed, int shots, double interval_s, const ShotShape& shape,
             double tail_s, double echo_gain = 0.22) {
  Noise noise(seed);
  Signal out(Samples(interval_s * (shots - 1) + shape.length_s + tail_s), 0.0);
  for (int n = 0; n < shots; ++n) {
    ShotShape s = shape;
    // No two rounds alike.
    s.body_cutoff_hz *= 1.0 + 0.15 * noise.next();
    s.thump_from_hz *= 1.0 + 0.1 * noise.next();
    const double gain = 0.8 + 0.2 * noise.unit();
    const std::size_t at = Samples(n * interval_s + 0.004 * noise.unit() * (n > 0));
    MixInto(out, Shot(noise, s), at, gain);
  }
  // A short echo from the landscape.
  Signal echo = out;
  LowPass dull(1200);
  for (double& x : echo) x = dull(x);
  MixInto(out, echo, Samples(0.045), echo_gain);
  MixInto(out, echo, Samples(0.11), echo_gain / 2);
  out.resize(Samples(interval_s * (shots - 1) + shape.length_s + tail_s));
  Normalize(out, 0.97);
  FadeTail(out, 0.06);
  return out;
}

// Slot 3: a short burst, one round per timer tick. A held trigger restarts the sample every
// frame, so then each tick plays only its first 439 bytes: one whole round, crack to silence,
// at the same pace as the rounds of a single burst.
Signal Machineg() {
  return Burst(0x6D616368, 3, 1.0 / platform::kTickRateHz,
               {0.004, 0.014, 2800, 210, 75, 0.02, 0.95, 0.05}, 0.1);
}

// Slot 4: a gubbo is hit: a strangled "ack!", loud from its first millisecond, since a cry
// under a held machine gun is cut off after one timer tick (55 ms); the croak after it is
// heard only when the shooting stops.
Signal Hark() {
  Noise noise(0x6861726B);
  const double voiced_end = 0.17;
  Signal out = Voiced(noise, 0.24, [&](double t) {
    VoiceFrame f;
    const double u = t / voiced_end;
    f.f0_hz = t < 0.02 ? Lerp(430, 520, t / 0.02) : Lerp(520, 210, (t - 0.02) / 0.15);
    f.formants_hz = {Lerp(820, 520, u), Lerp(1400, 1250, u), Lerp(2700, 1800, u), 3400};
    const double onset = Attack(t, 0.004);
    const double offset = t < voiced_end - 0.03 ? 1.0 : std::max(0.0, (voiced_end - t) / 0.03);
    f.amplitude = onset * offset * Lerp(1.0, 0.3, u);
    f.breath = t < 0.006 ? 0.5 : 0.06;
    return f;
  });
  // The "k": a closure, then a burst.
  const Signal k = Strike(noise, 0.05, 0.012, 0.01, {{1900, 500, 1.0}, {3000, 700, 0.5}});
  Normalize(out, 1.0);
  MixInto(out, k, Samples(0.185), 0.45);
  out.resize(Samples(0.24));
  Normalize(out, 0.97);
  FadeTail(out, 0.02);
  return out;
}

// Slot 5: the blast: a crack, a roar that darkens, and the rumble of the ground.
Signal Explosio() {
  Noise noise(0x6578706C);
  const double length = 1.2;
  Signal out(Samples(length), 0.0);
  LowPass roar1(3000), roar2(3000);
  double phase = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    const double cutoff = 180 + 3200 * Decay(t, 0.18);
    roar1.tune(cutoff);
    roar2.tune(cutoff);
    const double roar = roar2(roar1(noise.next())) * (2.0 + 4.0 * Decay(t, 0.3));
    const double env = Attack(t, 0.003) * (0.45 * Decay(t, 0.06) + 0.55 * Decay(t, 0.38));
    // Crackle: debris in the first half second.
    const double crackle =
        (t < 0.6 && noise.unit() < 0.012 * Decay(t, 0.25)) ? noise.next() * 0.8 : 0.0;
    phase += 2 * kPi * (32 + 50 * Decay(t, 0.08)) / kRate;
    const double thump = std::sin(phase) * Decay(t, 0.28) * Attack(t, 0.004);
    out[k] = env * roar + crackle + 0.8 * thump;
  }
  Normalize(out, 0.97);
  FadeTail(out, 0.25);
  return out;
}

// Slot 6: a bell. Bells ring with partials that are not harmonics; the high ones die first.
Signal Bing() {
  Noise noise(0x62696E67);
  const double length = 0.95;
  Signal out(Samples(length), 0.0);
  struct Partial {
    double ratio, gain, tau_s;
  };
  constexpr std::array<Partial, 6> kPartials{{{1.0, 1.0, 0.45},
                                              {1.003, 0.5, 0.4},
                                              {2.0, 0.35, 0.25},
                                              {2.76, 0.45, 0.18},
                                              {3.98, 0.2, 0.09},
                                              {0.5, 0.25, 0.5}}};
  const double f0 = 960;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    double y = 0;
    for (const Partial& p : kPartials) {
      y += p.gain * std::sin(2 * kPi * f0 * p.ratio * t) * Decay(t, p.tau_s);
    }
    // The strike itself.
    y += (t < 0.004 ? noise.next() * 0.4 * (1 - t / 0.004) : 0.0);
    out[k] = y * Attack(t, 0.0015);
  }
  Normalize(out, 0.97);
  FadeTail(out, 0.15);
  return out;
}

// Slot 7: one pistol shot, with a short echo.
Signal Pistol() {
  Noise noise(0x70697374);
  Signal out = Shot(noise, {0.005, 0.03, 3000, 260, 90, 0.05, 0.7, 0.22});
  Signal echo = out;
  LowPass dull(1000);
  for (double& x : echo) x = dull(x);
  MixInto(out, echo, Samples(0.06), 0.3);
  MixInto(out, echo, Samples(0.14), 0.15);
  out.resize(Samples(0.32));
  Normalize(out, 0.97);
  FadeTail(out, 0.08);
  return out;
}

// Slot 8: "oh-oh", high then low, with a catch of the breath between.
Signal OhOh() {
  Noise noise(0x6F686F68);
  struct Syllable {
    double start_s, length_s, f0_from_hz, f0_to_hz, release_s;
  };
  constexpr Syllable kFirst{0.0, 0.2, 245, 232, 0.025};
  constexpr Syllable kSecond{0.27, 0.33, 190, 150, 0.12};
  const auto frame = [](const Syllable& s, double t) {
    VoiceFrame f;
    const double u = (t - s.start_s) / s.length_s;
    f.f0_hz = Lerp(s.f0_from_hz, s.f0_to_hz, u);
    // "o" sliding a little towards "u", as the word is said.
    f.formants_hz = {Lerp(540, 430, u), Lerp(930, 780, u), 2450, 3250};
    const double local = t - s.start_s;
    const double release =
        local > s.length_s - s.release_s ? std::max(0.0, (s.length_s - local) / s.release_s) : 1.0;
    f.amplitude = Attack(local, 0.03) * release;
    f.breath = 0.04;
    return f;
  };
  Signal out = Voiced(noise, kSecond.start_s + kSecond.length_s, [&](double t) {
    if (t < kFirst.start_s + kFirst.length_s) return frame(kFirst, t);
    if (t >= kSecond.start_s) return frame(kSecond, t);
    VoiceFrame quiet = frame(kSecond, kSecond.start_s);
    quiet.amplitude = 0;
    quiet.breath = 0;
    return quiet;
  });
  Normalize(out, 0.97);
  FadeTail(out, 0.02);
  return out;
}

// Slot 9: the pistol cocked: the slide drawn back, a scrape, and it snaps forward.
Signal Ladpisto() {
  Noise noise(0x6C616470);
  Signal out(Samples(0.34), 0.0);
  MixInto(out, Strike(noise, 0.05, 0.002, 0.012, {{2200, 120, 1.0}, {3300, 160, 0.6}}), 0, 0.5);
  Signal scrape(Samples(0.06), 0.0);
  Resonator rail(2800, 500);
  for (std::size_t k = 0; k < scrape.size(); ++k) {
    scrape[k] = rail(noise.next()) * std::sin(kPi * (k / kRate) / 0.06);
  }
  Normalize(scrape, 1.0);
  MixInto(out, scrape, Samples(0.03), 0.25);
  MixInto(out,
          Strike(noise, 0.15, 0.003, 0.045,
                 {{1700, 45, 1.0}, {2900, 60, 0.9}, {3600, 100, 0.4}, {420, 40, 0.9}}),
          Samples(0.16), 1.0);
  MixInto(out, Strike(noise, 0.04, 0.002, 0.01, {{2500, 150, 1.0}}), Samples(0.172), 0.35);
  out.resize(Samples(0.34));
  Normalize(out, 0.97);
  FadeTail(out, 0.04);
  return out;
}

// Slot 10: a referee's whistle, one short blast: the pea inside makes the tone trill. The
// finale's gubbos open fire about 0.23 s after it starts and take its voice, so the blast is
// over by then.
Signal Plystre() {
  Noise noise(0x706C7973);
  const double length = 0.22;
  Signal out(Samples(length), 0.0);
  Resonator breathTone(2450, 300);
  double phase = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double t = k / kRate;
    const double trill = std::sin(2 * kPi * 32 * t);
    const double f = 2300 + 140 * std::min(1.0, t / 0.03) + 110 * trill;
    phase += 2 * kPi * f / kRate;
    const double env = Attack(t, 0.012) * (t > length - 0.04 ? (length - t) / 0.04 : 1.0);
    const double am = 0.75 + 0.25 * trill;
    out[k] = env * (am * std::sin(phase) + 0.25 * breathTone(noise.next()));
  }
  Normalize(out, 0.97);
  return out;
}

// Slot 11: the finale's massed fire, heavier than the player's gun and twice as fast. Every
// frame of the finale restarts it, so each timer tick plays its first 439 bytes: two rounds.
Signal Machg2() {
  return Burst(0x6D616332, 14, 0.5 / platform::kTickRateHz,
               {0.003, 0.009, 2200, 160, 60, 0.012, 1.0, 0.05}, 0.14, 0.1);
}

// The mixer takes 500 bytes of a sample per timer tick, but the next tick cuts the chunk off
// after about 439 of them (a tick is 54.9 ms): the rest of every chunk is never heard, and a
// tone laid out plainly would jump 18 times a second. So each chunk starts where the listener
// stopped hearing the one before; its last 61 bytes overlap the next one's first.
Signal LaidOutForTicks(const Signal& heard) {
  const double heardPerTick = kRate / platform::kTickRateHz;
  Signal out;
  for (std::size_t k = 0;; ++k) {
    const auto from = static_cast<std::size_t>(std::lround(k * heardPerTick));
    if (from >= heard.size()) break;
    const std::size_t n = std::min<std::size_t>(500, heard.size() - from);
    out.insert(out.end(), heard.begin() + static_cast<std::ptrdiff_t>(from),
               heard.begin() + static_cast<std::ptrdiff_t>(from + n));
    if (n < 500) break;
  }
  return out;
}

Signal Make(int slot) {
  switch (slot) {
    case 1:
      return Knirk();
    case 2:
      return Ladgever();
    case 3:
      return Machineg();
    case 4:
      return Hark();
    case 5:
      return Explosio();
    case 6:
      return Bing();
    case 7:
      return Pistol();
    case 8:
      return OhOh();
    case 9:
      return Ladpisto();
    case 10:
      return Plystre();
    case 11:
      return Machg2();
    default:
      return {};
  }
}

}  // namespace

std::vector<std::uint8_t> MakeEffectSample(int slot) {
  return ToBytes(LaidOutForTicks(Make(slot)));
}

}  // namespace gubbos::forge

#include "audio/title_tune.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "audio/synth.h"

namespace gubbos::forge {
namespace {

// Instrument numbers as the cells give them.
enum InstrumentNumber : std::uint8_t {
  kKick = 1,
  kSnare = 2,
  kHat = 3,
  kBass = 4,
  kLead = 5,
  kPluck = 6,
  kOpenHat = 7,
};

// Note 13 plays an instrument at its own rate; each note up is a semitone.
constexpr std::uint8_t kBaseNote = 13;
constexpr int kRest = -100;

// A sustained instrument: an attack, then a loop of exactly whole cycles (f0 in whole hertz,
// the loop a whole number of seconds' worth of samples), so the loop has no seam. The rate
// tunes the whole-hertz tone to the pitch wanted at note 13.
struct Sustained {
  double f0_hz;
  double pitch_hz;
  std::size_t attack_samples;
  std::size_t loop_samples;
};

std::uint16_t RateFor(const Sustained& s) {
  return static_cast<std::uint16_t>(std::lround(kRate * s.pitch_hz / s.f0_hz));
}

ModuleInstrument Kick() {
  Noise noise(0x6B69636B);
  Signal s(Samples(0.26), 0.0);
  double phase = 0;
  LowPass click(1500);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double t = k / kRate;
    phase += 2 * kPi * (48 + 120 * Decay(t, 0.025)) / kRate;
    s[k] = Attack(t, 0.001) * Decay(t, 0.11) * std::sin(phase) +
           (t < 0.003 ? 0.5 * click(noise.next()) : 0.0);
  }
  Normalize(s, 0.97);
  FadeTail(s, 0.05);
  return {"kick", 8000, 64, 0xFFFF, 0, ToBytes(s)};
}

ModuleInstrument Snare() {
  Noise noise(0x736E6172);
  Signal s(Samples(0.2), 0.0);
  HighPass bright(500);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double t = k / kRate;
    const double tone = std::sin(2 * kPi * 185 * t) * Decay(t, 0.04);
    const double rattle = bright(noise.next()) * Decay(t, 0.06);
    s[k] = Attack(t, 0.001) * (0.7 * tone + rattle);
  }
  Normalize(s, 0.97);
  FadeTail(s, 0.04);
  return {"snare", 8000, 54, 0xFFFF, 0, ToBytes(s)};
}

Signal HatNoise(std::uint32_t seed, double length_s, double tau_s) {
  Noise noise(seed);
  Signal s(Samples(length_s), 0.0);
  HighPass a(2500), b(2500);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double t = k / kRate;
    s[k] = b(a(noise.next())) * Decay(t, tau_s) * Attack(t, 0.0005);
  }
  Normalize(s, 0.97);
  FadeTail(s, length_s * 0.3);
  return s;
}

ModuleInstrument Hat() {
  return {"hihat", 8000, 30, 0xFFFF, 0, ToBytes(HatNoise(0x68617431, 0.06, 0.018))};
}
ModuleInstrument OpenHat() {
  return {"openhat", 8000, 34, 0xFFFF, 0, ToBytes(HatNoise(0x68617432, 0.4, 0.12))};
}

// Additive synthesis of a sustained tone whose harmonics settle by the end of the attack.
ModuleInstrument SustainedTone(const char* name, std::uint8_t volume, const Sustained& shape,
                               int harmonics, double (*amplitude)(int k, double settled),
                               double vibrato_hz, double vibrato_depth_hz) {
  const std::size_t length = shape.attack_samples + shape.loop_samples;
  Signal s(length, 0.0);
  double phase = 0;  // in cycles of f0
  const double attack_s = shape.attack_samples / kRate;
  for (std::size_t n = 0; n < length; ++n) {
    const double t = n / kRate;
    // 0 at the strike, 1 from the loop on.
    const double settled = std::min(1.0, t / attack_s);
    double y = 0;
    for (int k = 1; k <= harmonics; ++k) {
      y += amplitude(k, settled) * std::sin(2 * kPi * k * phase);
    }
    const double level = Attack(t, 0.004) * (1.0 - 0.3 * settled);
    s[n] = level * y;
    // The vibrato comes in with the loop and runs whole cycles through it.
    const double depth = vibrato_depth_hz * settled * settled;
    phase += (shape.f0_hz + depth * std::sin(2 * kPi * vibrato_hz * t)) / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
  Normalize(s, 0.97);
  ModuleInstrument in;
  in.name = name;
  in.rate = RateFor(shape);
  in.volume = volume;
  in.loopStart = static_cast<std::uint16_t>(shape.attack_samples);
  in.loopEnd = static_cast<std::uint16_t>(length);
  in.data = ToBytes(s);
  return in;
}

// A bright saw that darkens as it settles, like a filter closing.
double BassHarmonic(int k, double settled) {
  return std::exp(-k * (0.08 + 0.22 * settled)) / std::pow(k, 0.6);
}

// Mostly odd harmonics: a soft square.
double LeadHarmonic(int k, double settled) {
  const double odd = (k % 2 == 1) ? 1.0 / k : 0.18 / k;
  return odd * (k == 1 ? 1.0 : 1.0 - 0.35 * settled);
}

ModuleInstrument Bass() {
  // C2, from 65 whole cycles a second.
  return SustainedTone("bass", 58, {65, 65.406, 800, 8000}, 24, BassHarmonic, 0, 0);
}

ModuleInstrument Lead() {
  // C5, from 523 whole cycles a second; five vibrato cycles a second, ten per loop.
  return SustainedTone("lead", 44, {523, 523.251, 800, 16000}, 5, LeadHarmonic, 5.0, 4.0);
}

ModuleInstrument Pluck() {
  // C4: each harmonic dies faster than the one below it, like a plucked string.
  Signal s(Samples(0.5), 0.0);
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double t = n / kRate;
    double y = 0;
    for (int k = 1; k <= 7; ++k) {
      y += std::sin(2 * kPi * k * 262 * t) * Decay(t, 0.5 / (1 + 1.6 * k)) / k;
    }
    s[n] = Attack(t, 0.002) * y;
  }
  Normalize(s, 0.97);
  FadeTail(s, 0.1);
  return {"pluck",   static_cast<std::uint16_t>(std::lround(kRate * 261.626 / 262)), 34, 0xFFFF, 0,
          ToBytes(s)};
}

// ---- the score

enum Channel { kLeadChannel = 0, kBassChannel = 1, kDrumChannel = 2, kExtraChannel = 3 };

struct Note {
  int semitone;  // from the instrument's pitch at note 13; kRest for silence
  int rows;
};

using Bar = std::initializer_list<Note>;

void PutCell(ModulePattern& p, int row, int channel, ModuleCell cell) {
  p.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel)) = cell;
}

ModuleCell NoteCell(std::uint8_t instrument, int semitone, int volume = ModuleCell::kKeepVolume) {
  ModuleCell c;
  c.note = static_cast<std::uint8_t>(kBaseNote + semitone);
  c.instrument = instrument;
  c.volume = volume;
  return c;
}

// Four bars of melody, one after the other from row 0.
void PutMelody(ModulePattern& p, std::initializer_list<Bar> bars) {
  int row = 0;
  for (const Bar& bar : bars) {
    for (const Note& n : bar) {
      if (n.semitone == kRest) {
        ModuleCell quiet;
        quiet.volume = 0;
        PutCell(p, row, kLeadChannel, quiet);
      } else {
        PutCell(p, row, kLeadChannel, NoteCell(kLead, n.semitone));
      }
      row += n.rows;
    }
  }
}

// Chord roots, in semitones from C2.
constexpr int kC = 0, kA = -3, kF = -7, kG = -5;

// Octave-bouncing bass, eighth notes; the last bar of a pattern walks up to the next.
void PutBass(ModulePattern& p, std::array<int, 4> roots) {
  constexpr std::array<int, 8> kBounce{0, 12, 0, 12, 0, 12, 7, 12};
  constexpr std::array<int, 8> kWalk{0, 12, 0, 12, 7, 9, 10, 11};
  for (int bar = 0; bar < 4; ++bar) {
    const auto& figure = bar == 3 ? kWalk : kBounce;
    for (int e = 0; e < 8; ++e) {
      PutCell(p, bar * 16 + e * 2, kBassChannel, NoteCell(kBass, roots[bar] + figure[e]));
    }
  }
}

void PutDrums(ModulePattern& p, bool fill) {
  for (int bar = 0; bar < 4; ++bar) {
    const int base = bar * 16;
    PutCell(p, base + 0, kDrumChannel, NoteCell(kKick, 0));
    PutCell(p, base + 4, kDrumChannel, NoteCell(kSnare, 0));
    PutCell(p, base + 8, kDrumChannel, NoteCell(kKick, 0));
    if (bar % 2 == 1) PutCell(p, base + 10, kDrumChannel, NoteCell(kKick, 0));
    if (bar == 3 && fill) {
      const std::array<int, 4> rising{34, 42, 50, 58};
      for (int k = 0; k < 4; ++k) {
        PutCell(p, base + 12 + k, kDrumChannel, NoteCell(kSnare, k < 2 ? 0 : 2, rising[k]));
      }
    } else {
      PutCell(p, base + 12, kDrumChannel, NoteCell(kSnare, 0));
    }
  }
}

void PutHats(ModulePattern& p, bool accentFirst, bool sixteenths) {
  for (int row = 0; row < 64; row += sixteenths ? 1 : 2) {
    const bool onBeat = row % 4 == 0;
    const int volume = onBeat ? 28 : (row % 2 == 0 ? 20 : 13);
    PutCell(p, row, kExtraChannel, NoteCell(kHat, 0, volume));
  }
  if (accentFirst) PutCell(p, 0, kExtraChannel, NoteCell(kOpenHat, 0));
}

// Broken chords, eighth notes, on the plucked instrument (C4 at note 13).
void PutArpeggio(ModulePattern& p, std::array<std::array<int, 4>, 4> chords) {
  constexpr std::array<int, 8> kOrder{0, 1, 2, 3, 2, 1, 2, 3};
  for (int bar = 0; bar < 4; ++bar) {
    for (int e = 0; e < 8; ++e) {
      PutCell(p, bar * 16 + e * 2, kExtraChannel, NoteCell(kPluck, chords[bar][kOrder[e]]));
    }
  }
}

// Semitones from C5 for the lead.
constexpr int G4 = -5, B4 = -1, C5 = 0, D5 = 2, E5 = 4, F5 = 5, G5 = 7, A5 = 9, B5 = 11, C6 = 12,
              D6 = 14, E6 = 16;

// Chord tones from C4 for the arpeggio.
constexpr std::array<int, 4> kChordC{0, 4, 7, 12}, kChordAm{-3, 0, 4, 9}, kChordF{-7, -3, 0, 5},
    kChordG{-5, -1, 2, 7};

ModulePattern PatternA(bool variation) {
  ModulePattern p{};
  if (!variation) {
    PutMelody(p, {{{G4, 2}, {C5, 2}, {E5, 4}, {D5, 2}, {C5, 2}, {E5, 2}, {G5, 2}},
                  {{A5, 6}, {G5, 2}, {E5, 4}, {C5, 4}},
                  {{F5, 2}, {E5, 2}, {F5, 2}, {A5, 2}, {C6, 4}, {A5, 4}},
                  {{G5, 6}, {F5, 2}, {E5, 2}, {D5, 2}, {B4, 2}, {D5, 2}}});
    PutHats(p, true, false);
  } else {
    PutMelody(p, {{{G4, 2}, {C5, 2}, {E5, 4}, {D5, 2}, {C5, 2}, {E5, 2}, {G5, 2}},
                  {{A5, 6}, {G5, 2}, {E5, 4}, {C5, 4}},
                  {{F5, 2}, {E5, 2}, {F5, 2}, {A5, 2}, {C6, 4}, {A5, 4}},
                  {{G5, 4}, {B5, 4}, {D6, 6}, {kRest, 2}}});
    PutArpeggio(p, {kChordC, kChordAm, kChordF, kChordG});
  }
  PutBass(p, {kC, kA, kF, kG});
  PutDrums(p, variation);
  return p;
}

ModulePattern PatternB() {
  ModulePattern p{};
  PutMelody(p, {{{C6, 4}, {B5, 2}, {A5, 2}, {G5, 4}, {E5, 4}},
                {{A5, 2}, {G5, 2}, {A5, 2}, {C6, 2}, {E6, 4}, {D6, 2}, {C6, 2}},
                {{A5, 6}, {G5, 2}, {F5, 2}, {E5, 2}, {F5, 2}, {A5, 2}},
                {{G5, 4}, {D5, 2}, {E5, 2}, {F5, 2}, {D5, 2}, {B4, 2}, {G4, 2}}});
  PutBass(p, {kC, kA, kF, kG});
  PutDrums(p, false);
  PutArpeggio(p, {kChordC, kChordAm, kChordF, kChordG});
  return p;
}

// The bridge, ending on the dominant so that the song's return to its start is a resolution.
ModulePattern PatternC() {
  ModulePattern p{};
  PutMelody(p, {{{C5, 2}, {F5, 2}, {A5, 4}, {G5, 2}, {F5, 2}, {G5, 4}},
                {{D5, 2}, {G5, 2}, {B5, 4}, {A5, 2}, {G5, 2}, {A5, 4}},
                {{E5, 2}, {A5, 2}, {C6, 4}, {B5, 2}, {A5, 2}, {B5, 2}, {C6, 2}},
                {{D6, 4}, {B5, 4}, {G5, 4}, {F5, 2}, {D5, 2}}});
  PutBass(p, {kF, kG, kA, kG});
  PutDrums(p, true);
  PutHats(p, false, true);
  return p;
}

}  // namespace

ModuleSong TitleSong() {
  ModuleSong song;
  song.title = "Have fun";
  // Rows of 96 x 9 + 100 = 964 samples: four to the beat, about 124 beats a minute.
  song.tempo = 96;
  song.masterVolume = 64;
  song.instruments = {Kick(), Snare(), Hat(), Bass(), Lead(), Pluck(), OpenHat()};
  song.patterns = {PatternA(false), PatternB(), PatternA(true), PatternC()};
  song.order = {0, 1, 2, 3};
  return song;
}

std::vector<std::uint8_t> MakeTitleTune() { return WriteModule(TitleSong()); }

}  // namespace gubbos::forge

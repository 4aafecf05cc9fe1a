#include "audio/title_tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "audio/synth.h"
#include "audio/tuning.h"
#include "sound/music.h"

namespace gubbos::forge {
namespace {

// Rows of 96 x 9 + 100 = 964 samples: four to the beat, about 124 beats a minute.
constexpr std::uint8_t kTempo = 96;
constexpr int kRowLength = kTempo * 9 + 100;

// ---- the instruments

// A drum or other unpitched sound: one instrument, always played at note 13.
struct Drum {
  ModuleInstrument instrument;
};

// A pitched sound whose every byte repeats after a whole wave of bytesPerCycle bytes once its
// attack is over, so that the loop has no seam and the heard pitch follows from the rate.
struct Timbre {
  ModuleInstrument shape;  // rate filled in by the tuning
  double bytesPerCycle;
};

ModuleInstrument Kick() {
  Noise noise(0x6B69636B);
  Signal s(Samples(0.24), 0.0);
  double phase = 0;
  LowPass click(1500);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double t = k / kRate;
    phase += 2 * kPi * (48 + 130 * Decay(t, 0.022)) / kRate;
    s[k] = Attack(t, 0.001) * Decay(t, 0.1) * std::sin(phase) +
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
    const double tone =
        std::sin(2 * kPi * (200 - 30 * std::min(1.0, t / 0.03)) * t) * Decay(t, 0.035);
    const double rattle = bright(noise.next()) * Decay(t, 0.06);
    s[k] = Attack(t, 0.001) * (0.7 * tone + rattle);
  }
  Normalize(s, 0.97);
  FadeTail(s, 0.04);
  return {"snare", 8000, 52, 0xFFFF, 0, ToBytes(s)};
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
  return {"hihat", 8000, 26, 0xFFFF, 0, ToBytes(HatNoise(0x68617431, 0.06, 0.016))};
}
ModuleInstrument OpenHat() {
  return {"openhat", 8000, 30, 0xFFFF, 0, ToBytes(HatNoise(0x68617432, 0.3, 0.09))};
}

// A tone of whole waves: harmonic k of the wave has amplitude(k, settled), where settled runs
// from 0 at the strike to 1 at the end of the attack and stays 1 through the loop.
Timbre WaveTone(const char* name, std::uint8_t volume, int bytesPerCycle, int harmonics,
                std::size_t attack, std::size_t loop,
                const std::function<double(int, double)>& amplitude,
                const std::function<double(double)>& level) {
  const std::size_t cycles = std::max<std::size_t>(1, loop / bytesPerCycle);
  const std::size_t length = attack + cycles * bytesPerCycle;
  Signal s(length, 0.0);
  for (std::size_t n = 0; n < length; ++n) {
    const double settled = std::min(1.0, static_cast<double>(n) / static_cast<double>(attack));
    const double phase = static_cast<double>(n % bytesPerCycle) / bytesPerCycle;
    double y = 0;
    for (int k = 1; k <= harmonics; ++k) y += amplitude(k, settled) * std::sin(2 * kPi * k * phase);
    s[n] = level(settled) * y;
  }
  Normalize(s, 0.97);
  ModuleInstrument in;
  in.name = name;
  in.volume = volume;
  in.loopStart = static_cast<std::uint16_t>(attack);
  in.loopEnd = static_cast<std::uint16_t>(length);
  in.data = ToBytes(s);
  return {in, static_cast<double>(bytesPerCycle)};
}

// A saw that darkens as it settles, like a filter closing; 64 bytes a wave, long enough that
// a held note never turns its loop.
Timbre Bass() {
  return WaveTone(
      "bass", 60, 64, 24, 900, 8000,
      [](int k, double settled) {
        return std::exp(-k * (0.07 + 0.25 * settled)) / std::pow(k, 0.6);
      },
      [](double settled) { return std::min(1.0, settled * 40) * (1.0 - 0.35 * settled); });
}

// A soft square, odd harmonics, brighter at the strike; 16 bytes a wave.
Timbre Lead() {
  return WaveTone(
      "lead", 40, 16, 7, 600, 22000,
      [](int k, double settled) {
        const double odd = (k % 2 == 1) ? 1.0 / k : 0.15 / k;
        return odd * (k == 1 ? 1.0 : 1.0 - 0.4 * settled);
      },
      [](double settled) { return std::min(1.0, settled * 30) * (1.0 - 0.25 * settled); });
}

// A plucked string: each harmonic dies faster than the one below, and the loop holds what is
// left ringing.
Timbre Pluck() {
  return WaveTone(
      "pluck", 36, 32, 8, 3200, 6000,
      [](int k, double settled) { return std::exp(-settled * 0.9 * k) / k; },
      [](double settled) { return std::min(1.0, settled * 200) * std::exp(-settled * 1.6); });
}

// A chord played as a fast arpeggio inside the sample: each tone for a few waves of its own,
// the phase running on from tone to tone, the whole cycle repeated so that the loop turns
// seldom. The root has 32 bytes a wave.
Timbre Arpeggio(const char* name, std::array<int, 4> semitones) {
  constexpr int kRootBytes = 32;
  constexpr int kToneBytes = 160;  // about 19 ms at the rate of middle C
  std::vector<double> cycleFreq;   // waves per byte, tone by tone
  for (int s : semitones) cycleFreq.push_back(std::pow(2.0, s / 12.0) / kRootBytes);
  // Whole waves in each tone, so the cycle ends where it began.
  std::vector<std::size_t> toneLength;
  for (double f : cycleFreq)
    toneLength.push_back(static_cast<std::size_t>(std::lround(std::round(kToneBytes * f) / f)));
  std::size_t cycle = 0;
  for (std::size_t l : toneLength) cycle += l;
  const std::size_t repeats = 10000 / cycle;
  Signal s;
  double phase = 0;
  for (std::size_t r = 0; r < repeats; ++r)
    for (std::size_t t = 0; t < semitones.size(); ++t)
      for (std::size_t n = 0; n < toneLength[t]; ++n) {
        double y = 0;
        for (int k = 1; k <= 5; ++k) y += std::sin(2 * kPi * k * phase) * (k % 2 ? 1.0 : 0.5) / k;
        s.push_back(y);
        phase += cycleFreq[t];
        phase -= std::floor(phase);
      }
  Normalize(s, 0.97);
  ModuleInstrument in;
  in.name = name;
  in.volume = 30;
  in.loopStart = 0;
  in.loopEnd = static_cast<std::uint16_t>(s.size());
  in.data = ToBytes(s);
  return {in, static_cast<double>(kRootBytes)};
}

// ---- the score, in MIDI note numbers

enum TimbreId { kBass = 0, kLead, kPluck, kArpMajor, kArpMinor, kTimbres };
enum DrumId { kKick = 0, kSnare, kHat, kOpenHat, kDrums };

struct ScoreCell {
  int timbre = -1;  // a TimbreId, or -1
  int drum = -1;    // a DrumId, or -1
  int midi = 0;
  int volume = ModuleCell::kKeepVolume;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

struct ScorePattern {
  std::array<std::array<ScoreCell, 4>, 64> rows{};
  ScoreCell& at(int row, int channel) {
    return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel));
  }
};

enum Channel { kLeadChannel = 0, kBassChannel = 1, kDrumChannel = 2, kChordChannel = 3 };

// Slides: the period between two steps of one unit of rate is 18 - parameter output pairs.
constexpr std::uint8_t kSlideDown = 5, kSlideUp = 6, kBreak = 3;

// Pitch names.
constexpr int Bb1 = 34, C2 = 36, D2 = 38, E2 = 40, F2 = 41, G2 = 43, A2 = 45, B4 = 71, C5 = 72,
              D5 = 74, E5 = 76, F5 = 77, G5 = 79, Gs5 = 80, A5 = 81, Bb5 = 82, B5 = 83, C6 = 84,
              D6 = 86, E6 = 88;
constexpr int kRest = -1;

struct Note {
  int midi;  // kRest for silence
  int rows;
};

// The melody from a row on; long notes get a vibrato from alternating slides once they have
// sounded a little.
int PutMelody(ScorePattern& p, int row, std::initializer_list<Note> notes) {
  for (const Note& n : notes) {
    ScoreCell& c = p.at(row, kLeadChannel);
    if (n.midi == kRest) {
      c.volume = 0;
    } else {
      c.timbre = kLead;
      c.midi = n.midi;
      if (n.rows >= 6) {
        // half a swing up first, then whole swings down and up, so it centres on the note
        for (int k = 2; k < n.rows && row + k < 64; ++k) {
          ScoreCell& v = p.at(row + k, kLeadChannel);
          v.effect = k % 2 == 0 ? kSlideUp : kSlideDown;
          v.parameter = k == 2 ? 14 : 16;
        }
      }
    }
    row += n.rows;
  }
  return row;
}

void PutBassNote(ScorePattern& p, int row, int midi, int volume = ModuleCell::kKeepVolume) {
  ScoreCell& c = p.at(row, kBassChannel);
  c.timbre = kBass;
  c.midi = midi;
  c.volume = volume;
}

// Eighth notes bouncing between the root and its octave; the last bar may walk up.
void PutBounce(ScorePattern& p, int bar, int root, bool walk) {
  constexpr std::array<int, 8> kBounce{0, 12, 0, 12, 0, 12, 7, 12};
  constexpr std::array<int, 8> kWalk{0, 12, 0, 12, 7, 9, 10, 11};
  for (int e = 0; e < 8; ++e) PutBassNote(p, bar * 16 + e * 2, root + (walk ? kWalk : kBounce)[e]);
}

// The chorus bass: dotted, pushing across the beat.
void PutPush(ScorePattern& p, int bar, int root) {
  constexpr std::array<std::pair<int, int>, 6> kPush{
      {{0, 0}, {3, 12}, {6, 0}, {8, 7}, {11, 12}, {14, 0}}};
  for (auto [row, up] : kPush) PutBassNote(p, bar * 16 + row, root + up);
}

void PutDrum(ScorePattern& p, int row, DrumId drum, int volume = ModuleCell::kKeepVolume) {
  ScoreCell& c = p.at(row, kDrumChannel);
  c.drum = drum;
  c.volume = volume;
}

void PutBeat(ScorePattern& p, int bar, bool openHat) {
  const int b = bar * 16;
  PutDrum(p, b + 0, kKick);
  PutDrum(p, b + 2, kHat);
  PutDrum(p, b + 4, kSnare);
  PutDrum(p, b + 6, kHat, 18);
  PutDrum(p, b + 8, kKick);
  PutDrum(p, b + 10, kHat);
  if (bar % 2 == 1) PutDrum(p, b + 11, kKick, 48);
  PutDrum(p, b + 12, kSnare);
  PutDrum(p, b + 14, openHat ? kOpenHat : kHat, openHat ? ModuleCell::kKeepVolume : 18);
}

void PutHalfTime(ScorePattern& p, int bar) {
  const int b = bar * 16;
  PutDrum(p, b + 0, kKick);
  PutDrum(p, b + 4, kHat, 20);
  PutDrum(p, b + 8, kSnare);
  PutDrum(p, b + 12, kHat, 20);
  PutDrum(p, b + 14, kHat, 14);
}

void PutFill(ScorePattern& p, int bar) {
  const int b = bar * 16;
  constexpr std::array<int, 4> kRising{30, 38, 46, 56};
  for (int k = 0; k < 4; ++k) PutDrum(p, b + 12 + k, kSnare, kRising[static_cast<std::size_t>(k)]);
}

// A chord on the arpeggio channel, struck and then struck again softer.
void PutChord(ScorePattern& p, int row, int rootMidi, bool minor, int rows) {
  for (int k = 0; k < rows; k += 8) {
    ScoreCell& c = p.at(row + k, kChordChannel);
    c.timbre = minor ? kArpMinor : kArpMajor;
    c.midi = rootMidi;
    c.volume = k == 0 ? 32 : 22;
  }
}

// Broken chords on the plucked string, eighth notes.
void PutBroken(ScorePattern& p, int bar, std::array<int, 4> tones) {
  constexpr std::array<int, 8> kOrder{0, 1, 2, 3, 2, 1, 2, 3};
  for (int e = 0; e < 8; ++e) {
    ScoreCell& c = p.at(bar * 16 + e * 2, kChordChannel);
    c.timbre = kPluck;
    c.midi = tones[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(e)])];
    c.volume = e % 2 == 0 ? 34 : 24;
  }
}

void PutBreak(ScorePattern& p, int row) { p.at(row, kDrumChannel).effect = kBreak; }

// Chord roots for the arpeggios (A3 = 57).
constexpr int kAm = 57, kF = 53, kC = 60, kG = 55, kE = 52, kDm = 50, kBb = 58;

// Half a pattern: the tune's start and its way back to the top, over Am and F.
ScorePattern Intro() {
  ScorePattern p;
  PutChord(p, 0, kAm, true, 16);
  PutChord(p, 16, kF, false, 16);
  for (int e = 0; e < 16; ++e) PutBassNote(p, e * 2, e < 8 ? A2 : F2, e % 4 == 0 ? 56 : 40);
  for (int bar = 0; bar < 2; ++bar) {
    PutDrum(p, bar * 16, kKick);
    PutDrum(p, bar * 16 + 4, kHat, 18);
    PutDrum(p, bar * 16 + 8, kKick);
    PutDrum(p, bar * 16 + 12, kHat, 18);
  }
  PutFill(p, 1);
  PutMelody(p, 28, {{E5, 2}, {G5, 2}});
  PutBreak(p, 31);
  return p;
}

// Verse: Am F C G, the first chord loop.
ScorePattern Verse(bool second) {
  ScorePattern p;
  if (!second) {
    PutMelody(p, 0, {{A5, 4}, {G5, 2}, {E5, 2}, {G5, 4}, {E5, 2}, {D5, 2}, {C5, 2}, {D5, 2},
                     {E5, 2}, {F5, 2}, {A5, 6}, {G5, 2}, {G5, 4}, {E5, 2}, {C5, 2}, {G5, 2},
                     {E5, 2}, {C5, 2}, {E5, 2}, {D5, 6}, {B4, 2}, {D5, 2}, {G5, 2}, {D5, 4}});
  } else {
    PutMelody(p, 0, {{E5, 4}, {A5, 2}, {B5, 2}, {C6, 4}, {B5, 2},  {A5, 2}, {F5, 2}, {A5, 2},
                     {C6, 4}, {A5, 2}, {F5, 2}, {A5, 4}, {G5, 2},  {E5, 2}, {G5, 2}, {C6, 2},
                     {E6, 4}, {D6, 2}, {C6, 2}, {B5, 6}, {Gs5, 2}, {E5, 4}, {B4, 4}});
  }
  const std::array<int, 4> roots{A2, F2, C2 + 12, G2};
  const std::array<int, 4> chords{kAm, kF, kC, second ? kE : kG};
  for (int bar = 0; bar < 4; ++bar) {
    const int root = (second && bar == 3) ? E2 : roots[static_cast<std::size_t>(bar)];
    PutBounce(p, bar, root, bar == 3 && !second);
    PutChord(p, bar * 16, chords[static_cast<std::size_t>(bar)], bar == 0, 16);
    PutBeat(p, bar, false);
  }
  if (second) PutFill(p, 3);
  return p;
}

// Chorus: F G Em Am, the second chord loop, with a string picking the chords. The last time
// round it stops after two bars and hands back to the top.
ScorePattern Chorus(bool last) {
  ScorePattern p;
  PutMelody(p, 0,
            {{C6, 6},
             {A5, 2},
             {F5, 4},
             {A5, 4},
             {D6, 4},
             {B5, 2},
             {G5, 2},
             {B5, 2},
             {C6, 2},
             {D6, 4},
             {E6, 6},
             {D6, 2},
             {B5, 4},
             {G5, 4},
             {A5, 8},
             {E5, 2},
             {G5, 2},
             {A5, 4}});
  const std::array<int, 4> roots{F2, G2, E2, A2};
  const std::array<std::array<int, 4>, 4> tones{{{65, 69, 72, 77},    // F
                                                 {67, 71, 74, 79},    // G
                                                 {64, 67, 71, 76},    // Em
                                                 {69, 72, 76, 81}}};  // Am
  for (int bar = 0; bar < 4; ++bar) {
    PutPush(p, bar, roots[static_cast<std::size_t>(bar)]);
    PutBroken(p, bar, tones[static_cast<std::size_t>(bar)]);
    PutBeat(p, bar, true);
  }
  if (last) {
    // the melody falls away into the return
    ScoreCell& fall = p.at(28, kLeadChannel);
    fall.effect = kSlideDown;
    fall.parameter = 15;
    PutFill(p, 1);
    PutBreak(p, 31);
  } else {
    PutFill(p, 3);
  }
  return p;
}

// Bridge: Dm Bb F E, half time, long notes that sing, and the bass diving into the last chorus.
ScorePattern Bridge() {
  ScorePattern p;
  PutMelody(p, 0,
            {{F5, 8},
             {E5, 4},
             {D5, 4},
             {D5, 8},
             {F5, 4},
             {Bb5, 4},
             {A5, 12},
             {G5, 2},
             {F5, 2},
             {Gs5, 8},
             {B5, 4},
             {E5, 4}});
  const std::array<int, 4> roots{D2, Bb1, F2, E2};
  const std::array<int, 4> chords{kDm, kBb, kF, kE};
  for (int bar = 0; bar < 4; ++bar) {
    const int root = roots[static_cast<std::size_t>(bar)];
    PutBassNote(p, bar * 16, root);
    PutBassNote(p, bar * 16 + 8, root + 12, 40);
    PutBassNote(p, bar * 16 + 12, root, 48);
    PutChord(p, bar * 16, chords[static_cast<std::size_t>(bar)], bar == 0, 16);
    if (bar < 3) PutHalfTime(p, bar);
  }
  PutDrum(p, 48, kKick);
  PutDrum(p, 52, kKick, 48);
  PutFill(p, 3);
  // the last bass note drops away under the fill
  ScoreCell& dive = p.at(60, kBassChannel);
  dive.effect = kSlideDown;
  dive.parameter = 17;
  return p;
}

// ---- tuning: an instrument per rate, the rates chosen so that every note is in tune

struct Placement {
  int slot;  // index into the timbre's rates
  int note;  // 1..49
  double cents;
};

struct Tuned {
  std::vector<std::uint16_t> rates;
  std::map<int, Placement> notes;  // by MIDI note
};

double HeardHz(std::uint16_t instrumentRate, int note, double bytesPerCycle,
               std::map<std::uint16_t, double>& advanceCache) {
  const std::uint32_t rate =
      std::uint32_t{instrumentRate} * sound::PitchTable[static_cast<std::size_t>(note)] / 100;
  const auto r = static_cast<std::uint16_t>(rate);
  auto it = advanceCache.find(r);
  if (it == advanceCache.end()) it = advanceCache.emplace(r, HeldNoteAdvance(r, kRowLength)).first;
  return kRate * it->second / bytesPerCycle;
}

bool RateFits(std::uint32_t instrumentRate, int note) {
  const std::uint32_t rate =
      instrumentRate * sound::PitchTable[static_cast<std::size_t>(note)] / 100;
  // Fast enough not to crawl through the wave, slow enough for the 16-bit rate.
  return instrumentRate <= 0xFFFF && rate >= 2500 && rate <= 0xFFFF;
}

Tuned Tune(double bytesPerCycle, const std::set<int>& midis) {
  constexpr double kTolerance = 1.5;
  std::map<std::uint16_t, double> cache;
  auto best = [&](std::uint16_t rate, int midi) {
    Placement p{0, 0, 1e9};
    for (int note = 1; note < static_cast<int>(sound::PitchTable.size()); ++note) {
      if (!RateFits(rate, note)) continue;
      const double cents =
          1200 * std::log2(HeardHz(rate, note, bytesPerCycle, cache) / EqualTempered(midi));
      if (std::abs(cents) < std::abs(p.cents)) p = {0, note, cents};
    }
    return p;
  };
  // Candidate rates: for every note wanted and every table entry, the rates around the one
  // that puts it at its pitch, the player's losses allowed for.
  std::set<std::uint16_t> candidates;
  for (int midi : midis)
    for (int note = 1; note < static_cast<int>(sound::PitchTable.size()); ++note) {
      const double bytes = EqualTempered(midi) * bytesPerCycle;  // per second, wanted
      const double loss =
          HeldNoteAdvance(static_cast<std::uint16_t>(std::min(bytes, 65535.0)), kRowLength) *
          kRate / bytes;
      const double nominal = bytes / loss * 100 / sound::PitchTable[static_cast<std::size_t>(note)];
      for (int d = -3; d <= 3; ++d) {
        const long r = std::lround(nominal) + d;
        if (r > 1000 && r <= 0xFFFF && RateFits(static_cast<std::uint32_t>(r), note))
          candidates.insert(static_cast<std::uint16_t>(r));
      }
    }
  Tuned tuned;
  std::set<int> left = midis;
  while (!left.empty()) {
    std::uint16_t pick = 0;
    std::size_t covered = 0;
    double spread = 1e9;
    for (std::uint16_t rate : candidates) {
      std::size_t n = 0;
      double sum = 0;
      for (int midi : left) {
        const Placement p = best(rate, midi);
        if (std::abs(p.cents) <= kTolerance) {
          ++n;
          sum += std::abs(p.cents);
        }
      }
      if (n > covered || (n == covered && n > 0 && sum < spread)) {
        pick = rate;
        covered = n;
        spread = sum;
      }
    }
    if (covered == 0) throw std::runtime_error("a note no rate puts in tune");
    tuned.rates.push_back(pick);
    for (auto it = left.begin(); it != left.end();) {
      if (std::abs(best(pick, *it).cents) <= kTolerance)
        it = left.erase(it);
      else
        ++it;
    }
  }
  for (int midi : midis) {
    Placement chosen{0, 0, 1e9};
    for (std::size_t s = 0; s < tuned.rates.size(); ++s) {
      Placement p = best(tuned.rates[s], midi);
      p.slot = static_cast<int>(s);
      if (std::abs(p.cents) < std::abs(chosen.cents)) chosen = p;
    }
    tuned.notes[midi] = chosen;
  }
  return tuned;
}

struct Arrangement {
  ModuleSong song;
  std::vector<TunedNote> tuning;
};

Arrangement Arrange() {
  const std::vector<ScorePattern> score = {Intro(),       Verse(false), Verse(true),
                                           Chorus(false), Bridge(),     Chorus(true)};
  std::array<Timbre, kTimbres> timbres = {Bass(), Lead(), Pluck(),
                                          Arpeggio("arp major", {0, 4, 7, 12}),
                                          Arpeggio("arp minor", {0, 3, 7, 12})};
  const std::array<ModuleInstrument, kDrums> drums = {Kick(), Snare(), Hat(), OpenHat()};

  std::array<std::set<int>, kTimbres> used;
  for (const ScorePattern& p : score)
    for (const auto& row : p.rows)
      for (const ScoreCell& c : row)
        if (c.timbre >= 0) used[static_cast<std::size_t>(c.timbre)].insert(c.midi);

  Arrangement a;
  ModuleSong& song = a.song;
  song.title = "Have fun";
  song.tempo = kTempo;
  song.masterVolume = 64;
  for (const ModuleInstrument& d : drums) song.instruments.push_back(d);
  std::array<Tuned, kTimbres> tuned;
  std::array<int, kTimbres> firstSlot{};
  for (std::size_t t = 0; t < kTimbres; ++t) {
    tuned[t] = Tune(timbres[t].bytesPerCycle, used[t]);
    firstSlot[t] = static_cast<int>(song.instruments.size()) + 1;
    for (std::size_t s = 0; s < tuned[t].rates.size(); ++s) {
      ModuleInstrument in = timbres[t].shape;
      in.rate = tuned[t].rates[s];
      in.name = in.name.substr(0, 10) + " " + static_cast<char>('a' + s);
      song.instruments.push_back(in);
    }
    for (const auto& [midi, place] : tuned[t].notes)
      a.tuning.push_back(
          {timbres[t].shape.name, midi, firstSlot[t] + place.slot, place.note, place.cents});
  }
  if (song.instruments.size() > 31) throw std::runtime_error("too many instruments");

  for (const ScorePattern& sp : score) {
    ModulePattern p{};
    for (std::size_t r = 0; r < 64; ++r)
      for (std::size_t ch = 0; ch < 4; ++ch) {
        const ScoreCell& c = sp.rows[r][ch];
        ModuleCell& m = p[r][ch];
        m.volume = c.volume;
        m.effect = c.effect;
        m.parameter = c.parameter;
        if (c.drum >= 0) {
          m.note = 13;
          m.instrument = static_cast<std::uint8_t>(c.drum + 1);
        } else if (c.timbre >= 0) {
          const std::size_t t = static_cast<std::size_t>(c.timbre);
          const Placement& place = tuned[t].notes.at(c.midi);
          m.note = static_cast<std::uint8_t>(place.note);
          m.instrument = static_cast<std::uint8_t>(firstSlot[t] + place.slot);
        }
      }
    song.patterns.push_back(p);
  }
  song.order = {0, 1, 2, 3, 4, 5};
  return a;
}

}  // namespace

ModuleSong TitleSong() { return Arrange().song; }

std::vector<TunedNote> TitleTuning() { return Arrange().tuning; }

std::vector<std::uint8_t> MakeTitleTune() { return WriteModule(TitleSong()); }

}  // namespace gubbos::forge

/*
 * Builds the sounds in memory and writes them into one directory: effects pass through
 * ScrambleSample on the way out, while the tune is written just as MakeTitleTune returns it.
 * ReportTuning plays that tune file back and sets what is heard beside what TitleTuning computed,
 * so the file has to be there first.
 */
#include "audio/forge_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "audio/effect_samples.h"
#include "audio/title_tune.h"
#include "audio/tuning.h"
#include "sound/effects.h"
#include "sound/scramble_keys.h"

namespace gubbos::forge {
namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::vector<std::uint8_t> ScrambleSample(std::vector<std::uint8_t> bytes) {
  // SampleKey[0] holds the key's length and the key itself starts at index 1, so k runs from 1 to
  // that length and wraps. XOR undoes itself: a second call restores the plain bytes, because each
  // call starts at 1.
  std::size_t k = 1;
  for (std::uint8_t& b : bytes) {
    b ^= sound::SampleKey[k];
    if (++k > sound::SampleKey[0]) k = 1;
  }
  return bytes;
}

void ForgeAudio(const std::filesystem::path& outDir) {
  for (int slot = 1; slot <= 11; ++slot) {
    const std::string name(sound::SampleFiles[slot - 1]);
    WriteFile(outDir / name, ScrambleSample(MakeEffectSample(slot)));
  }
  WriteFile(outDir / "have_fun.fmf", MakeTitleTune());
}

// 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, so "C4". A negative number would index outside the
// table.
std::string PitchName(int midi) {
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  return std::string(kNames[midi % 12]) + std::to_string(midi / 12 - 1);
}

void ReportTuning(const std::filesystem::path& outDir) {
  // What the file sounds like through the player, note by note, over the whole song.
  struct Range {
    // The bounds start inverted so that the first note heard sets both.
    double low = 1e9, high = -1e9;
    int count = 0;
  };
  std::map<std::pair<int, int>, Range> heard;  // by instrument and note
  for (const HeardNote& n : ListenToTune(outDir, "have_fun.fmf", 60)) {
    Range& r = heard[{n.instrument, n.note}];
    r.low = std::min(r.low, n.cents);
    r.high = std::max(r.high, n.cents);
    ++r.count;
  }
  std::printf("%-10s %-5s %5s %5s %10s %19s\n", "instrument", "pitch", "instr", "note", "held",
              "heard in the song");
  double worst = 0;
  for (const TunedNote& t : TitleTuning()) {
    std::printf("%-10s %-5s %5d %5d %+9.2fc", t.timbre.c_str(), PitchName(t.midi).c_str(),
                t.instrument, t.note, t.cents);
    auto it = heard.find({t.instrument, t.note});
    if (it != heard.end()) {
      std::printf("  %+6.2fc .. %+6.2fc (%d)\n", it->second.low, it->second.high, it->second.count);
      worst = std::max({worst, std::abs(it->second.low), std::abs(it->second.high)});
    } else {
      std::printf("  (a chord: its root)\n");
    }
    // The computed distance counts too, so a pitch with no heard entry still takes part in the
    // maximum.
    worst = std::max(worst, std::abs(t.cents));
  }
  std::printf("largest distance from equal temperament: %.2f cents\n", worst);
}

}  // namespace gubbos::forge

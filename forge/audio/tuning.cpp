/*
 * Works out the pitch a looped sample really sounds at once the player's integer stepping has
 * rounded it. HeldNoteAdvance models that stepping for one rate and row length, while ListenToTune
 * runs the player itself and watches a channel's position just before and just after each
 * MusicStep. Bytes moved per output sample, times 8000 and divided by the wave length WavePeriod
 * finds, give hertz. NearestMidi and CentsOff then turn hertz into a note and its error.
 */
#include "audio/tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/headless/headless_machine.h"
#include "sound/music.h"
#include "sound/voice.h"

namespace gubbos::forge {

// rowLength must be above zero, or the inner loop would take nothing off left and never end.
double HeldNoteAdvance(std::uint16_t rate, int rowLength) {
  // The steps of the player's block loop for one channel, positions only: each mixing call
  // of n samples moves on by the position of its last pair, rate x (n - 1 or n - 2) / 8000.
  const int block = sound::BlockSamples;
  auto call = [rate](int count) -> long long {
    // 80 samples give 78 and 81 give 80. A row that ended exactly on a block's edge leaves a count
    // of 0, which gives -2 here; the max keeps that from moving the position back.
    const int last = ((count + 1) & ~1) - 2;
    return static_cast<long long>(rate) * std::max(last, 0) / 8000;
  };
  long long advance = 0;
  long long samples = 0;
  int countdown = rowLength;
  for (int b = 0; b < 400; ++b) {
    int target = 0;
    int left = block;
    while (countdown < left) {
      const int r = countdown;
      advance += call(r);
      countdown = rowLength;
      // Output fills in pairs, so an odd r covers one sample more of the block than it takes off
      // left. The closing call gets only what target has not covered.
      target += (r + 1) & ~1;
      left -= r;
    }
    if (target < block) advance += call(block - target);
    countdown -= left;
    samples += block;
  }
  return static_cast<double>(advance) / static_cast<double>(samples);
}

double EqualTempered(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

int NearestMidi(double hz) {
  return static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440.0)));
}

// Positive is sharp, and measuring from the nearest note keeps the result within about 50 either
// way: 450 Hz is nearest to 69 and gives about 39. hz must be above zero for the logarithm.
double CentsOff(double hz) { return 1200 * std::log2(hz / EqualTempered(NearestMidi(hz))); }

namespace {

// The length in bytes of the one wave a loop repeats, if it repeats one.
std::optional<int> WavePeriod(const sound::Instrument& in) {
  if (in.loopEnd == 0xFFFF || in.loopEnd > in.length || in.loopStart >= in.loopEnd) return {};
  const int start = in.loopStart, end = in.loopEnd;
  // Tries the shortest period first, so a 32-byte wave is not reported as 64. Two whole waves must
  // fit in the loop, and bytes one period apart may differ by 1.
  for (int period = 4; period <= 512 && start + 2 * period <= end; ++period) {
    bool repeats = true;
    for (int i = start; repeats && i + period < end; ++i)
      repeats = std::abs(in.data[static_cast<std::size_t>(i)] -
                         in.data[static_cast<std::size_t>(i + period)]) <= 1;
    if (repeats) return period;
  }
  return {};
}

}  // namespace

// Notes are listed in the order they end, not start. A file that fails to load gives an empty
// list.
std::vector<HeardNote> ListenToTune(const std::filesystem::path& dir, std::string_view file,
                                    double seconds) {
  platform::HeadlessOptions options;
  options.dataDir = dir.string();
  platform::HeadlessMachine machine(options);
  sound::Voice voice(machine);
  sound::Music music(machine, voice);
  music.InitMusic();
  std::vector<HeardNote> heard;
  if (!music.LoadMusic(file)) return heard;
  const sound::MusicModule& m = music.Module;
  std::array<std::optional<int>, 31> periods{};
  for (std::size_t k = 0; k < 31; ++k) periods[k] = WavePeriod(m.Instruments[k]);

  struct Open {
    bool active = false;
    HeardNote note{};
    long long advance = 0, samples = 0;
  };
  std::array<Open, 5> open{};
  auto close = [&](int c) {
    Open& o = open[static_cast<std::size_t>(c)];
    if (o.active && o.samples > 0) {
      const int period = *periods[static_cast<std::size_t>(o.note.instrument - 1)];
      // An average of 1.76 bytes per sample over a 32-byte wave gives 8000 x 1.76 / 32 = 440 Hz.
      o.note.hz = 8000.0 * static_cast<double>(o.advance) / static_cast<double>(o.samples) / period;
      o.note.midi = NearestMidi(o.note.hz);
      o.note.cents = CentsOff(o.note.hz);
      heard.push_back(o.note);
    }
    o = Open{};
  };

  music.StartMusic();
  const int calls = static_cast<int>(seconds * 70);
  for (int k = 0; k < calls; ++k) {
    const int c = music.StepCounter == 5 ? 1 : music.StepCounter;
    // Copied before the step, because MusicStep moves the cursor and channel on.
    const sound::ChannelCursor cursor = music.Cursors[static_cast<std::size_t>(c)];
    const sound::MusicChannel before = music.Channels[static_cast<std::size_t>(c)];
    // Does this call start a row with a note on this channel?
    bool newNote = false;
    int noteNumber = 0, instrument = 0;
    if (cursor.countdown < sound::BlockSamples) {
      const std::uint8_t p = m.OrderList[cursor.orderPosition % 128];
      if (p < m.Patterns.size()) {
        const auto& cell = m.Patterns[p];
        // A row is 16 bytes, four for each channel: row 2, channel 3 starts at 2 x 16 + 2 x 4 =
        // 40.
        const std::size_t at = (cursor.row % 64u) * 16u + static_cast<std::size_t>(c - 1) * 4u;
        noteNumber = cell[at];
        instrument = cell[at + 1] >> 3;
        newNote = noteNumber != 0 && noteNumber < 50;
      }
    }
    music.MusicStep();
    const sound::MusicChannel& after = music.Channels[static_cast<std::size_t>(c)];
    Open& o = open[static_cast<std::size_t>(c)];
    if (newNote) {
      close(c);
      if (instrument >= 1 && instrument <= 31 &&
          periods[static_cast<std::size_t>(instrument - 1)]) {
        o.active = true;
        o.note = {c, instrument, noteNumber, cursor.orderPosition, cursor.row, 0, 0, 0};
      }
      // The block in which a note starts is left out of the measurement, as it can still hold the
      // end of the previous note.
      continue;
    }
    // The note holds its pitch through this whole call: no slide, no loop turned.
    if (o.active && before.slideDirection == 2 && after.slideDirection == 2 &&
        before.rate == after.rate && after.instrument != 255 && after.position >= before.position) {
      o.advance += after.position - before.position;
      o.samples += sound::BlockSamples;
    }
  }
  // Notes still sounding when the time is up have met no later note to close them.
  for (int c = 1; c <= 4; ++c) close(c);
  return heard;
}

}  // namespace gubbos::forge

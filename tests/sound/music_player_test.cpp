/*
 * Checks the music player by comparing the bytes it mixes, its cursors and its channel state with
 * values worked out by hand, on modules built in memory. Some tests run the full cycle:
 * StartMusic, then rounds of four MusicStep calls that mix one channel each, the first of a round
 * also putting out the block finished before. Others call ProcessRow and MixChannel directly, so
 * that a single row or mixing call can be looked at alone. Channels and instruments are numbered
 * from 1, but Channels[c].instrument holds an index from 0, with 255 for a silent channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/music.h"
#include "sound/sound_test_machine.h"

namespace gubbos::sound {
namespace {

using soundtest::SoundTestMachine;

// It is also the largest volume SetCell can pack when the effect is 0: high part 15 and low part 7
// give 15 x 8 + 7 = 127.
constexpr int kKeep = 127;  // a cell volume above 64 leaves the channel's volume alone

// The byte a channel adds at volume v for sample byte s, around 128.
std::uint8_t Mixed(std::uint8_t s, std::uint8_t v, std::uint8_t base = 128) {
  // Subtracting v >> 1 centres the scaled sample, so byte 128 adds nothing at volume 64: (128 x 64
  // >> 8) - 32 = 0. The loudest byte, 255, gives 63 - 32 = 31 and so 159 on the base of 128.
  return static_cast<std::uint8_t>(base + ((s * v) >> 8) - (v >> 1));
}

// Keeps one player with a one-pattern module ready for each test. Tests change the module through
// the helpers and read the player's own fields for results.
class PlayerTest : public ::testing::Test {
 protected:
  // InitMusic has to come first, because it empties the module that the next lines fill. It leaves
  // 255, the end mark, in the order list, so with entry 0 set to pattern 0 the song is that one
  // pattern repeated. Tempo 96 gives rows of 964 samples, a little over two blocks of 457.
  PlayerTest() : voice(machine), music(machine, voice) {
    music.InitMusic();
    music.Module.Tempo = 96;
    SetPatterns(1);
    music.Module.OrderList[0] = 0;
  }

  // Patterns whose every cell is empty and keeps the volume.
  void SetPatterns(std::size_t n) {
    // Old patterns are dropped, so this also wipes the cells an earlier case has set. Empty cells
    // must be written out with kKeep, since a cell of four zero bytes would carry volume 0 and
    // mute its channel.
    music.Module.Patterns.assign(n, Pattern{});
    for (Pattern& p : music.Module.Patterns) {
      for (std::size_t row = 0; row < 64; ++row) {
        for (std::uint8_t c = 1; c <= 4; ++c) SetCell(p, row, c, 0, 0, kKeep);
      }
    }
    music.Module.PatternCount = static_cast<std::uint8_t>(n);
  }

  // Packs one cell into its four bytes. The volume is split over bytes 1 and 2 and shares bits
  // with the effect: it is the low three bits of byte 1 plus byte 2 shifted right by one, and that
  // shift also brings in half the effect number.
  static void SetCell(Pattern& p, std::size_t row, std::uint8_t channel, std::uint8_t note,
                      std::uint8_t instrument, int volume, std::uint8_t effect = 0,
                      std::uint8_t parameter = 0) {
    // Takes off the share that the effect adds by itself. Volume 127 with effect 6 leaves 124,
    // split into high 15 and low 4; byte 2 is then F6h, which shifted right gives 123, and 123 + 4
    // is 127 again.
    const int rest = volume - (effect >> 1);
    const int high = std::min(rest / 8, 15);
    const int low = rest - high * 8;
    // Some pairs cannot be packed, such as volume 0 with effect 2, where the rest would be -1. The
    // assertion ends only this helper, so the cell stays as it was and the test runs on, marked as
    // failed.
    ASSERT_TRUE(rest >= 0 && low <= 7);
    // A row takes 16 bytes, four for each channel, so 64 rows fill the 1024 bytes of a pattern.
    // Row 10, channel 2 starts at byte 164.
    std::uint8_t* cell = &p[row * 16 + (channel - 1) * 4];
    cell[0] = note;
    cell[1] = static_cast<std::uint8_t>((instrument << 3) | low);
    cell[2] = static_cast<std::uint8_t>((high << 4) | effect);
    cell[3] = parameter;
  }
  void SetCell(std::size_t row, std::uint8_t channel, std::uint8_t note, std::uint8_t instrument,
               int volume = kKeep, std::uint8_t effect = 0, std::uint8_t parameter = 0) {
    // This form always writes to pattern 0, so a cell set here is heard only where the order list
    // names that pattern.
    SetCell(music.Module.Patterns[0], row, channel, note, instrument, volume, effect, parameter);
  }

  // Fills instrument number, counted from 1. The default loop end of FFFFh means that the sample
  // does not loop.
  Instrument& SetInstrument(std::size_t number, std::vector<std::uint8_t> data,
                            std::uint16_t rate = 8000, std::uint8_t volume = 64,
                            std::uint16_t loopEnd = 0xFFFF, std::uint16_t loopStart = 0) {
    Instrument& in = music.Module.Instruments[number - 1];
    in.rate = rate;
    in.volume = volume;
    in.loopEnd = loopEnd;
    in.loopStart = loopStart;
    // The length has to be taken before the next line moves the vector away.
    in.length = static_cast<std::uint16_t>(data.size());
    in.data = std::move(data);
    return in;
  }

  // Starts a note on channel c straight away, as its row would.
  void PlayNote(std::uint8_t c, std::uint8_t note, std::uint8_t instrument, std::uint8_t effect = 0,
                std::uint8_t parameter = 0) {
    // The cell goes into the row that the cursor is about to read, and ProcessRow then moves the
    // cursor on, so repeated calls use successive rows. The cursor must stand in an order entry
    // that names pattern 0. Other channels are not touched.
    SetCell(music.Cursors[c].row, c, note, instrument, kKeep, effect, parameter);
    music.ProcessRow(c);
  }

  // The block is looked up at each call because the player changes its mixing and playing blocks
  // as it runs; a reference kept over a MusicStep could show the wrong one.
  std::uint8_t Mixing(std::size_t i) const { return (*music.MixingBlock)[kBlockSamplesOffset + i]; }
  std::uint8_t Played(std::size_t i) const {
    return (*music.PlayingBlock)[kBlockSamplesOffset + i];
  }
  // Mixing adds to what the block already holds, so a second MixChannel over the same samples
  // needs the block put back to 128 first.
  void ClearMixing() {
    std::fill_n(music.MixingBlock->begin() + kBlockSamplesOffset, kBlockSampleCount, 128);
  }
  // Rows channel c has processed, counted through the order list.
  int RowsDone(std::uint8_t c) const {
    // The count starts again at 0 when the order list wraps, so it suits only runs shorter than
    // the list.
    return music.Cursors[c].orderPosition * 64 + music.Cursors[c].row;
  }

  // Members are built in this order: the voice needs the machine, and the music needs both.
  SoundTestMachine machine;
  Voice voice;
  Music music;
};

TEST(RowLengthTest, IsTempoTimesNinePlusOneHundred) {
  // Even tempo 0 leaves rows of 100 samples, so one block of 457 can then hold several row starts.
  EXPECT_EQ(RowLength(0), 100);
  EXPECT_EQ(RowLength(40), 460);
  EXPECT_EQ(RowLength(96), 964);
  EXPECT_EQ(RowLength(255), 2395);
}

// The entries are percentages of the instrument's rate: note 13 plays it unchanged, and note 49,
// the highest tested here, at eight times that rate. Entry 0 stands for no note.
TEST(PitchTableTest, DoublesEveryTwelveNotes) {
  EXPECT_EQ(PitchTable[0], 0);
  EXPECT_EQ(PitchTable[1], 50);
  EXPECT_EQ(PitchTable[13], 100);
  EXPECT_EQ(PitchTable[25], 200);
  EXPECT_EQ(PitchTable[37], 400);
  EXPECT_EQ(PitchTable[49], 800);
}

TEST_F(PlayerTest, TheFirstCallOutputsSilenceAndTheFirstNotesComeAtTheFifth) {
  // A constant 255 makes each sounding sample the same known value, and 5000 bytes outlast the few
  // blocks played here.
  SetInstrument(1, std::vector<std::uint8_t>(5000, 255));
  SetCell(0, 1, 13, 1);
  music.StartMusic();
  // At 5 the next call puts out a block and then mixes channel 1, which leaves the counter at 2.
  // Calls two to four mix channels 2 to 4 and bring it back to 5.
  EXPECT_EQ(music.StepCounter, 5);
  music.MusicStep();
  EXPECT_TRUE(std::all_of(music.PlayingBlock->begin() + kBlockSamplesOffset,
                          music.PlayingBlock->begin() + kBlockSamplesOffset + kBlockSampleCount,
                          [](auto b) { return b == 128; }));
  EXPECT_EQ(music.StepCounter, 2);
  for (int call = 2; call <= 4; ++call) music.MusicStep();
  EXPECT_EQ(music.StepCounter, 5);
  EXPECT_EQ(Played(0), 128);
  music.MusicStep();  // the fifth call outputs the block that the first four mixed
  EXPECT_EQ(Played(0), Mixed(255, 64));
  EXPECT_EQ(Played(456), Mixed(255, 64));
  EXPECT_TRUE(std::all_of(music.PlayingBlock->begin() + kBlockSamplesOffset + 459,
                          music.PlayingBlock->begin() + kBlockSamplesOffset + kBlockSampleCount,
                          [](auto b) { return b == 128; }));
  // The new mixing block is clear for its block and holds channel 1 of the next.
  EXPECT_EQ(Mixing(0), Mixed(255, 64));
  // The byte just behind the samples must stay 0, which shows that clearing the block stops at its
  // end.
  EXPECT_EQ((*music.MixingBlock)[kBlockSamplesOffset + kBlockSampleCount], 0);
}

TEST_F(PlayerTest, RowsLastTheirLengthAtAnyTempo) {
  // 128 order entries of pattern 0, so rows count up without wrapping.
  music.Module.OrderList.fill(0);
  // The tempos cover rows longer than a block (96 gives 964), slightly longer (40 gives 460),
  // slightly shorter (39 gives 451) and far shorter (10 and 0 give 190 and 100).
  for (std::uint8_t tempo : {40, 96, 0, 10, 39}) {
    SCOPED_TRACE(static_cast<int>(tempo));
    music.Module.Tempo = tempo;
    music.StartMusic();
    const int rowLength = RowLength(tempo);
    // At tempo 0, 60 blocks make 1 + 60 x 457 / 100 = 275 rows, which is only the fifth order
    // entry. One block already makes 1 + 457 / 100 = 5 rows.
    for (int block = 1; block <= 60; ++block) {
      for (int call = 0; call < 4; ++call) music.MusicStep();
      for (std::uint8_t c = 1; c <= 4; ++c) {
        // The first row starts at sample 0; each later one rowLength samples on.
        ASSERT_EQ(RowsDone(c), 1 + block * 457 / rowLength) << "block " << block;
      }
    }
  }
}

TEST_F(PlayerTest, ATempoCommandTakesEffectAtTheChannelsNextRow) {
  // Effect 1 sets the tempo to its parameter, here 40, for rows of 460 samples.
  SetCell(0, 1, 0, 0, kKeep, 1, 40);
  music.StartMusic();
  music.MusicStep();
  // Channel 1's own row had begun with the old length, 964.
  EXPECT_EQ(music.Module.Tempo, 40);
  EXPECT_EQ(music.Cursors[1].countdown, 964 - 457);
  music.MusicStep();
  // Channel 2 is mixed one call later, so even its first row has the new length: 460 - 457 leaves
  // 3 samples, while channel 1 has 507 left.
  EXPECT_EQ(music.Cursors[2].countdown, 460 - 457);
  // The tempo stays when the music starts again.
  music.StopMusic();
  music.StartMusic();
  EXPECT_EQ(music.Module.Tempo, 40);
  EXPECT_EQ(music.CurrentRowLength, 460);
}

// Goes through whole rows without mixing. The channels must run from 1 to 4, since jumps and
// breaks take effect after channel 4 and their flags are cleared by channel 1.
void ProcessRows(Music& music, int rows) {
  for (int r = 0; r < rows; ++r) {
    for (std::uint8_t c = 1; c <= 4; ++c) music.ProcessRow(c);
  }
}

TEST_F(PlayerTest, TheOrderListContinuesAfterItsEndMark) {
  // Eight patterns are needed so that entries 5 and 7 both name one that exists. The end mark at
  // position 2 sends the song back to position 0 after 128 rows.
  SetPatterns(8);
  music.Module.OrderList.fill(255);
  music.Module.OrderList[0] = 5;
  music.Module.OrderList[1] = 7;
  ProcessRows(music, 64);
  for (std::uint8_t c = 1; c <= 4; ++c) EXPECT_EQ(music.Cursors[c].orderPosition, 1);
  ProcessRows(music, 64);
  for (std::uint8_t c = 1; c <= 4; ++c) {
    EXPECT_EQ(music.Cursors[c].orderPosition, 0);
    EXPECT_EQ(music.Cursors[c].row, 0);
  }
}

TEST_F(PlayerTest, AnOrderListWithoutEndMarkWrapsAfterItsLastEntry) {
  music.Module.OrderList.fill(0);
  // The list has 128 entries, so this stops at the last row, 63, of entry 127; one more row must
  // wrap to 0.
  ProcessRows(music, 127 * 64 + 63);
  EXPECT_EQ(music.Cursors[4].orderPosition, 127);
  ProcessRows(music, 1);
  EXPECT_EQ(music.Cursors[4].orderPosition, 0);
  EXPECT_EQ(music.Cursors[4].row, 0);
}

TEST_F(PlayerTest, JumpsAndBreaksApplyAfterChannelFour) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> order;
    int jumpTo;  // -1: none
    bool breaks;
    std::uint8_t expected;
  };
  // Effect 2 jumps to an order position and effect 3 breaks off the pattern. Together the break
  // counts from the jump's target, so jump 3 with a break lands on 4. A target that holds 255 or
  // lies beyond the 128 entries becomes 0.
  const Case cases[] = {
      {"break goes to the next entry", {0, 0, 0}, -1, true, 1},
      {"break before the end mark goes to 0", {0}, -1, true, 0},
      {"jump", {0, 0, 0, 0, 0}, 3, false, 3},
      {"jump and break", {0, 0, 0, 0, 0, 0}, 3, true, 4},
      {"jump and break onto the end mark", {0, 0, 0, 0}, 3, true, 0},
      {"jump onto the end mark goes to 0", {0, 0}, 3, false, 0},
      {"jump past the list goes to 0", {0, 0}, 200, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New patterns remove the commands of the case before, and fresh cursors start each case at
    // row 0, because StartMusic is not called here.
    SetPatterns(1);
    music.Module.OrderList.fill(255);
    std::copy(c.order.begin(), c.order.end(), music.Module.OrderList.begin());
    for (auto& cursor : music.Cursors) cursor = ChannelCursor{};
    if (c.jumpTo >= 0) SetCell(10, 1, 0, 0, kKeep, 2, static_cast<std::uint8_t>(c.jumpTo));
    if (c.breaks) SetCell(10, 2, 0, 0, kKeep, 3, 0);
    ProcessRows(music, 10);
    for (std::uint8_t ch = 1; ch <= 3; ++ch) music.ProcessRow(ch);
    EXPECT_EQ(music.Cursors[1].row, 11);  // nothing happens before channel 4
    music.ProcessRow(4);
    for (std::uint8_t ch = 1; ch <= 4; ++ch) {
      EXPECT_EQ(music.Cursors[ch].orderPosition, c.expected);
      EXPECT_EQ(music.Cursors[ch].row, 0);
    }
    // The flags are cleared by channel 1 of the next row.
    music.ProcessRow(1);
    EXPECT_FALSE(music.JumpPending);
    EXPECT_FALSE(music.BreakPending);
  }
}

TEST_F(PlayerTest, VolumeRules) {
  struct Case {
    const char* what;
    std::uint8_t instrumentVolume;
    bool note;
    int cellVolume;
    std::uint8_t master;
    std::uint8_t volume;
    std::uint8_t effective;
  };
  // The effective volume is volume x master >> 6, cut to 8 bits: 100 x 200 = 20000, shifted to
  // 312, keeps 56. A cell volume of 0 is a real volume and not a missing one.
  const Case cases[] = {
      {"a note takes its instrument's volume", 40, true, kKeep, 64, 40, 40},
      {"the cell's volume wins over the instrument's", 40, true, 20, 64, 20, 20},
      {"without a note the volume stays", 40, false, kKeep, 64, 50, 50},
      {"volume 0", 40, false, 0, 64, 0, 0},
      {"volume 64 at master 32", 64, true, kKeep, 32, 64, 32},
      {"master 255", 64, true, kKeep, 255, 64, 255},
      {"the product keeps its low 8 bits", 100, true, kKeep, 200, 100, (100 * 200 >> 6) & 255},
      {"65 leaves the volume", 40, false, 65, 64, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetInstrument(1, std::vector<std::uint8_t>(100, 128), 8000, c.instrumentVolume);
    music.Module.MasterVolume = c.master;
    // 50 differs from the instrument and cell volumes in the table, so it shows whether the old
    // volume was kept.
    music.Channels[1].volume = 50;
    SetCell(music.Cursors[1].row, 1, c.note ? 13 : 0, 1, c.cellVolume);
    music.ProcessRow(1);
    EXPECT_EQ(music.Channels[1].volume, c.volume);
    EXPECT_EQ(music.EffectiveVolume[1], c.effective);
  }
}

TEST_F(PlayerTest, NotesSetTheRateFromThePitchTable) {
  struct Case {
    std::uint8_t note;
    std::uint16_t instrumentRate;
    std::uint16_t rate;
  };
  // The rate is the instrument's rate times the table entry over 100. At note 49, 8191 x 8 = 65528
  // still fits 16 bits, while 8192 x 8 = 65536 is one too many and becomes 65535.
  const Case cases[] = {
      {13, 8000, 8000},
      {25, 8000, 16000},
      {1, 8000, 4000},
      {14, 8000, 8400},
      // Products past 16 bits are held at the top.
      {49, 8191, 65528},
      {49, 8192, 65535},
      {49, 60000, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.note));
    SetInstrument(1, std::vector<std::uint8_t>(10, 128), c.instrumentRate);
    PlayNote(1, c.note, 1);
    EXPECT_EQ(music.Channels[1].rate, c.rate);
    EXPECT_EQ(music.Channels[1].instrument, 0);
  }
}

TEST_F(PlayerTest, Note13PlaysEveryByteAndNote25EveryOtherPair) {
  std::vector<std::uint8_t> data(1000);
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint8_t>(k * 4);
  SetInstrument(1, data);
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  for (std::size_t i = 0; i < 457; ++i) ASSERT_EQ(Mixing(i), Mixed(data[i], 64)) << i;
  // Samples are mixed in pairs, and the position counts 228 of them here: 2 bytes a pair at note
  // 13 make 456, and 4 bytes a pair at note 25 make 912.
  EXPECT_EQ(music.Channels[1].position, 456);

  ClearMixing();
  PlayNote(1, 25, 1);
  music.MixChannel(0, 1, 457);
  // Output samples 0 and 1 from bytes 0 and 1, 2 and 3 from bytes 4 and 5, and so on.
  for (std::size_t i = 0; i < 456; i += 2) {
    ASSERT_EQ(Mixing(i), Mixed(data[2 * i], 64)) << i;
    ASSERT_EQ(Mixing(i + 1), Mixed(data[2 * i + 1], 64)) << i;
  }
  EXPECT_EQ(music.Channels[1].position, 912);
}

TEST_F(PlayerTest, ASampleWithoutLoopEndsSilentlyAndSwitchesItsChannelOff) {
  SetInstrument(1, std::vector<std::uint8_t>(100, 255));
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(Mixing(i), Mixed(255, 64)) << i;
  for (std::size_t i = 100; i < 459; ++i) ASSERT_EQ(Mixing(i), 128) << i;
  // Reaching the end turns the channel off for good, so the next mixing call adds nothing until a
  // new note starts.
  EXPECT_EQ(music.Channels[1].instrument, 255);
  ClearMixing();
  music.MixChannel(0, 1, 457);
  EXPECT_EQ(Mixing(0), 128);
}

TEST_F(PlayerTest, ALoopRestartsExactlyAtItsStart) {
  std::vector<std::uint8_t> data(300);
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint8_t>(k);
  // The loop covers bytes 100 to 299, so position 300 reads byte 100 and position 456 reads byte
  // 456 - 200 = 256.
  SetInstrument(1, data, 8000, 64, 300, 100);
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  // Within the call, positions past the loop end read from the loop start on.
  EXPECT_EQ(Mixing(299), Mixed(data[299], 64));
  EXPECT_EQ(Mixing(300), Mixed(data[100], 64));
  EXPECT_EQ(Mixing(456), Mixed(data[256], 64));
  // The call ended at 456, past the loop end: the next starts at the loop start exactly.
  EXPECT_EQ(music.Channels[1].position, 100);
  EXPECT_EQ(music.Channels[1].instrument, 0);
  ClearMixing();
  music.MixChannel(0, 1, 457);
  EXPECT_EQ(Mixing(0), Mixed(data[100], 64));
  EXPECT_EQ(Mixing(199), Mixed(data[299], 64));
}

TEST_F(PlayerTest, ReadsPastTheSampleGiveSilenceAndStayInIt) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::uint16_t loopEnd, loopStart;
    std::uint8_t rate;  // note
  };
  const Case cases[] = {
      {"a pair at the last byte", {255}, 0xFFFF, 0, 13},
      {"a loop end past the sample", std::vector<std::uint8_t>(100, 255), 5000, 0, 49},
      {"a loop start past the sample", std::vector<std::uint8_t>(100, 255), 100, 4000, 49},
      {"an empty sample", {}, 0xFFFF, 0, 13},
      {"an empty sample that loops", {}, 0, 0, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetInstrument(1, c.data, 8000, 64, c.loopEnd, c.loopStart);
    music.StartMusic();
    PlayNote(1, c.rate, 1);
    // Note 49 covers about 3650 bytes a call, so the 50 calls pass every loop end in the table
    // many times. These cases only require that mixing keeps returning; the sound is checked
    // below.
    for (int call = 0; call < 50; ++call) music.MixChannel(0, 1, 457);
  }
  // The first case, looked at closely: byte 0, then silence where byte 1 would be.
  SetInstrument(1, {255});
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  EXPECT_EQ(Mixing(0), Mixed(255, 64));
  EXPECT_EQ(Mixing(1), 128);
}

TEST_F(PlayerTest, PitchSlides) {
  struct Case {
    std::uint8_t effect;
    std::uint8_t parameter;
    std::vector<std::uint16_t> counts;  // one mixing call each
    int rateChange;
  };
  // 457 samples need 229 pairs, numbered 0 to 228. Period 2 steps at the 114 even pairs from 2 on,
  // and period 1 at all 228 pairs after pair 0. Each step moves the rate by 1, down for effect 5
  // and up for effect 6.
  const Case cases[] = {
      // Parameter 16: period 2, a step at pairs 2, 4, 6, ... of every call.
      {6, 16, {2}, 0},
      {6, 16, {6}, 1},
      {6, 16, {10}, 2},
      {6, 16, {457}, 114},
      {6, 16, {457, 457}, 228},  // the counter starts again with every call
      // Parameter 18: period 0, one step per call at pair 0.
      {6, 18, {2}, 1},
      {6, 18, {457}, 1},
      {6, 18, {457, 457, 457}, 3},
      {5, 16, {457}, -114},
      {5, 17, {457}, -228},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << int(c.effect) << " parameter "
                                    << int(c.parameter) << " calls " << c.counts.size());
    // A looping sample keeps the channel on through all the calls.
    SetInstrument(1, std::vector<std::uint8_t>(60000, 128), 8000, 64, 60000, 0);
    music.StartMusic();
    PlayNote(1, 13, 1, c.effect, c.parameter);
    EXPECT_EQ(music.Channels[1].slidePeriod, static_cast<std::uint8_t>(18 - c.parameter));
    for (std::uint16_t count : c.counts) music.MixChannel(0, 1, count);
    EXPECT_EQ(music.Channels[1].rate - 8000, c.rateChange);
  }
  // A new note ends the slide.
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  EXPECT_EQ(music.Channels[1].rate, 8000);
}

TEST_F(PlayerTest, InstrumentZeroSilencesTheChannel) {
  SetInstrument(1, std::vector<std::uint8_t>(5000, 255));
  music.StartMusic();
  PlayNote(1, 13, 1);
  // The stored index is one less than the cell's number, so instrument 0 becomes 255, the mark of
  // a silent channel.
  PlayNote(1, 13, 0);
  EXPECT_EQ(music.Channels[1].instrument, 255);
  music.MixChannel(0, 1, 457);
  for (std::size_t i = 0; i < 459; ++i) ASSERT_EQ(Mixing(i), 128);
}

TEST_F(PlayerTest, NotesPastThePitchTableAreNoNotes) {
  SetInstrument(1, std::vector<std::uint8_t>(5000, 255));
  // Rate, volume and data all differ from instrument 1, so anything taken over from this one would
  // show. The unchanged position proves that the playing note was not restarted.
  SetInstrument(2, std::vector<std::uint8_t>(5000, 0), 4000, 10);
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.MixChannel(0, 1, 457);
  for (std::uint8_t note : {50, 100, 255}) {
    PlayNote(1, note, 2);
    EXPECT_EQ(music.Channels[1].instrument, 0);
    EXPECT_EQ(music.Channels[1].rate, 8000);
    EXPECT_EQ(music.Channels[1].volume, 64);
    EXPECT_EQ(music.Channels[1].position, 456);
  }
}

TEST_F(PlayerTest, OrderEntriesThatNameNoPatternPlayAsSilentRows) {
  SetInstrument(1, std::vector<std::uint8_t>(60000, 255), 8000, 64, 60000, 0);
  music.Module.OrderList.fill(255);
  music.Module.OrderList[0] = 0;
  music.Module.OrderList[1] = 9;  // only pattern 0 is held
  music.Module.OrderList[2] = 200;
  SetCell(0, 1, 13, 1);
  ProcessRows(music, 64);
  EXPECT_EQ(music.Channels[1].instrument, 0);
  EXPECT_EQ(music.EffectiveVolume[1], 64);
  ProcessRows(music, 1);
  // A row without a pattern reads as volume 0, so the channel is muted although its instrument
  // stays set.
  EXPECT_EQ(music.EffectiveVolume[1], 0);
  // 64 + 1 + 127 = 192 rows use up three order entries, and the fourth is the end mark.
  ProcessRows(music, 127);
  EXPECT_EQ(music.Cursors[1].orderPosition, 0);
}

TEST_F(PlayerTest, FourChannelsAtFullVolumeFillTheBlockWithoutHolesOrWrapping) {
  SetInstrument(1, std::vector<std::uint8_t>(60000, 255), 8000, 64, 60000, 0);
  for (std::uint8_t c = 1; c <= 4; ++c) SetCell(0, c, 13, 1);
  // Tempo 40 puts a row boundary into almost every block, tempo 0 four or five.
  for (std::uint8_t tempo : {96, 40, 0, 17}) {
    SCOPED_TRACE(static_cast<int>(tempo));
    music.Module.Tempo = tempo;
    music.StartMusic();
    for (int call = 0; call < 4 * 200; ++call) {
      // The counter must be read before the call, which changes it.
      const bool outputs = music.StepCounter == 5;
      music.MusicStep();
      if (!outputs || call < 8) continue;
      for (std::size_t i = 0; i < kBlockSampleCount; ++i) {
        // Every sample of the block holds all four channels, 128 + 4 x 31; so does the one
        // after it when the last pair reached it. Past that the block stays silent.
        const std::uint8_t s = Played(i);
        // A channel missing from a sample would show as 252 - 31 = 221. Four channels at full
        // volume stay just below 256, so a wrapped byte would show as well.
        const bool ok = i < 457 ? s == 252 : i == 457 ? (s == 252 || s == 128) : s == 128;
        ASSERT_TRUE(ok) << "sample " << i << " is " << int(s);
      }
    }
  }
}

TEST_F(PlayerTest, StopMusicReleasesTheBlocks) {
  music.StartMusic();
  music.MusicStep();
  music.StopMusic();
  EXPECT_EQ(music.MixingBlock, nullptr);
  EXPECT_EQ(music.PlayingBlock, nullptr);
  music.MusicStep();  // harmless without blocks
  music.StartMusic();
  EXPECT_NE(music.MixingBlock, nullptr);
}

TEST_F(PlayerTest, FreeMusicLeavesNothingToPlay) {
  SetInstrument(1, std::vector<std::uint8_t>(5000, 255));
  music.StartMusic();
  PlayNote(1, 13, 1);
  music.FreeMusic();
  EXPECT_TRUE(music.Module.Patterns.empty());
  EXPECT_TRUE(music.Module.Instruments[0].data.empty());
  EXPECT_EQ(music.Channels[1].instrument, 255);
  // Two full rounds must run through although patterns and sample data are gone.
  for (int call = 0; call < 8; ++call) music.MusicStep();
}

}  // namespace
}  // namespace gubbos::sound

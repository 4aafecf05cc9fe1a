// The forge's samples and title tune, as the game reads and plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>
#include <vector>

#include "audio/tuning.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/sound_test_machine.h"

namespace gubbos::sound {
namespace {

using soundtest::SoundTestMachine;

double Rms(std::span<const std::uint8_t> s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (std::uint8_t b : s) sum += (b - 128.0) * (b - 128.0);
  return std::sqrt(sum / static_cast<double>(s.size()));
}

int LargestStep(std::span<const std::uint8_t> s) {
  int largest = 0;
  for (std::size_t k = 1; k < s.size(); ++k) largest = std::max(largest, std::abs(s[k] - s[k - 1]));
  return largest;
}

class ForgedAudioTest : public ::testing::Test {
 protected:
  ForgedAudioTest() : voice(machine), effects(machine, voice), music(machine, voice) {
    machine.diskDir = GUBBOS_DATA_DIR;
  }
  SoundTestMachine machine;
  Voice voice;
  Effects effects;
  Music music;
};

TEST_F(ForgedAudioTest, EverySampleIsShortAudibleAndEndsInSilence) {
  effects.EmptySlots();
  for (std::uint8_t n = 1; n <= 11; ++n) {
    SCOPED_TRACE(SampleFiles[n - 1]);
    effects.LoadSample(n, SampleFiles[n - 1]);
    const SampleSlot& slot = effects.SampleSlots[n];
    // Under 1.5 seconds, so the two voices are not taken for long.
    EXPECT_GE(slot.length, 1000);
    EXPECT_LT(slot.length, 12000);
    const std::span<const std::uint8_t> s(slot.bytes);
    EXPECT_GT(Rms(s), 6.0);
    const auto [low, high] = std::minmax_element(s.begin(), s.end());
    EXPECT_GT(*high - *low, 150) << "should use most of the 8-bit range";
    // Starting and ending at silence, they neither click in nor out.
    EXPECT_NEAR(s.front(), 128, 12);
    EXPECT_NEAR(s.back(), 128, 3);
  }
}

// Each tick mixes 500 bytes but the next tick cuts them after about 439; what is heard is the
// start of every chunk. The samples are laid out so that those pieces join without a step.
TEST_F(ForgedAudioTest, WhatTheTicksLetBeHeardOfEachSampleJoinsUp) {
  effects.EmptySlots();
  const double heardPerTick = 8000.0 / platform::kTickRateHz;
  for (std::uint8_t n = 1; n <= 11; ++n) {
    SCOPED_TRACE(SampleFiles[n - 1]);
    effects.LoadSample(n, SampleFiles[n - 1]);
    const SampleSlot& slot = effects.SampleSlots[n];
    std::vector<std::uint8_t> heard;
    std::vector<std::size_t> joins;
    for (std::size_t k = 0; k * 500 < slot.length; ++k) {
      const auto from = static_cast<std::size_t>(std::lround(k * heardPerTick));
      const auto to = static_cast<std::size_t>(std::lround((k + 1) * heardPerTick));
      const std::size_t take = std::min(to - from, slot.length - k * 500);
      if (k > 0) joins.push_back(heard.size());
      heard.insert(heard.end(), slot.bytes.begin() + static_cast<long>(k * 500),
                   slot.bytes.begin() + static_cast<long>(k * 500 + take));
    }
    int within = 0;
    int across = 0;
    for (std::size_t k = 1; k < heard.size(); ++k) {
      const int step = std::abs(heard[k] - heard[k - 1]);
      const bool atJoin = std::find(joins.begin(), joins.end(), k) != joins.end();
      (atJoin ? across : within) = std::max(atJoin ? across : within, step);
    }
    EXPECT_LE(across, within);
  }
}

// The part of a sample that one timer tick plays.
constexpr std::size_t kHeardPerTick = 439;

double WindowRms(const SampleSlot& slot, std::size_t from, std::size_t count) {
  return Rms(std::span<const std::uint8_t>(slot.bytes).subspan(from, count));
}

// A held machine gun restarts its sample every frame, and the finale restarts the long burst
// every frame: each tick then plays the first 439 bytes again. Those must be whole rounds
// that start loud and die away before the next tick.
TEST_F(ForgedAudioTest, RestartedEveryFrameTheGunsStillFireWholeRounds) {
  effects.EmptySlots();
  struct Case {
    std::uint8_t slot;
    std::vector<std::size_t> roundsAt;  // where each round heard in one tick starts
  };
  for (const Case& c : {Case{3, {0}}, Case{11, {0, 220}}}) {
    SCOPED_TRACE(SampleFiles[c.slot - 1]);
    effects.LoadSample(c.slot, SampleFiles[c.slot - 1]);
    const SampleSlot& slot = effects.SampleSlots[c.slot];
    ASSERT_GE(slot.length, kHeardPerTick);
    const double tail = WindowRms(slot, kHeardPerTick - 60, 60);
    for (std::size_t at : c.roundsAt) {
      const double bang = WindowRms(slot, at, 60);
      EXPECT_GT(bang, 30.0);
      EXPECT_LT(tail, bang / 3) << "the round has not died away when the next tick comes";
    }
  }
}

// Under a held machine gun a gubbo's cry keeps its voice for one tick only.
TEST_F(ForgedAudioTest, ACryIsLoudFromItsFirstTick) {
  effects.EmptySlots();
  effects.LoadSample(4, SampleFiles[3]);
  const SampleSlot& slot = effects.SampleSlots[4];
  double loudest = 0;
  for (std::size_t at = 0; at + 200 <= slot.length; at += 100)
    loudest = std::max(loudest, WindowRms(slot, at, 200));
  EXPECT_GT(WindowRms(slot, 0, kHeardPerTick), 0.6 * loudest);
  EXPECT_GT(WindowRms(slot, 20, 200), 0.6 * loudest);
}

// The finale's gubbos open fire 15 frames after the whistle starts and take its voice.
TEST_F(ForgedAudioTest, TheWhistleIsOverBeforeTheFinaleOpensFire) {
  effects.EmptySlots();
  effects.LoadSample(10, SampleFiles[9]);
  const SampleSlot& slot = effects.SampleSlots[10];
  // Four ticks' worth is heard within 0.22 s; anything after that would be cut.
  EXPECT_LE(slot.length, 4u * 500u);
  EXPECT_GT(WindowRms(slot, 0, kHeardPerTick), 20.0);
}

TEST_F(ForgedAudioTest, EveryNoteOfTheTitleTuneIsHeardWithinFiveCentsOfItsPitch) {
  const std::vector<forge::HeardNote> notes =
      forge::ListenToTune(GUBBOS_DATA_DIR, "have_fun.fmf", 45);
  ASSERT_GT(notes.size(), 200u);
  std::set<int> instruments;
  for (const forge::HeardNote& n : notes) {
    instruments.insert(n.instrument);
    EXPECT_LE(std::abs(n.cents), 5.0)
        << "instrument " << n.instrument << " note " << n.note << " at order " << n.order << " row "
        << n.row << ": " << n.hz << " Hz";
  }
  EXPECT_GE(instruments.size(), 3u) << "bass, lead and more";
}

TEST_F(ForgedAudioTest, TheTitleTuneUsesSlidesAndPatternBreaks) {
  music.InitMusic();
  ASSERT_TRUE(music.LoadMusic("have_fun.fmf"));
  std::set<int> effectsUsed;
  for (const Pattern& p : music.Module.Patterns)
    for (std::size_t cell = 0; cell < p.size(); cell += 4) effectsUsed.insert(p[cell + 2] & 15);
  for (int effect : {3, 5, 6}) EXPECT_TRUE(effectsUsed.count(effect)) << "effect " << effect;
  EXPECT_GE(music.Module.PatternCount, 5);
}

TEST_F(ForgedAudioTest, TheTitleTuneStaysWithinTheVolumesThatCannotWrap) {
  music.InitMusic();
  ASSERT_TRUE(music.LoadMusic("have_fun.fmf"));
  const MusicModule& m = music.Module;
  EXPECT_EQ(m.MusicTitle, "Have fun");
  EXPECT_LE(m.MasterVolume, 64);
  EXPECT_GE(m.PatternCount, 3);
  ASSERT_EQ(m.Patterns.size(), m.PatternCount);
  for (std::size_t k = 0; k < m.OrderList.size() && m.OrderList[k] != 255; ++k) {
    EXPECT_LT(m.OrderList[k], m.PatternCount);
  }
  for (const Instrument& in : m.Instruments) {
    if (in.length == 0) continue;
    SCOPED_TRACE(in.name);
    EXPECT_LE(in.volume, 64);
    if (in.loopEnd == 0xFFFF) continue;
    // Sustained sounds loop within their bytes and without a seam: the step from the loop's
    // last byte back to its first is no larger than the steps inside it.
    ASSERT_LT(in.loopStart, in.loopEnd);
    ASSERT_LE(in.loopEnd, in.length);
    const std::span<const std::uint8_t> loop(in.data.data() + in.loopStart,
                                             in.loopEnd - in.loopStart);
    EXPECT_LE(std::abs(loop.front() - loop.back()), LargestStep(loop));
    // Long enough that a call at four times the rate never runs through it twice.
    EXPECT_GE(loop.size(), 4u * 457u);
  }
  for (const Pattern& p : m.Patterns) {
    for (std::size_t cell = 0; cell < p.size(); cell += 4) {
      EXPECT_LT(p[cell], 50) << "a note the pitch table has";
    }
  }
}

TEST_F(ForgedAudioTest, TheTitleTunePlaysLoopsAndNeverWraps) {
  music.InitMusic();
  ASSERT_TRUE(music.LoadMusic("have_fun.fmf"));
  music.StartMusic();
  std::vector<std::uint8_t> heard;
  std::size_t seam = 0;  // where order position 0 comes round again
  std::uint8_t lastOrder = 0;
  // 40 seconds: the whole song and the start of its second time round.
  for (int call = 0; call < 40 * 70; ++call) {
    const bool outputs = music.StepCounter == 5;
    music.MusicStep();
    for (std::size_t c = 1; c <= 4; ++c) ASSERT_LE(music.EffectiveVolume[c], 64);
    if (outputs) {
      const auto* b = music.PlayingBlock->data() + kBlockSamplesOffset;
      heard.insert(heard.end(), b, b + BlockSamples);
    }
    const std::uint8_t order = music.Cursors[1].orderPosition;
    if (order == 0 && lastOrder != 0 && seam == 0) seam = heard.size();
    lastOrder = order;
  }
  ASSERT_GT(seam, 0u) << "the song never came round";
  EXPECT_GT(seam, 8000u * 15) << "a title tune of at least 15 seconds";
  const auto [low, high] = std::minmax_element(heard.begin() + 457, heard.end());
  EXPECT_GE(*low, 4);
  EXPECT_LE(*high, 252);
  // Music all the way through, in every second, the seam included.
  for (std::size_t start = 457; start + 8000 <= heard.size(); start += 4000) {
    EXPECT_GT(Rms(std::span(heard).subspan(start, 8000)), 8.0) << "at " << start / 8000.0 << " s";
  }
  const std::span<const std::uint8_t> all(heard);
  const int songStep = LargestStep(all.subspan(457, seam - 457));
  EXPECT_LE(LargestStep(all.subspan(seam - 4000, 8000)), songStep);
}

}  // namespace
}  // namespace gubbos::sound

// The effects and the music as they reach the voice device, and what a listener then hears
// on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/timer.h"
#include "platform/headless/headless_machine.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/scramble_keys.h"
#include "sound/sound_test_machine.h"

namespace gubbos::sound {
namespace {

using soundtest::SoundTestMachine;

std::vector<std::uint8_t> Scramble(std::vector<std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= SampleKey[i % 6 + 1];
  return bytes;
}

bool AllAre(std::span<const std::uint8_t> s, std::uint8_t value) {
  return std::all_of(s.begin(), s.end(), [value](auto b) { return b == value; });
}

TEST(EffectsOutput, EachTickStopsThenPlaysTheChunkMixedAtTheTickBefore) {
  SoundTestMachine machine;
  Voice voice(machine);
  voice.InitVoiceOutput();
  ASSERT_EQ(voice.VoiceInitResult, 0);
  Effects effects(machine, voice);
  effects.EmptySlots();
  effects.ResetVoices();
  machine.files["a.smp"] = Scramble(std::vector<std::uint8_t>(700, 255));
  effects.LoadSample(1, "a.smp");
  effects.EffectsMixBuffer.fill(0);
  effects.PlaySample(1);
  for (int tick = 1; tick <= 3; ++tick) {
    const int stopsBefore = machine.stops;
    effects.EffectsTick();
    EXPECT_EQ(machine.stops, stopsBefore + 1);
    ASSERT_EQ(machine.played.size(), static_cast<std::size_t>(tick));
    ASSERT_EQ(machine.played.back().size(), 1000u);
  }
  const auto& p = machine.played;
  EXPECT_TRUE(AllAre(p[0], 0));  // what the play loop left in the buffer
  EXPECT_TRUE(AllAre(std::span(p[1]).first(500), 191));
  EXPECT_TRUE(AllAre(std::span(p[1]).subspan(500), 128));
  EXPECT_TRUE(AllAre(std::span(p[2]).first(200), 191));
  EXPECT_TRUE(AllAre(std::span(p[2]).subspan(200), 128));
}

TEST(MusicOutput, BlocksGoOutEveryFourthCallAndStopAlwaysStops) {
  SoundTestMachine machine;
  Voice voice(machine);
  voice.InitVoiceOutput();
  Music music(machine, voice);
  music.InitMusic();
  music.Module.Patterns.assign(1, Pattern{});
  music.Module.OrderList[0] = 0;
  music.Module.Patterns[0] = Pattern{};
  // Channel 1, row 0: note 13 of instrument 1 (byte 1 = 1 << 3), volume kept (byte 2 = F0h).
  music.Module.Patterns[0][0] = 13;
  music.Module.Patterns[0][1] = 1 << 3 | 7;
  music.Module.Patterns[0][2] = 0xF0;
  Instrument& in = music.Module.Instruments[0];
  in.data.assign(5000, 255);
  in.length = 5000;
  in.rate = 8000;
  in.volume = 64;
  music.Module.Tempo = 96;
  music.StartMusic();
  for (int call = 1; call <= 9; ++call) music.MusicStep();
  ASSERT_EQ(machine.played.size(), 3u);
  EXPECT_TRUE(AllAre(machine.played[0], 128));
  EXPECT_TRUE(AllAre(std::span(machine.played[1]).first(457), 128 + 63 - 32));
  EXPECT_EQ(machine.stops, 3);
  music.StopMusic();
  EXPECT_EQ(machine.stops, 4);
  // At program end: the driver off and closed, then the music's memory gone.
  music.CloseSound();
  EXPECT_EQ(machine.closes, 1);
  EXPECT_TRUE(music.Module.Patterns.empty());
  EXPECT_TRUE(music.Module.Instruments[0].data.empty());
}

double Rms(std::span<const std::uint8_t> s) {
  double sum = 0;
  for (std::uint8_t b : s) sum += (b - 128.0) * (b - 128.0);
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// Thirty seconds of the title tune as a listener hears it: a block per four retraces.
TEST(TitleMusicHeard, ThirtySecondsOfMusicWithoutGapsOrClicks) {
  platform::HeadlessOptions options;
  options.dataDir = GUBBOS_DATA_DIR;
  platform::HeadlessMachine machine(options);
  Voice voice(machine);
  voice.InitVoiceOutput();
  ASSERT_EQ(voice.VoiceInitResult, 0);
  Music music(machine, voice);
  music.InitMusic();
  ASSERT_TRUE(music.LoadMusic("have_fun.fmf"));
  music.StartMusic();
  for (int frame = 0; frame < 30 * 70; ++frame) {
    machine.waitRetrace();
    music.MusicStep();
  }
  music.StopMusic();
  const std::vector<std::uint8_t> heard = machine.renderAudio();
  ASSERT_GE(heard.size(), 30u * 8000u - 100u);
  // From the first block with notes on.
  const std::size_t start = 2 * 457 + 200;
  const std::span<const std::uint8_t> music30(heard.data() + start, 29 * 8000);
  const auto [low, high] = std::minmax_element(music30.begin(), music30.end());
  EXPECT_GE(*low, 4);
  EXPECT_LE(*high, 252);
  for (std::size_t s = 0; s + 4000 <= music30.size(); s += 4000) {
    EXPECT_GT(Rms(music30.subspan(s, 4000)), 8.0) << "quiet at " << (start + s) / 8000.0 << " s";
  }
  // No sample stands out from both its neighbours as a wrapped sum or a stale byte would:
  // a jump of more than 128 away and back.
  for (std::size_t k = 1; k + 1 < music30.size(); ++k) {
    const int here = music30[k];
    const int before = music30[k - 1];
    const int after = music30[k + 1];
    ASSERT_FALSE(std::abs(here - before) > 128 && std::abs(here - after) > 128)
        << "click at " << (start + k) / 8000.0 << " s";
  }
}

TEST(EffectsHeard, TheTickSendsFiveHundredMixedBytesThatPlayUntilTheNextTick) {
  platform::HeadlessOptions options;
  options.dataDir = GUBBOS_DATA_DIR;
  platform::HeadlessMachine machine(options);
  Voice voice(machine);
  voice.InitVoiceOutput();
  Effects effects(machine, voice);
  input::Timer timer(machine);
  effects.EmptySlots();
  effects.ResetVoices();
  effects.LoadSample(5, "explosio.smp");
  effects.EffectsMixBuffer.fill(128);
  timer.SetTickProc(&effects, 1);
  timer.InstallTickHook();
  effects.PlaySample(5);
  while (!effects.VoicesIdle()) machine.delayMs(10);
  machine.delayMs(200);
  timer.RemoveTickHook();

  const SampleSlot& slot = effects.SampleSlots[5];
  const std::vector<std::uint8_t> heard = machine.renderAudio();
  // Find where the explosion starts, then compare what was heard of each chunk.
  const auto& blocks = machine.playedBlocks();
  const auto first = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) {
    return !AllAre(std::span(b.samples).first(500), 128);
  });
  ASSERT_NE(first, blocks.end());
  std::size_t chunk = 0;
  std::size_t compared = 0;
  for (auto b = first; b != blocks.end() && chunk * 500 < slot.length; ++b, ++chunk) {
    const std::size_t heardSamples = b->cutAtSample.value_or(b->samples.size());
    for (std::size_t k = 0; k < std::min<std::size_t>(heardSamples, 500); ++k) {
      const std::size_t at = chunk * 500 + k;
      if (at >= slot.length) break;
      ASSERT_EQ(b->samples[k], 64 + (slot.bytes[at] >> 1)) << "chunk " << chunk << " byte " << k;
      ++compared;
    }
  }
  EXPECT_EQ(chunk, (slot.length + 499u) / 500u);
  // A tick every 54.9 ms cuts each 62.5 ms chunk after about 439 samples.
  EXPECT_GT(compared, chunk * 430);
  EXPECT_GT(Rms(heard), 1.0);
}

}  // namespace
}  // namespace gubbos::sound

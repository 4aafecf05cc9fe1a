/*
 * Tests the sound effects from the scrambled sample file to the block handed to the sound card, on
 * a test machine holding its files in memory. Loading fills a numbered slot, PlaySample points one
 * of two voices at it, and each EffectsTick mixes up to 500 bytes per voice. A tick first copies
 * the previous mix into the block, so a sound reaches the block one tick after it is mixed. The
 * fixture empties the slots and resets the voices, and most tests then call EffectsTick by hand
 * and inspect the buffers.
 */
#include "sound/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "sound/scramble_keys.h"
#include "sound/sound_test_machine.h"

namespace gubbos::sound {
namespace {

using soundtest::FileFault;
using soundtest::SoundTestMachine;

// XOR undoes itself, so the same operation scrambles here and descrambles in LoadSample. The key
// is used from index 1 to 6: byte 0 takes key 1, byte 5 key 6, and byte 6 key 1 again.
std::vector<std::uint8_t> Scramble(std::vector<std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= SampleKey[i % 6 + 1];
  return bytes;
}

class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() : voice(machine), effects(machine, voice) {
    effects.EmptySlots();
    effects.ResetVoices();
  }

  // Loads plain bytes into a slot through a scrambled file, as start-up does.
  void Load(std::uint8_t slot, std::vector<std::uint8_t> plain) {
    const std::string name = "s" + std::to_string(slot) + ".smp";
    machine.files[name] = Scramble(std::move(plain));
    effects.LoadSample(slot, name);
  }

  // A view past the block's header into the live block, so its contents change with each tick.
  std::span<const std::uint8_t> BlockSamples() const {
    return std::span(effects.EffectsBlock).subspan(kBlockSamplesOffset, kBlockSampleCount);
  }

  // The order of these members matters: the voice is built on the machine, and the effects on
  // both.
  SoundTestMachine machine;
  Voice voice;
  Effects effects;
};

TEST_F(EffectsTest, DescramblesWithTheKeyRunningFromByteOne) {
  // A file of zeros descrambles to the key itself, repeated.
  machine.files["zero.smp"] = std::vector<std::uint8_t>(13, 0);
  effects.LoadSample(1, "zero.smp");
  const SampleSlot& slot = effects.SampleSlots[1];
  ASSERT_TRUE(slot.loaded);
  ASSERT_EQ(slot.length, 13);
  EXPECT_EQ(slot.bytes[0], SampleKey[1]);
  EXPECT_EQ(slot.bytes[5], SampleKey[6]);
  EXPECT_EQ(slot.bytes[6], SampleKey[1]);
  EXPECT_EQ(slot.bytes[7], SampleKey[2]);
  EXPECT_EQ(slot.bytes[12], SampleKey[1]);
}

TEST_F(EffectsTest, MixerSums) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> voices;  // constant sample value of each voice started
    std::uint8_t expected;
  };
  // Each voice adds half its sample minus 64 to a middle of 128. A byte of 255 gives 128 + 127 -
  // 64 = 191, and two of them give 254; two zeros give 0. Both extremes fit in a byte without
  // clipping.
  const Case cases[] = {
      {"no voice", {}, 128},
      {"one voice at 255", {255}, 191},
      {"one voice at 0", {0}, 64},
      {"one voice at 128", {128}, 128},
      {"two voices at 255", {255, 255}, 254},
      {"two voices at 0", {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    effects.ResetVoices();
    for (std::size_t v = 0; v < c.voices.size(); ++v) {
      const auto slot = static_cast<std::uint8_t>(v + 1);
      // With 600 bytes the sample outlasts a tick, so the whole 500-byte chunk has the constant
      // value.
      Load(slot, std::vector<std::uint8_t>(600, c.voices[v]));
      effects.PlaySample(slot);
    }
    effects.EffectsTick();
    const auto& buf = effects.EffectsMixBuffer;
    EXPECT_TRUE(
        std::all_of(buf.begin(), buf.begin() + 500, [&](auto b) { return b == c.expected; }));
    // The mix buffer is longer than a chunk, and the rest of it must be silence.
    EXPECT_TRUE(std::all_of(buf.begin() + 500, buf.end(), [](auto b) { return b == 128; }));
  }
}

TEST_F(EffectsTest, ChunksPerTickAndWhenTheVoiceGoesIdle) {
  // A voice goes idle at the tick that finds fewer than 500 bytes left. A sample of exactly 500
  // bytes is therefore still busy after tick 1 and needs a second, silent tick, while one of 499
  // ends at once.
  struct Case {
    std::uint16_t length;
    std::vector<std::uint16_t> mixedPerTick;  // bytes mixed at ticks 1, 2, ...
    int busyTicks;                            // ticks after which the voice is still busy
  };
  const Case cases[] = {
      {1000, {500, 500, 0}, 2},
      {1200, {500, 500, 200}, 2},
      {499, {499}, 0},
      {500, {500, 0}, 1},
      {0, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    effects.ResetVoices();
    std::vector<std::uint8_t> plain(c.length);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
    Load(1, plain);
    effects.PlaySample(1);
    EXPECT_FALSE(effects.VoicesIdle());
    std::size_t offset = 0;
    for (std::size_t tick = 0; tick < c.mixedPerTick.size(); ++tick) {
      effects.EffectsTick();
      const std::uint16_t n = c.mixedPerTick[tick];
      for (std::size_t k = 0; k < 500; ++k) {
        // Past the end of the chunk silence is expected, and plain is not read. As an example,
        // byte 1 is 7, halved to 3, giving 128 + 3 - 64 = 67.
        const std::uint8_t want =
            k < n ? static_cast<std::uint8_t>(128 + (plain[offset + k] >> 1) - 64) : 128;
        ASSERT_EQ(effects.EffectsMixBuffer[k], want) << "tick " << tick + 1 << " byte " << k;
      }
      offset += n;
      // tick counts from 0, hence the + 1. For length 1000 the voice is busy after ticks 1 and 2
      // and idle after 3.
      EXPECT_EQ(effects.VoicesIdle(), static_cast<int>(tick) + 1 > c.busyTicks)
          << "after tick " << tick + 1;
    }
  }
}

TEST_F(EffectsTest, TheBlockPlayedAtATickHoldsTheChunkMixedAtTheTickBefore) {
  Load(1, std::vector<std::uint8_t>(1000, 255));
  // Zero differs from the silence value 128, so the first block shows that the old buffer was
  // copied before the new chunk was mixed.
  effects.EffectsMixBuffer.fill(0);  // as the play loop leaves it before the hook goes in
  effects.PlaySample(1);
  effects.EffectsTick();
  EXPECT_TRUE(
      std::all_of(BlockSamples().begin(), BlockSamples().end(), [](auto b) { return b == 0; }));
  effects.EffectsTick();
  EXPECT_TRUE(std::all_of(BlockSamples().begin(), BlockSamples().begin() + 500,
                          [](auto b) { return b == 191; }));
  EXPECT_TRUE(std::all_of(BlockSamples().begin() + 500, BlockSamples().end(),
                          [](auto b) { return b == 128; }));
}

TEST_F(EffectsTest, VoicesAreTakenInStrictAlternation) {
  Load(1, std::vector<std::uint8_t>(2000, 200));
  Load(2, std::vector<std::uint8_t>(2000, 100));
  Load(3, std::vector<std::uint8_t>(2000, 50));
  effects.PlaySample(1);
  EXPECT_EQ(effects.NextVoice, 2);
  effects.PlaySample(2);
  EXPECT_EQ(effects.NextVoice, 1);
  // The third takes voice 1 although voice 2 is no less busy: the first sound is gone.
  effects.PlaySample(3);
  EXPECT_EQ(effects.NextVoice, 2);
  EXPECT_EQ(effects.EffectVoices[1].data, effects.SampleSlots[3].bytes.data());
  EXPECT_EQ(effects.EffectVoices[2].data, effects.SampleSlots[2].bytes.data());
  effects.EffectsTick();
  // The two offsets of 64 cancel the middle of 128, leaving 25 + 50 = 75. Had the first sound
  // survived, its 100 would show in the sum.
  EXPECT_EQ(effects.EffectsMixBuffer[0], 50 / 2 + 100 / 2);
}

TEST_F(EffectsTest, AnEmptySlotSilencesItsVoiceAndStillSwitches) {
  Load(1, std::vector<std::uint8_t>(2000, 255));
  effects.PlaySample(1);
  // Slot 1 now plays on both voices and voice 1 is next, so the empty slot 12 falls on voice 1.
  effects.PlaySample(1);
  effects.PlaySample(12);
  EXPECT_EQ(effects.EffectVoices[1].data, nullptr);
  EXPECT_EQ(effects.NextVoice, 2);
  effects.EffectsTick();
  EXPECT_EQ(effects.EffectsMixBuffer[0], 191);  // only voice 2 left
  // Numbers outside 1..20 behave like an empty slot.
  effects.PlaySample(0);
  effects.PlaySample(21);
  EXPECT_TRUE(effects.VoicesIdle());
  EXPECT_EQ(effects.NextVoice, 2);
}

TEST_F(EffectsTest, PlaySampleWritesTheVoiceUnderTheTickLock) {
  Load(1, std::vector<std::uint8_t>(10, 1));
  // Counts are compared with the value before the call, because loading may already have taken the
  // lock.
  const int before = machine.locksTaken;
  effects.PlaySample(1);
  EXPECT_GT(machine.locksTaken, before);
  effects.VoicesIdle();
  EXPECT_GT(machine.locksTaken, before + 1);
  // Each lock taken must have been released again.
  EXPECT_EQ(machine.lockDepth, 0);
}

TEST_F(EffectsTest, ResetVoicesStartsFromTheTemplate) {
  Load(1, std::vector<std::uint8_t>(2000, 255));
  effects.PlaySample(1);
  // Spoils the block, so that it can match the template only if ResetVoices rewrites it.
  effects.EffectsBlock.fill(7);
  effects.ResetVoices();
  EXPECT_EQ(effects.EffectsBlock, TemplateBlock());
  EXPECT_TRUE(effects.VoicesIdle());
  EXPECT_EQ(effects.NextVoice, 1);
}

TEST_F(EffectsTest, WithoutASoundCardTheTickStillMixesAndCopies) {
  // The fixture never initialises the voice, so the result still says there is no card.
  ASSERT_NE(voice.VoiceInitResult, 0);
  Load(1, std::vector<std::uint8_t>(2000, 0));
  effects.PlaySample(1);
  effects.EffectsTick();
  // The second tick is needed because the first only mixes the chunk; this one copies it into the
  // block. A sample byte of 0 becomes 128 + 0 - 64 = 64.
  effects.EffectsTick();
  EXPECT_EQ(BlockSamples()[0], 64);
  EXPECT_TRUE(machine.played.empty());
  EXPECT_EQ(machine.stops, 0);
}

TEST_F(EffectsTest, ASampleOfSixtyFourKilobytesOrMoreKeepsItsFirst65535Bytes) {
  // The 16-bit length of 65536 would be 0 and of 70000 would be 4464; the slot holds as much
  // as a 16-bit length can say instead.
  for (std::size_t size : {65535u, 65536u, 70000u}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> plain(size);
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i % 251);
    Load(1, plain);
    const SampleSlot& slot = effects.SampleSlots[1];
    ASSERT_EQ(slot.length, 65535);
    ASSERT_EQ(slot.bytes.size(), 65535u);
    EXPECT_TRUE(std::equal(slot.bytes.begin(), slot.bytes.end(), plain.begin()));
    // It plays through: 131 full chunks, then the last 35 bytes.
    effects.ResetVoices();
    effects.PlaySample(1);
    for (int tick = 0; tick < 131; ++tick) effects.EffectsTick();
    // 131 ticks use 65500 bytes in full chunks, so the voice cannot have gone idle yet.
    EXPECT_FALSE(effects.VoicesIdle());
    effects.EffectsTick();
    EXPECT_TRUE(effects.VoicesIdle());
    // Index 34 is the last of the 35 remaining bytes. plain[65534] is 65534 % 251 = 23, halved to
    // 11, so 75 is expected; the next byte is silence.
    EXPECT_EQ(effects.EffectsMixBuffer[34], 128 + (plain[65534] >> 1) - 64);
    EXPECT_EQ(effects.EffectsMixBuffer[35], 128);
  }
}

TEST_F(EffectsTest, ReloadingASlotNeverLeavesAVoiceOnTheOldBytes) {
  Load(1, std::vector<std::uint8_t>(2000, 255));
  effects.PlaySample(1);
  Load(1, std::vector<std::uint8_t>(10, 0));
  effects.EffectsTick();
  // Silence shows that the reload detached the voice: the old bytes would give 191 and the new
  // ones 64.
  EXPECT_EQ(effects.EffectsMixBuffer[0], 128);
  effects.PlaySample(1);
  // Releasing the slots must also stop the voice just started, since the bytes it points at go
  // away.
  effects.ReleaseSlots();
  EXPECT_TRUE(effects.VoicesIdle());
  EXPECT_FALSE(effects.SampleSlots[1].loaded);
}

// One way for a sample file to fail, with the exit code and first console line it must lead to.
// The fault is used only when the file is present.
struct ErrorCase {
  const char* what;
  bool present;
  FileFault fault;
  int exitCode;
  const char* line;
};

class SampleFileErrors : public EffectsTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SampleFileErrors, EndTheProgramInTextModeNamingTheFile) {
  const ErrorCase& c = GetParam();
  if (c.present) {
    machine.files["knirk.smp"] = std::vector<std::uint8_t>(300, 1);
    machine.faults["knirk.smp"] = c.fault;
  }
  // Starts in graphics mode, so that finding text mode afterwards proves the error path switched
  // back before the message.
  machine.setVideoMode(platform::kModeGraphics);
  try {
    effects.LoadSample(1, "knirk.smp");
    // Reached only if the load comes back; a failing load must leave through ProgramExit.
    FAIL() << "LoadSample returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, c.exitCode);
  }
  EXPECT_EQ(machine.videoMode(), platform::kModeText);
  EXPECT_EQ(machine.console(),
            std::string(c.line) + "\nFile knirk.smp, looked for in " + machine.fileFolder() + "\n");
  EXPECT_FALSE(effects.SampleSlots[1].loaded);
}

// The short file claims 40 bytes more than its 300, so reading runs out of data. The read error
// strikes at byte 100, well inside the file.
INSTANTIATE_TEST_SUITE_P(
    Effects, SampleFileErrors,
    ::testing::Values(
        ErrorCase{"missing", false, {}, 2, "Runtime error 2: file not found: knirk.smp"},
        ErrorCase{"short",
                  true,
                  {.claimsExtra = 40, .errorAt = {}},
                  100,
                  "Runtime error 100: file ends early: knirk.smp"},
        ErrorCase{"io error",
                  true,
                  {.claimsExtra = 0, .errorAt = 100},
                  101,
                  "Runtime error 101: read error: knirk.smp"}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may not contain spaces, so "io error" becomes "io_error".
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(EffectsTest, AnEmptyFileGivesAnEmptySampleThatIdlesAtTheNextTick) {
  Load(4, {});
  ASSERT_TRUE(effects.SampleSlots[4].loaded);
  EXPECT_EQ(effects.SampleSlots[4].length, 0);
  effects.PlaySample(4);
  // Unlike an empty slot, which silences its voice at once, a loaded sample of length 0 keeps the
  // voice busy until a tick finds nothing to mix.
  EXPECT_FALSE(effects.VoicesIdle());
  effects.EffectsTick();
  EXPECT_TRUE(effects.VoicesIdle());
  EXPECT_EQ(effects.EffectsMixBuffer[0], 128);
}

}  // namespace
}  // namespace gubbos::sound

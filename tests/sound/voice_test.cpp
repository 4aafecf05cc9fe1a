/*
 * Checks the sound driver layer from its block format up to audible output. The template tests pin
 * the bytes of a voice file and of the block cut from it. The fixture tests then drive Voice over
 * a fake machine that records opens, plays, stops and closes, so each answer can be matched with
 * what reached the device. Driver calls depend on order: the image is loaded, then function 3
 * initialises it, then blocks may play, and after closing every call is refused. The last two
 * tests use the headless machine, where time passes and the sound can be rendered.
 */
#include "sound/voice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/fake_machine.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::sound {
namespace {

using testing::FakeMachine;

TEST(VoiceTemplate, HeaderAndBlockByteForByte) {
  // The first 26 bytes are the file header and the last six open the block: type 1, a three-byte
  // length, low byte first (EAh 03h 00h = 1002), then the rate and pack bytes.
  const std::vector<std::uint8_t> head{
      'C', 'r', 'e', 'a',  't',  'i',  'v',  'e',  ' ',  'V',  'o',  'i',  'c',  'e',  ' ',  'F',
      'i', 'l', 'e', 0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11, 0x01, 0xEA, 0x03, 0x00, 0x83, 0x00};
  // 1033 is 26 header bytes plus a block of 1007: four for type and length, 1002 counted by the
  // length, and one terminator. It is asserted first because the checks below index up to that
  // size.
  ASSERT_EQ(VoiceFileTemplate.size(), 1033u);
  EXPECT_EQ(std::vector<std::uint8_t>(VoiceFileTemplate.begin(), VoiceFileTemplate.begin() + 32),
            head);
  for (std::size_t i = 32; i < 1033; ++i) ASSERT_EQ(VoiceFileTemplate[i], 0) << i;
  // The check code is the complement of the version plus 1234h.
  const std::uint16_t version = VoiceFileTemplate[22] | VoiceFileTemplate[23] << 8;
  const std::uint16_t check = VoiceFileTemplate[24] | VoiceFileTemplate[25] << 8;
  // Version 010Ah inverts to FEF5h, and adding 1234h gives 11129h; the cast drops the carry,
  // leaving 1129h, stored as 29h 11h.
  EXPECT_EQ(check, static_cast<std::uint16_t>(~version + 0x1234));
}

TEST(VoiceTemplate, TemplateBlockIsTheBlockAfterTheHeader) {
  const SoundBlock block = TemplateBlock();
  EXPECT_TRUE(std::equal(block.begin(), block.end(), VoiceFileTemplate.begin() + 26));
  const std::uint32_t length = block[1] | block[2] << 8 | block[3] << 16;
  // The length counts the rate and pack bytes as well as the 1000 samples, so the terminator lies
  // at 4 + 1002 = 1006.
  EXPECT_EQ(length, 1002u);
  EXPECT_EQ(block[1006], 0);
}

TEST(VoiceDriverImage, SignatureMarkerAndName) {
  EXPECT_EQ(DriverImage.size(), 2500u);
  EXPECT_EQ(DriverImage[0], kDriverEntryMarker);
  EXPECT_EQ(std::string(DriverImage.begin() + 3, DriverImage.begin() + 11), "CT-VOICE");
  const std::string image(DriverImage.begin(), DriverImage.end());
  EXPECT_NE(image.find("Gubbos software voice device"), std::string::npos);
}

struct VoiceTest : ::testing::Test {
  // Declared before the voice, which is built on it; members are constructed in this order.
  FakeMachine machine;
  Voice voice{machine};
  SoundBlock block = TemplateBlock();
  void SetUp() override {
    // A ramp that wraps at 256 instead of silence, so that a copy from the wrong offset shows up
    // in the comparisons.
    for (std::size_t i = 0; i < kBlockSampleCount; ++i)
      block[kBlockSamplesOffset + i] = static_cast<std::uint8_t>(i);
  }
};

TEST_F(VoiceTest, StartUpWithACardCopiesTheImageAndRegistersTheStatusWord) {
  voice.InitVoiceOutput();
  ASSERT_NE(voice.DriverEntry, nullptr);
  EXPECT_EQ(*voice.DriverEntry, DriverImage);
  // The loaded driver must be a copy of its own, not a pointer into the shared image.
  EXPECT_NE(voice.DriverEntry->data(), DriverImage.data());
  EXPECT_EQ(voice.VoiceInitResult, 0);
  EXPECT_EQ(voice.DriverStatusWord, &voice.VoiceStatus);
  EXPECT_EQ(machine.opens, 1);
  EXPECT_EQ(machine.console, "");
}

TEST_F(VoiceTest, NoCardMeansSilentWithoutAMessage) {
  machine.soundWorks = false;
  voice.InitVoiceOutput();
  EXPECT_NE(voice.VoiceInitResult, 0);
  EXPECT_EQ(machine.console, "");
  // Every later call is refused and reaches no device.
  voice.VoiceStop();
  voice.VoiceOutput(block);
  voice.CloseVoiceDriver();
  EXPECT_TRUE(machine.played.empty());
  EXPECT_EQ(machine.stops, 0);
  EXPECT_EQ(machine.closes, 0);
  EXPECT_EQ(voice.DriverEntry, nullptr);
}

TEST_F(VoiceTest, WrongSignatureIsFatal) {
  DriverBlock bad = DriverImage;
  // Byte 10 is the last letter of the signature at bytes 3 to 10, so a comparison that stops short
  // would let this image through.
  bad[10] = 'X';
  try {
    voice.InitVoiceOutput(bad);
    FAIL() << "no exit";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(machine.console,
            "The Following Error Has Occurred: Invalid CT-VOICE Driver!\n"
            "Remedy and try again.  We apologize for any inconvenience.\n");
  // The signature is checked before the device is opened.
  EXPECT_EQ(machine.opens, 0);
}

TEST_F(VoiceTest, FatalWritesTwoLinesAndExitsWithOne) {
  try {
    voice.VoiceFatal("Not Enough Memory");
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(machine.console,
            "The Following Error Has Occurred: Not Enough Memory\n"
            "Remedy and try again.  We apologize for any inconvenience.\n");
}

TEST_F(VoiceTest, DispatcherAnswers) {
  struct Case {
    std::uint16_t function;
    // The answers expected in three successive states: no image, image loaded, and function 3
    // called. Functions 1 and 2 need only the image, while 4, 5 and 8 also need function 3.
    std::uint16_t beforeLoad, beforeInit, afterInit;
  };
  const Case cases[] = {
      {0, 0xFFFF, 0x0100, 0x0100},
      {1, 0xFFFF, 0, 0},
      {2, 0xFFFF, 0, 0},
      {4, 0xFFFF, 0xFFFF, 0},
      {5, 0xFFFF, 0xFFFF, 0},
      {8, 0xFFFF, 0xFFFF, 0},
      {7, 0xFFFF, 0xFFFF, 0xFFFF},
      {13, 0xFFFF, 0xFFFF, 0xFFFF},
      {14, 0xFFFF, 0xFFFF, 0xFFFF},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    FakeMachine m;
    Voice v{m};
    EXPECT_EQ(v.CallDriver(c.function, nullptr), c.beforeLoad) << c.function;
    // The image is put in place by hand because InitVoiceOutput would also initialise the driver
    // and skip the middle state.
    v.DriverEntry = std::make_unique<DriverBlock>(DriverImage);
    EXPECT_EQ(v.CallDriver(c.function, nullptr), c.beforeInit) << c.function;
    ASSERT_EQ(v.CallDriver(3, nullptr), 0);
    EXPECT_EQ(v.CallDriver(c.function, nullptr), c.afterInit) << c.function;
  }
}

TEST_F(VoiceTest, BeforeInitNothingReachesTheDevice) {
  voice.DriverEntry = std::make_unique<DriverBlock>(DriverImage);
  EXPECT_EQ(voice.CallDriver(6, block.data()), 0xFFFF);
  EXPECT_EQ(voice.CallDriver(8, nullptr), 0xFFFF);
  EXPECT_EQ(voice.CallDriver(9, nullptr), 0xFFFF);
  EXPECT_TRUE(machine.played.empty());
  EXPECT_EQ(machine.stops + machine.closes + machine.opens, 0);
}

TEST_F(VoiceTest, OutputPlaysTheThousandSamplesAndRefusesWhileBusy) {
  voice.InitVoiceOutput();
  voice.VoiceOutput(block);
  ASSERT_EQ(machine.played.size(), 1u);
  EXPECT_EQ(machine.played[0], std::vector<std::uint8_t>(block.begin() + 6, block.begin() + 1006));
  // The status word reads FFFFh from the start of a block and returns to 0 on a stop.
  EXPECT_EQ(voice.VoiceStatus, 0xFFFF);
  machine.busy = true;
  EXPECT_EQ(voice.CallDriver(6, block.data()), kDriverBusy);
  EXPECT_EQ(machine.played.size(), 1u);
  // Stop first, as the producers do, and the next block plays without asking the device.
  voice.VoiceStop();
  EXPECT_EQ(voice.VoiceStatus, 0);
  // Taken just before the call, so that a single query made by it would show as a difference.
  const int queries = machine.busyQueries;
  EXPECT_EQ(voice.CallDriver(6, block.data()), kDriverOk);
  EXPECT_EQ(machine.played.size(), 2u);
  EXPECT_EQ(machine.busyQueries, queries);
}

TEST_F(VoiceTest, BlockHeadsAreCheckedBeforeAnythingPlays) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    std::uint16_t answer;
    std::size_t samples;
  };
  // Each case changes one byte of a good block. Length byte 2 set to 04h gives 04EAh = 1258,
  // beyond the block; set to 00h it gives 234, which puts the terminator at byte 238, where the
  // ramp holds 232 instead of 0.
  const Case cases[] = {
      {"as made", 0, 0x01, kDriverOk, 1000},
      {"type 2", 0, 0x02, kDriverBadBlock, 0},
      {"terminator as type", 0, 0x00, kDriverBadBlock, 0},
      {"other rate", 4, 0xA6, kDriverBadBlock, 0},
      {"packed", 5, 0x01, kDriverBadBlock, 0},
      {"length past the block", 2, 0x04, kDriverBadBlock, 0},
      {"24-bit length", 3, 0x01, kDriverBadBlock, 0},
      {"shorter, no terminator there", 2, 0x00, kDriverBadBlock, 0},  // 0000EAh: 232 samples
      {"no terminator", 1006, 0x05, kDriverBadBlock, 0},
  };
  for (const Case& c : cases) {
    FakeMachine m;
    Voice v{m};
    v.InitVoiceOutput();
    SoundBlock b = block;
    b[c.offset] = c.value;
    EXPECT_EQ(v.CallDriver(6, b.data()), c.answer) << c.what;
    if (c.samples == 0) {
      EXPECT_TRUE(m.played.empty()) << c.what;
    } else {
      ASSERT_EQ(m.played.size(), 1u) << c.what;
      EXPECT_EQ(m.played[0].size(), c.samples) << c.what;
    }
  }
  // Lengths that do not even cover the rate and pack bytes.
  for (const std::uint8_t length : {0, 1}) {
    FakeMachine m;
    Voice v{m};
    v.InitVoiceOutput();
    SoundBlock b = block;
    b[1] = length;
    b[2] = 0;
    // With length 1 the terminator would fall on the pack byte, already 0, and the first sample is
    // 0 too, so the refusal must come from the length itself.
    b[kBlockSamplesOffset] = 0;
    EXPECT_EQ(v.CallDriver(6, b.data()), kDriverBadBlock) << int(length);
    EXPECT_TRUE(m.played.empty());
  }
}

TEST_F(VoiceTest, ShortBlocksPlayUpToTheirTerminator) {
  struct Case {
    std::uint32_t length;
    std::size_t samples;
  };
  // Samples are the length less two. Length 502 plays 500 samples and needs its terminator at byte
  // 506; length 2 is accepted and plays an empty block.
  const Case cases[] = {{2, 0}, {3, 1}, {502, 500}, {1001, 999}};
  for (const Case& c : cases) {
    FakeMachine m;
    Voice v{m};
    v.InitVoiceOutput();
    SoundBlock b = block;
    b[1] = static_cast<std::uint8_t>(c.length);
    b[2] = static_cast<std::uint8_t>(c.length >> 8);
    b[3] = 0;
    b[kBlockSamplesOffset + c.samples] = 0;
    EXPECT_EQ(v.CallDriver(6, b.data()), kDriverOk) << c.length;
    ASSERT_EQ(m.played.size(), 1u);
    // The ramp has zeros among its samples, at 0 and 256 for instance, and these must not end the
    // block early: the length decides where it stops.
    EXPECT_EQ(m.played[0], std::vector<std::uint8_t>(b.begin() + 6, b.begin() + 6 + c.samples));
  }
}

TEST_F(VoiceTest, StopWhenNothingPlaysAndCloseReleasesTheDriver) {
  voice.InitVoiceOutput();
  voice.VoiceStop();
  voice.VoiceStop();
  EXPECT_TRUE(machine.played.empty());
  voice.CloseVoiceDriver();
  EXPECT_EQ(machine.closes, 1);
  EXPECT_EQ(voice.DriverEntry, nullptr);
  EXPECT_FALSE(voice.DriverReady);
  // After the release every call is refused.
  EXPECT_EQ(voice.CallDriver(0, nullptr), 0xFFFF);
  // Must be harmless with the driver gone, since DriverEntry is null by now.
  voice.VoiceOutput(block);
  EXPECT_TRUE(machine.played.empty());
}

TEST(VoiceOnHeadless, RestartCutsTheOldBlockAndAnUnreplacedBlockPlaysToItsEnd) {
  platform::HeadlessMachine machine;
  Voice voice{machine};
  voice.InitVoiceOutput();
  ASSERT_EQ(voice.VoiceInitResult, 0);
  SoundBlock first = TemplateBlock();
  SoundBlock second = TemplateBlock();
  std::fill_n(first.begin() + 6, 1000, 200);
  std::fill_n(second.begin() + 6, 1000, 50);
  voice.VoiceStop();
  voice.VoiceOutput(first);
  machine.delayMs(50);  // 400 samples
  voice.VoiceStop();
  voice.VoiceOutput(second);
  machine.delayMs(300);
  const auto& blocks = machine.playedBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].samples.size(), 1000u);
  ASSERT_TRUE(blocks[0].cutAtSample.has_value());
  // 50 ms at 8000 samples a second is 400; the tolerance allows for rounding of the machine's
  // clock.
  EXPECT_NEAR(static_cast<double>(*blocks[0].cutAtSample), 400.0, 2.0);
  EXPECT_FALSE(blocks[1].cutAtSample.has_value());
  const std::vector<std::uint8_t> heard = machine.renderAudio();
  // 350 ms make about 2800 samples. The first block fills 0 to about 400 and the second runs on to
  // about 1400, so the three probes below fall well inside the first block, the second, and the
  // silence.
  ASSERT_GE(heard.size(), 2700u);
  EXPECT_EQ(heard[100], 200);
  EXPECT_EQ(heard[900], 50);
  EXPECT_EQ(heard[2000], 128);  // silence after the block's end
  voice.CloseVoiceDriver();
}

TEST(VoiceOnHeadless, NoSoundDeviceRunsSilent) {
  platform::HeadlessOptions options;
  // The same silent path as with the fake machine, here through the headless machine's own option:
  // initialising fails, and the calls after it play nothing and print nothing.
  options.sound = false;
  platform::HeadlessMachine machine(options);
  Voice voice{machine};
  voice.InitVoiceOutput();
  EXPECT_NE(voice.VoiceInitResult, 0);
  voice.VoiceStop();
  voice.VoiceOutput(TemplateBlock());
  voice.CloseVoiceDriver();
  EXPECT_TRUE(machine.playedBlocks().empty());
  EXPECT_EQ(machine.console(), "");
}

}  // namespace
}  // namespace gubbos::sound

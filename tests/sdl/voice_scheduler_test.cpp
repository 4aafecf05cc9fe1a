#include "platform/sdl/voice_scheduler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/common/retrace_clock.h"

namespace gubbos::platform::sdl {
namespace {

constexpr std::int64_t kLatency = 300;
constexpr int kBuffer = 128;

std::vector<std::uint8_t> Block(std::uint8_t value, std::size_t length = 1000) {
  return std::vector<std::uint8_t>(length, value);
}

// The device: pulls a buffer each time it is called, at the wall times given.
struct Device {
  VoiceScheduler& voice;
  std::vector<std::uint8_t> heard;
  void pull(std::int64_t wallUs, int samples = kBuffer) {
    std::vector<std::uint8_t> buffer(samples);
    voice.fill(buffer, wallUs);
    heard.insert(heard.end(), buffer.begin(), buffer.end());
  }
};

// Where each value starts in the output, and how long it runs.
struct SampleRun {
  std::uint8_t value;
  std::size_t start, length;
};
std::vector<SampleRun> Runs(const std::vector<std::uint8_t>& samples) {
  std::vector<SampleRun> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (runs.empty() || runs.back().value != samples[i]) runs.push_back({samples[i], i, 0});
    ++runs.back().length;
  }
  return runs;
}

// Music as the title screen makes it: a 1000-sample block every fourth retrace, each cut by
// the next. Callers and callbacks both wake with jitter; the blocks must still join exactly.
TEST(VoiceScheduler, RetraceBlocksJoinSampleExactWhateverTheJitter) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> callbackJitter(0, 4000), callerJitter(0, 6000);

  RetraceClock clock(0);
  std::vector<std::int64_t> stamps;
  for (int frame = 0; frame < 4 * 40; ++frame) {
    clock.pass(clock.next());
    if (frame % 4 == 3) stamps.push_back(clock.last());
  }
  struct Call {
    std::int64_t atUs;
    int block;  // -1: device callback
  };
  std::vector<Call> calls;
  for (std::size_t k = 0; k < stamps.size(); ++k)
    calls.push_back({stamps[k] + callerJitter(random), static_cast<int>(k)});
  for (std::int64_t t = 0; t < stamps.back() + 300'000; t += 16'000)
    calls.push_back({t + callbackJitter(random), -1});
  std::stable_sort(calls.begin(), calls.end(),
                   [](const Call& a, const Call& b) { return a.atUs < b.atUs; });
  for (const Call& call : calls) {
    if (call.block < 0) {
      device.pull(call.atUs);
    } else {
      auto samples = Block(static_cast<std::uint8_t>(call.block + 1));
      voice.stop(stamps[call.block]);
      voice.play(samples, stamps[call.block], call.atUs);
    }
  }

  const auto runs = Runs(device.heard);
  // Silence, then every block in turn without a gap, then the last one to its end.
  ASSERT_EQ(runs.size(), stamps.size() + 2);
  EXPECT_EQ(runs.front().value, 128);
  for (std::size_t k = 0; k < stamps.size(); ++k) {
    const SampleRun& run = runs[k + 1];
    ASSERT_EQ(run.value, k + 1);
    if (k + 1 < stamps.size()) {
      const auto spacing =
          VoiceScheduler::SampleAt(stamps[k + 1]) - VoiceScheduler::SampleAt(stamps[k]);
      EXPECT_EQ(static_cast<std::int64_t>(run.length), spacing) << "block " << k;
    } else {
      EXPECT_EQ(run.length, 1000u);
    }
  }
  EXPECT_EQ(runs.back().value, 128);
  const auto stats = voice.stats();
  EXPECT_EQ(stats.blocksStarted, static_cast<std::int64_t>(stamps.size()));
  EXPECT_EQ(stats.lateStarts, 0);
}

TEST(VoiceScheduler, StopCutsAtItsTimeAndABlockPlaysOutIntoSilence) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  device.pull(0);  // anchors: machine time 0 is sample 300
  auto a = Block(10, 400);
  voice.play(a, 10'000, 10'000);  // sample 380
  voice.stop(30'000);             // sample 540: 160 samples of the block
  auto b = Block(20, 100);
  voice.play(b, 50'000, 50'000);  // sample 700, plays its 100 then silence
  for (std::int64_t t = 16'000; t < 200'000; t += 16'000) device.pull(t);
  const auto runs = Runs(device.heard);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[1].value, 10);
  EXPECT_EQ(runs[1].start, 380u);
  EXPECT_EQ(runs[1].length, 160u);
  EXPECT_EQ(runs[2].value, 128);
  EXPECT_EQ(runs[3].value, 20);
  EXPECT_EQ(runs[3].start, 700u);
  EXPECT_EQ(runs[3].length, 100u);
  EXPECT_EQ(runs[4].value, 128);
}

TEST(VoiceScheduler, ALateBlockStartsFromItsFirstSample) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  for (std::int64_t t = 0; t <= 160'000; t += 16'000) device.pull(t);
  // Stamped long before the buffers already taken.
  auto samples = Block(1, 50);
  samples[0] = 2;
  voice.play(samples, 0, 170'000);
  device.pull(176'000);
  const std::size_t start = 11 * kBuffer;
  EXPECT_EQ(device.heard[start - 1], 128);
  EXPECT_EQ(device.heard[start], 2);
  EXPECT_EQ(device.heard[start + 1], 1);
  EXPECT_EQ(voice.stats().lateStarts, 1);
}

TEST(VoiceScheduler, BusyUntilTheBlockIsOverOrStopped) {
  VoiceScheduler voice;
  voice.start(kLatency);
  EXPECT_FALSE(voice.busy(0));
  auto samples = Block(5, 1000);  // 125 ms
  voice.play(samples, 1'000'000, 1'000'000);
  EXPECT_TRUE(voice.busy(1'000'000));
  EXPECT_TRUE(voice.busy(1'124'999));
  EXPECT_FALSE(voice.busy(1'125'000));
  voice.play(samples, 2'000'000, 2'000'000);
  voice.stop(2'010'000);
  EXPECT_FALSE(voice.busy(2'010'000));
  // A stop with nothing to stop queues nothing.
  VoiceScheduler idle;
  idle.start(kLatency);
  for (int i = 0; i < 100; ++i) idle.stop(i);
  EXPECT_EQ(idle.stats().dropped, 0);
}

TEST(VoiceScheduler, FollowsADriftingDeviceClock) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  // A device whose clock runs 0.5 % fast: its buffers come a little early each time.
  std::int64_t t = 0;
  for (int i = 0; i < 800; ++i, t += 15'920) device.pull(t);
  // Followed by the loop, without a jump.
  EXPECT_EQ(voice.stats().resyncs, 0);
  // A block stamped now still starts about one latency after the buffer being pulled.
  const std::size_t before = device.heard.size();
  auto samples = Block(9, 10);
  voice.play(samples, t, t);
  for (int i = 0; i < 6; ++i, t += 15'920) device.pull(t);
  std::size_t start = before;
  while (start < device.heard.size() && device.heard[start] != 9) ++start;
  ASSERT_LT(start, device.heard.size());
  EXPECT_NEAR(static_cast<double>(start - before), kLatency, 64.0);
  EXPECT_EQ(voice.stats().lateStarts, 0);
}

// A device clock that runs slow (as SDL's dummy driver does, by about half a percent) under
// a long run of joined blocks: once the loop has measured the device's rate, each block
// lasts what its stamps span on the device's clock, to the sample; before that, the schedule
// follows by a sample a block. Never a gap or a late start.
TEST(VoiceScheduler, FollowsASlowDeviceWhileBlocksJoin) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  RetraceClock clock(0);
  std::vector<std::int64_t> stamps;
  for (int frame = 0; frame < 4 * 200; ++frame) {
    clock.pass(clock.next());
    if (frame % 4 == 3) stamps.push_back(clock.last());
  }
  constexpr double kBufferUs = 16'100;
  std::size_t next = 0;
  for (std::int64_t t = 0; t < stamps.back() + 400'000; t += static_cast<std::int64_t>(kBufferUs)) {
    while (next < stamps.size() && stamps[next] <= t) {
      auto samples = Block(static_cast<std::uint8_t>(next % 100 + 1));
      voice.stop(stamps[next]);
      voice.play(samples, stamps[next], t);
      ++next;
    }
    device.pull(t);
  }
  const auto runs = Runs(device.heard);
  ASSERT_EQ(runs.size(), stamps.size() + 2);
  const double locked = VoiceScheduler::kLockCallbacks * kBufferUs + 100'000;
  for (std::size_t k = 0; k + 1 < stamps.size(); ++k) {
    const double onDevice = static_cast<double>(stamps[k + 1] - stamps[k]) * kBuffer / kBufferUs;
    ASSERT_EQ(runs[k + 1].value, k % 100 + 1);
    EXPECT_NEAR(static_cast<double>(runs[k + 1].length), onDevice,
                static_cast<double>(stamps[k]) > locked ? 0.999 : 8.0)
        << k;
  }
  const auto stats = voice.stats();
  EXPECT_EQ(stats.lateStarts, 0);
  EXPECT_EQ(stats.resyncs, 0);
}

// The device's clock through the loop: callbacks that wake up to 20 ms late do not move the
// joins, and a device whose rate is off by far more than a crystal's is followed smoothly.
// From the title on (the device opened three seconds before), every join lasts what its
// stamps span on the device's clock, within a sample.
TEST(VoiceScheduler, JoinsFollowTheDeviceClockAndIgnoreItsJitter) {
  struct Case {
    double drift, jitterUs;
  };
  for (const Case c :
       {Case{50e-6, 20'000}, Case{-50e-6, 20'000}, Case{-0.02, 2'000}, Case{0.02, 2'000}}) {
    VoiceScheduler voice;
    voice.start(kBuffer);
    Device device{voice, {}};
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(0, c.jitterUs);
    const double bufferUs = kBuffer * 1e6 / (VoiceScheduler::kRateHz * (1 + c.drift));
    RetraceClock clock(0);
    std::vector<std::int64_t> stamps;
    while (clock.last() < 30'000'000) {
      clock.pass(clock.next());
      if (clock.passed() % 4 == 0 && clock.last() > 3'000'000) stamps.push_back(clock.last());
    }
    std::size_t next = 0;
    for (long k = 0;; ++k) {
      const auto wall = static_cast<std::int64_t>(k * bufferUs + jitter(random));
      if (wall > stamps.back() + 300'000) break;
      for (; next < stamps.size() && stamps[next] + 1'000 <= wall; ++next) {
        auto samples = Block(static_cast<std::uint8_t>(next % 100 + 1));
        voice.stop(stamps[next]);
        voice.play(samples, stamps[next], stamps[next] + 1'000);
      }
      device.pull(wall);
    }
    const auto runs = Runs(device.heard);
    ASSERT_EQ(runs.size(), stamps.size() + 2) << c.drift;
    int off = 0;
    for (std::size_t k = 0; k + 1 < stamps.size(); ++k) {
      const double onDevice = static_cast<double>(stamps[k + 1] - stamps[k]) * kBuffer / bufferUs;
      off += std::abs(static_cast<double>(runs[k + 1].length) - onDevice) >= 1.0;
    }
    // A handful of the 470 joins may be pulled back to the line by a sample.
    EXPECT_LE(off, 3) << c.drift;
    EXPECT_EQ(voice.stats().lateStarts, 0) << c.drift;
    EXPECT_EQ(voice.stats().resyncs, 0) << c.drift;
  }
}

// A device that stops calling for a while (paused, or the machine suspended) is taken up
// again from where it goes on: the next block starts one latency after its stamp.
TEST(VoiceScheduler, ADeviceThatStoppedIsTakenUpAgain) {
  VoiceScheduler voice;
  voice.start(kLatency);
  Device device{voice, {}};
  std::int64_t t = 0;
  for (; t < 2'000'000; t += 16'000) device.pull(t);
  t += 3'000'000;
  const std::size_t before = device.heard.size();
  device.pull(t);
  auto samples = Block(9, 10);
  voice.play(samples, t + 1'000, t + 1'000);
  for (int i = 0; i < 6; ++i) device.pull(t += 16'000);
  std::size_t start = before;
  while (start < device.heard.size() && device.heard[start] != 9) ++start;
  ASSERT_LT(start, device.heard.size());
  EXPECT_NEAR(static_cast<double>(start - before), kLatency + 8, 2.0);
  EXPECT_EQ(voice.stats().resyncs, 1);
  EXPECT_EQ(voice.stats().lateStarts, 0);
}

TEST(VoiceScheduler, OverlongBlocksAreCutAndTheQueueHasABound) {
  VoiceScheduler voice;
  voice.start(kLatency);
  std::vector<std::uint8_t> longBlock(VoiceScheduler::kMaxBlockSamples + 500, 3);
  voice.play(longBlock, 0, 0);
  for (int i = 0; i < 40; ++i) voice.play(longBlock, i, i);  // nothing pulls them
  EXPECT_GT(voice.stats().dropped, 0);
  Device device{voice, {}};
  for (int i = 0; i < 400; ++i) device.pull(i * 16'000);  // drains without a fault
  EXPECT_EQ(device.heard.back(), 128);
}

}  // namespace
}  // namespace gubbos::platform::sdl

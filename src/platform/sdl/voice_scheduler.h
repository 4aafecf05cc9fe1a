// The sound card's stand-in. On the PC a block started at the retrace or the tick started
// exactly then; here the callers wake with jitter and the device pulls samples in buffers, so
// each start and stop carries the ideal time of the retrace or tick that caused it, and the
// audio callback applies it at that time plus one latency. The device's clock is followed
// through a delay-locked loop: the callbacks' times are filtered into a smooth line of
// buffer starts, so their jitter never reaches the schedule while a drifting or wrongly
// paced device clock is followed. Blocks then join sample-exact, as they did on the card.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace gubbos::platform::sdl {

class VoiceScheduler {
 public:
  static constexpr int kRateHz = 8000;
  // Longer blocks are cut to this; the game's are 1000 samples.
  static constexpr std::size_t kMaxBlockSamples = 16384;
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kQueue = 16;
  // The loop's bandwidth: wide while it locks on, then narrow, so a callback's jitter moves
  // the line by a small fraction of a sample per block.
  static constexpr double kLockBandwidthHz = 2.0;
  static constexpr double kBandwidthHz = 0.05;
  // A callback this far off the line is no jitter: the device stalled or was paused, and the
  // schedule starts again from it.
  static constexpr std::int64_t kLostUs = 150'000;
  // A start this many samples before the buffer being filled counts as late (a fraction of
  // a sample is the line's own rounding).
  static constexpr std::int64_t kLateSamples = 2;
  // How far a chain of joined blocks may run from the line before it is pulled back, a
  // sample a block; the schedule keeps that in hand too.
  static constexpr double kChainSlackSamples = 16;
  // Until the loop has seen this many callbacks its rate is no measurement yet.
  static constexpr std::int64_t kLockCallbacks = 128;
  static constexpr double kLockingRateSlack = 2e-3;
  // Lateness the latency follows, at most; beyond it a block starts late.
  static constexpr double kMaxLagUs = 30'000;
  // What the schedule keeps in hand beyond one buffer and the jitter seen.
  static constexpr std::int64_t kMarginSamples = 48 + static_cast<std::int64_t>(kChainSlackSamples);

  struct Stats {
    std::int64_t blocksStarted = 0;
    std::int64_t lateStarts = 0;
    std::int64_t dropped = 0;
    std::int64_t resyncs = 0;
    // Samples a chain of joined blocks was pulled back to the line by.
    std::int64_t nudges = 0;
    // From the voicePlay call to the callback taking the block's first sample.
    std::int64_t latencySumUs = 0;
    // From the block's stamp (its ideal time) to the callback taking its first sample.
    std::int64_t stampLatencySumUs = 0;
    std::int64_t stampLatencyMaxUs = 0;
    std::int64_t latencyMinUs = 0;
    std::int64_t latencyMaxUs = 0;
    // The ideal time the last block was stamped with.
    std::int64_t lastStampUs = 0;
  };

  VoiceScheduler();

  // A device opened: everything pending is forgotten, and the first callback anchors the
  // schedule to the device's clock. The latency grows past this when the callbacks come with
  // more jitter than it allows for, while nothing plays.
  void start(std::int64_t latencySamples);
  // The device was paused (or stalled) and goes on: its next callback anchors the schedule
  // again, and what plays goes on from where it was.
  void resync();

  // ---- producers (any thread); stampUs is the ideal time, callUs the real one
  void play(std::span<const std::uint8_t> samples, std::int64_t stampUs, std::int64_t callUs);
  void stop(std::int64_t stampUs);
  bool busy(std::int64_t nowUs) const;

  // ---- the audio callback: fills the next buffer of the device at wall time wallUs
  void fill(std::span<std::uint8_t> out, std::int64_t wallUs);

  Stats stats() const;
  std::int64_t latencySamples() const;

  // Sample number of a machine time on the 8000 Hz grid.
  static std::int64_t SampleAt(std::int64_t us);

 private:
  struct Event {
    std::int64_t stampUs = 0;
    std::int64_t callUs = 0;
    int slot = -1;  // -1: stop
    std::uint32_t length = 0;
    bool placed = false;
    double atSample = 0;  // the device sample it starts at, once placed
  };

  void apply(const Event& event, std::int64_t offset, std::int64_t wallUs, bool late);
  void freeSlot(int slot);

  mutable std::mutex mutex_;
  std::unique_ptr<std::array<std::array<std::uint8_t, kMaxBlockSamples>, kSlots>> slots_;
  std::array<bool, kSlots> slotUsed_{};
  std::array<Event, kQueue> queue_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::int64_t lastStampUs_ = INT64_MIN;
  std::int64_t busyUntilUs_ = INT64_MIN;

  int playing_ = -1;
  std::uint32_t playLength_ = 0;
  std::uint32_t playPos_ = 0;

  void follow(std::int64_t wallUs, std::int64_t samples);
  void place(Event& event, std::int64_t bufferStart, double samplesPerUs);

  std::int64_t latency_ = 0;
  std::int64_t minLatency_ = 0;
  std::int64_t samplePos_ = 0;
  // The loop: the filtered time of the buffer being filled and of the next one, and the
  // filtered length of a buffer, in microseconds.
  bool anchored_ = false;
  std::int64_t bufferSamples_ = 0;
  std::int64_t callbacks_ = 0;
  double lineUs_ = 0, nextLineUs_ = 0, periodUs_ = 0;
  // How far callbacks came after the line, held at its peak and let go slowly.
  double lagPeakUs_ = 0;
  // How late the calls came after their stamps, the same way.
  double callLagPeakUs_ = 0;
  // The last event placed: the next one follows it by its stamps.
  bool chained_ = false;
  double chainAt_ = 0, chainStampUs_ = 0;
  std::int64_t chainGrid_ = 0;
  Stats stats_;
};

}  // namespace gubbos::platform::sdl

// The sound card's stand-in. On the PC a block started at the retrace or the tick started
// exactly then; here the callers wake with jitter and the device pulls samples in buffers, so
// each start and stop carries the ideal time of the retrace or tick that caused it, and the
// audio callback applies it at that time plus one constant latency. Blocks then join
// sample-exact, the way they did on the card.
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
  // The device's clock drifts from the machine's. While nothing plays the schedule jumps to
  // follow it once it is a little off; while blocks join it follows a few samples per
  // buffer, which only makes one cut block a sample longer or shorter.
  static constexpr double kIdleResyncSamples = 16;
  static constexpr double kSlewDeadBandSamples = 8;
  static constexpr std::int64_t kMaxSlewSamples = 4;
  // A device far slower or faster than that (SDL's dummy driver loses several percent) would
  // let the latency grow without end: past this the schedule jumps after all.
  static constexpr double kBusyResyncSamples = 800;

  struct Stats {
    std::int64_t blocksStarted = 0;
    std::int64_t lateStarts = 0;
    std::int64_t dropped = 0;
    std::int64_t resyncs = 0;
    std::int64_t slewedSamples = 0;
    // From the voicePlay call to the callback taking the block's first sample.
    std::int64_t latencySumUs = 0;
    std::int64_t latencyMinUs = 0;
    std::int64_t latencyMaxUs = 0;
    // The ideal time the last block was stamped with.
    std::int64_t lastStampUs = 0;
  };

  VoiceScheduler();

  // A device opened: everything pending is forgotten, and the first callback anchors the
  // schedule to the device's clock.
  void start(std::int64_t latencySamples);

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

  std::int64_t latency_ = 0;
  std::int64_t samplePos_ = 0;
  bool anchored_ = false;
  std::int64_t anchor_ = 0;
  double drift_ = 0;
  Stats stats_;
};

}  // namespace gubbos::platform::sdl

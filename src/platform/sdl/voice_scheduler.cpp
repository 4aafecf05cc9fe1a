#include "platform/sdl/voice_scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gubbos::platform::sdl {
namespace {

constexpr std::uint8_t kSilence = 128;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

VoiceScheduler::VoiceScheduler()
    : slots_(std::make_unique<std::array<std::array<std::uint8_t, kMaxBlockSamples>, kSlots>>()) {}

std::int64_t VoiceScheduler::SampleAt(std::int64_t us) {
  return FloorDiv(us * kRateHz + 500'000, 1'000'000);
}

void VoiceScheduler::start(std::int64_t latencySamples) {
  std::lock_guard<std::mutex> guard(mutex_);
  slotUsed_.fill(false);
  head_ = count_ = 0;
  lastStampUs_ = INT64_MIN;
  busyUntilUs_ = INT64_MIN;
  playing_ = -1;
  playLength_ = playPos_ = 0;
  latency_ = minLatency_ = latencySamples;
  samplePos_ = 0;
  anchored_ = false;
  bufferSamples_ = 0;
  callbacks_ = 0;
  lineUs_ = nextLineUs_ = periodUs_ = 0;
  lagPeakUs_ = callLagPeakUs_ = 0;
  chained_ = false;
  chainAt_ = chainStampUs_ = 0;
  chainGrid_ = 0;
  stats_ = {};
}

void VoiceScheduler::resync() {
  std::lock_guard<std::mutex> guard(mutex_);
  anchored_ = false;
  chained_ = false;
  for (std::size_t i = 0; i < count_; ++i) queue_[(head_ + i) % kQueue].placed = false;
}

std::int64_t VoiceScheduler::latencySamples() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return latency_;
}

void VoiceScheduler::play(std::span<const std::uint8_t> samples, std::int64_t stampUs,
                          std::int64_t callUs) {
  std::lock_guard<std::mutex> guard(mutex_);
  int slot = -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (!slotUsed_[i]) {
      slot = static_cast<int>(i);
      break;
    }
  }
  if (slot < 0 || count_ == kQueue) {
    ++stats_.dropped;
    return;
  }
  const auto length = static_cast<std::uint32_t>(std::min(samples.size(), kMaxBlockSamples));
  slotUsed_[slot] = true;
  std::memcpy((*slots_)[slot].data(), samples.data(), length);
  // Starts and stops keep the order in which they were asked for.
  const std::int64_t stamp = std::max(stampUs, lastStampUs_);
  lastStampUs_ = stamp;
  stats_.lastStampUs = stamp;
  // A call far behind its stamp is a late one and starts late; it does not set the latency.
  callLagPeakUs_ =
      std::max(callLagPeakUs_, std::clamp(static_cast<double>(callUs - stamp), 0.0, kMaxLagUs));
  queue_[(head_ + count_) % kQueue] = Event{stamp, callUs, slot, length};
  ++count_;
  busyUntilUs_ = stamp + (static_cast<std::int64_t>(length) * 1'000'000 + kRateHz - 1) / kRateHz;
}

void VoiceScheduler::stop(std::int64_t stampUs) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::int64_t stamp = std::max(stampUs, lastStampUs_);
  busyUntilUs_ = std::min(busyUntilUs_, stamp);
  // Nothing playing and nothing coming: a stop changes nothing.
  if (playing_ < 0 && count_ == 0) return;
  if (count_ == kQueue) {
    ++stats_.dropped;
    return;
  }
  lastStampUs_ = stamp;
  queue_[(head_ + count_) % kQueue] = Event{stamp, 0, -1, 0};
  ++count_;
}

bool VoiceScheduler::busy(std::int64_t nowUs) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return nowUs < busyUntilUs_;
}

VoiceScheduler::Stats VoiceScheduler::stats() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return stats_;
}

void VoiceScheduler::freeSlot(int slot) {
  if (slot >= 0) slotUsed_[slot] = false;
}

void VoiceScheduler::apply(const Event& event, std::int64_t offset, std::int64_t wallUs,
                           bool late) {
  freeSlot(playing_);
  playing_ = -1;
  if (event.slot < 0) return;
  playing_ = event.slot;
  playLength_ = event.length;
  playPos_ = 0;
  const std::int64_t takenUs = wallUs + offset * 1'000'000 / kRateHz;
  const std::int64_t latency = takenUs - event.callUs;
  stats_.stampLatencySumUs += takenUs - event.stampUs;
  stats_.stampLatencyMaxUs = stats_.blocksStarted == 0
                                 ? takenUs - event.stampUs
                                 : std::max(stats_.stampLatencyMaxUs, takenUs - event.stampUs);
  if (stats_.blocksStarted == 0) {
    stats_.latencyMinUs = stats_.latencyMaxUs = latency;
  } else {
    stats_.latencyMinUs = std::min(stats_.latencyMinUs, latency);
    stats_.latencyMaxUs = std::max(stats_.latencyMaxUs, latency);
  }
  stats_.latencySumUs += latency;
  ++stats_.blocksStarted;
  if (late) ++stats_.lateStarts;
}

void VoiceScheduler::follow(std::int64_t wallUs, std::int64_t samples) {
  const double nominalUs = static_cast<double>(samples) * 1e6 / kRateHz;
  const double wall = static_cast<double>(wallUs);
  if (anchored_ && samples == bufferSamples_ && std::abs(wall - nextLineUs_) > kLostUs) {
    ++stats_.resyncs;
    anchored_ = false;
    chained_ = false;
  }
  if (!anchored_ || samples != bufferSamples_) {
    anchored_ = true;
    bufferSamples_ = samples;
    callbacks_ = 0;
    lineUs_ = wall;
    periodUs_ = nominalUs;
    nextLineUs_ = lineUs_ + periodUs_;
    return;
  }
  // A second-order loop: the error of this callback against the line moves the line by a
  // little and its slope by less.
  ++callbacks_;
  const double lockOn = 8.0 / (8.0 + static_cast<double>(callbacks_));
  const double bandwidth = kBandwidthHz + (kLockBandwidthHz - kBandwidthHz) * lockOn;
  const double omega = 2.0 * 3.14159265358979323846 * bandwidth * nominalUs / 1e6;
  const double error = wall - nextLineUs_;
  lineUs_ = nextLineUs_;
  nextLineUs_ += std::max(0.5 * periodUs_, periodUs_ + std::sqrt(2.0) * omega * error);
  periodUs_ = std::clamp(periodUs_ + omega * omega * error, 0.5 * nominalUs, 2.0 * nominalUs);
  // A callback before the line takes samples sooner than the line says: what the schedule
  // must keep in hand for it.
  // (Not while the loop locks on: the line is not the device's yet.)
  if (callbacks_ >= kLockCallbacks / 4)
    lagPeakUs_ = std::max(lagPeakUs_ * 0.999, std::min(lineUs_ - wall, kMaxLagUs));
}

void VoiceScheduler::place(Event& event, std::int64_t bufferStart, double samplesPerUs) {
  const double stamp = static_cast<double>(event.stampUs);
  const std::int64_t grid = SampleAt(event.stampUs);
  // Where the line puts it: one latency after the sample being filled at its stamp.
  const double onLine =
      static_cast<double>(bufferStart + latency_) + (stamp - lineUs_) * samplesPerUs;
  // A whole number of samples from the stamp's own place on the 8000 Hz grid.
  double at = static_cast<double>(grid) + std::round(onLine - static_cast<double>(grid));
  if (chained_) {
    // After the event before it by what their stamps span at the device's rate (on the
    // machine's grid while the loop still locks on, unless the device is plainly off); so
    // blocks join whatever the line does meanwhile, and the line only keeps the chain from
    // wandering off.
    const double ratio = samplesPerUs * 1e6 / kRateHz;
    if (callbacks_ < kLockCallbacks && std::abs(ratio - 1.0) < kLockingRateSlack) {
      at = chainAt_ + static_cast<double>(grid - chainGrid_);
    } else {
      at = chainAt_ + (stamp - chainStampUs_) * samplesPerUs;
    }
    const double off = at - onLine;
    // Events of one stamp (a stop, then the block that follows) stay together.
    if (std::abs(off) > kChainSlackSamples && grid != chainGrid_) {
      // A start right where the stop before it cut the sound is a join too.
      const bool silent = playing_ < 0 && at - chainAt_ >= 1.0;
      if (silent || std::abs(off) > static_cast<double>(latency_)) {
        // Into silence (nobody hears the schedule move), or hopelessly off.
        if (!silent) ++stats_.resyncs;
        at = static_cast<double>(grid) + std::round(onLine - static_cast<double>(grid));
      } else {
        at -= std::copysign(1.0, off);
        ++stats_.nudges;
      }
    }
  }
  event.atSample = at;
  event.placed = true;
  chained_ = true;
  chainAt_ = at;
  chainGrid_ = grid;
  chainStampUs_ = stamp;
}

void VoiceScheduler::fill(std::span<std::uint8_t> out, std::int64_t wallUs) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto n = static_cast<std::int64_t>(out.size());
  follow(wallUs, n);
  callLagPeakUs_ *= 0.999;
  // What the callbacks' and the callers' lateness ask the schedule to keep in hand. While
  // nothing plays it may change at will; while blocks join it only grows, and the chain of
  // joins follows a sample a block.
  const auto needed = std::max(
      minLatency_,
      n + kMarginSamples +
          static_cast<std::int64_t>(std::ceil((lagPeakUs_ + callLagPeakUs_) * kRateHz / 1e6)));
  if ((playing_ < 0 && count_ == 0) || needed > latency_) latency_ = needed;
  const std::int64_t bufferStart = samplePos_;
  // The device's rate as the loop sees it.
  const double samplesPerUs = static_cast<double>(n) / periodUs_;

  std::int64_t pos = 0;
  while (pos < n) {
    std::int64_t until = n;
    if (count_ > 0) {
      Event& event = queue_[head_];
      if (!event.placed) place(event, bufferStart, samplesPerUs);
      const std::int64_t at = std::llround(event.atSample) - bufferStart;
      if (at <= pos) {
        apply(event, pos, wallUs, at < -kLateSamples);
        head_ = (head_ + 1) % kQueue;
        --count_;
        continue;
      }
      until = std::min(n, at);
    }
    std::uint8_t* dst = out.data() + pos;
    std::int64_t todo = until - pos;
    if (playing_ >= 0) {
      const std::int64_t left = playLength_ - playPos_;
      const std::int64_t take = std::min(todo, left);
      std::memcpy(dst, (*slots_)[playing_].data() + playPos_, static_cast<std::size_t>(take));
      playPos_ += static_cast<std::uint32_t>(take);
      dst += take;
      todo -= take;
      if (playPos_ >= playLength_) {
        freeSlot(playing_);
        playing_ = -1;
      }
    }
    if (todo > 0) std::memset(dst, kSilence, static_cast<std::size_t>(todo));
    pos = until;
  }
  samplePos_ += n;
}

}  // namespace gubbos::platform::sdl

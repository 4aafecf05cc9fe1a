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
  latency_ = latencySamples;
  samplePos_ = 0;
  anchored_ = false;
  anchor_ = 0;
  drift_ = 0;
  stats_ = {};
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
  const std::int64_t latency = wallUs + offset * 1'000'000 / kRateHz - event.callUs;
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

void VoiceScheduler::fill(std::span<std::uint8_t> out, std::int64_t wallUs) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::int64_t bufferStart = samplePos_;
  const auto n = static_cast<std::int64_t>(out.size());
  const std::int64_t lead = bufferStart - SampleAt(wallUs) + latency_;
  if (!anchored_) {
    anchor_ = lead;
    anchored_ = true;
  } else {
    // Smoothed, so the callback's own jitter does not move the schedule.
    drift_ += (static_cast<double>(lead - anchor_) - drift_) / 32.0;
    const bool idle = playing_ < 0 && count_ == 0;
    if (std::abs(drift_) > (idle ? kIdleResyncSamples : kBusyResyncSamples)) {
      const std::int64_t step = std::llround(drift_);
      anchor_ += step;
      drift_ -= static_cast<double>(step);
      ++stats_.resyncs;
    } else if (!idle && std::abs(drift_) > kSlewDeadBandSamples) {
      const std::int64_t step = std::clamp<std::int64_t>(
          std::llround(drift_ - std::copysign(kSlewDeadBandSamples, drift_)), -kMaxSlewSamples,
          kMaxSlewSamples);
      anchor_ += step;
      drift_ -= static_cast<double>(step);
      stats_.slewedSamples += step < 0 ? -step : step;
    }
  }

  std::int64_t pos = 0;
  while (pos < n) {
    std::int64_t until = n;
    if (count_ > 0) {
      const Event& event = queue_[head_];
      const std::int64_t at = SampleAt(event.stampUs) + anchor_ - bufferStart;
      if (at <= pos) {
        // Following the device's drift may have moved a start a few samples into the
        // buffer before; only a start missed by more than that is a late one.
        apply(event, pos, wallUs, at < -kMaxSlewSamples);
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

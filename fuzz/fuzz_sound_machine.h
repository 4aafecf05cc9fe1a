// The machine the sound fuzzers run on: files from memory as the sound tests give them, the
// headless machine's own voice device, and behind it the desktop machine's voice scheduler,
// which is handed every block and stop as the SDL machine hands them over and fills the
// device's buffers from them. Made anew for every input, so nothing grows from run to run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "../tests/sound/sound_test_machine.h"
#include "platform/sdl/voice_scheduler.h"

namespace gubbos::fuzz {

class FuzzSoundMachine : public soundtest::SoundTestMachine {
 public:
  // The latency the SDL machine schedules with for a 128-sample device buffer.
  FuzzSoundMachine() { scheduler.start(128 + 240); }

  bool voiceOpen() override { return HeadlessMachine::voiceOpen(); }
  void voicePlay(std::span<const std::uint8_t> samples) override {
    HeadlessMachine::voicePlay(samples);
    scheduler.play(samples, nowUs(), nowUs());
  }
  void voiceStop() override {
    HeadlessMachine::voiceStop();
    scheduler.stop(nowUs());
  }
  bool voiceBusy() override { return HeadlessMachine::voiceBusy() || scheduler.busy(nowUs()); }
  void voiceClose() override { HeadlessMachine::voiceClose(); }

  // Lets a tick's time pass, the device taking its buffers meanwhile; its clock may run
  // ahead of the machine's or behind by driftUs a buffer, as a real device's does.
  void passTick(std::int64_t driftUs = 0) {
    const std::int64_t end = nowUs() + 54'925;
    while (nowUs() < end) {
      std::array<std::uint8_t, 128> buffer{};
      deviceUs_ += 16'000 + driftUs;
      scheduler.fill(buffer, std::max<std::int64_t>(deviceUs_, 0));
      advanceBy(16'000);
    }
  }

  platform::sdl::VoiceScheduler scheduler;

 private:
  std::int64_t deviceUs_ = 0;
};

}  // namespace gubbos::fuzz

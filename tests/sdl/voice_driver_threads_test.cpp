// The voice driver called from the tick thread and the main flow at once, as the effects and
// the music would if both played: run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_machine.h"
#include "sound/voice.h"

namespace gubbos::platform::sdl {
namespace {

using namespace std::chrono_literals;

class DriverTick : public TickSink {
 public:
  explicit DriverTick(sound::Voice& voice) : voice_(voice), block_(sound::TemplateBlock()) {}
  void onTimerTick() override {
    voice_.VoiceStop();
    voice_.VoiceOutput(block_);
    ++calls;
  }
  std::atomic<int> calls{0};

 private:
  sound::Voice& voice_;
  sound::SoundBlock block_;
};

TEST(VoiceDriverThreads, TheTickAndTheMainFlowCallTheDriverOneAtATime) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlMachine machine;
  sound::Voice voice(machine);
  voice.InitVoiceOutput();
  ASSERT_EQ(voice.VoiceInitResult, 0);
  DriverTick tick(voice);
  const sound::SoundBlock block = sound::TemplateBlock();
  machine.timerInstall(&tick);
  const auto limit = std::chrono::steady_clock::now() + 60s;
  int mainCalls = 0;
  while (tick.calls.load() < 20 && std::chrono::steady_clock::now() < limit) {
    voice.VoiceStop();
    voice.VoiceOutput(block);
    ++mainCalls;
    std::this_thread::sleep_for(1ms);
  }
  machine.timerRemove();
  EXPECT_GE(tick.calls.load(), 20);
  EXPECT_GT(mainCalls, 0);
  // The last call was the main flow's start of a block.
  EXPECT_EQ(voice.VoiceStatus, 0xFFFF);
  voice.CloseVoiceDriver();
  EXPECT_EQ(voice.VoiceStatus, 0);
  EXPECT_FALSE(voice.DriverReady);
}

}  // namespace
}  // namespace gubbos::platform::sdl

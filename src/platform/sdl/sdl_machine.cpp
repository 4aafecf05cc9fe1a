// The SDL machine itself: its life, its events and its 70 Hz clock. Each device has its own
// file beside this one.
#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/sdl/host_system.h"
#include "platform/sdl/sanitizer_build.h"

namespace gubbos::platform {
namespace sdl {
namespace {

// Polls that find nothing new within one frame before each further one sleeps a little:
// a frame loop polls a few times per frame and must not be slowed, a busy wait polls
// thousands of times and must not burn a core.
constexpr int kPollsBeforeSleep = 4;

class SteadyClock final : public MachineClock {
 public:
  explicit SteadyClock(std::chrono::steady_clock::time_point epoch) : epoch_(epoch) {}
  std::int64_t nowUs() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 epoch_)
        .count();
  }
  void sleepUs(std::int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }

 private:
  std::chrono::steady_clock::time_point epoch_;
};

}  // namespace

SdlMachine::SdlMachine(std::unique_ptr<MachineClock> clock)
    : mainThread_(std::this_thread::get_id()),
      epoch_(std::chrono::steady_clock::now()),
      time_(clock ? std::move(clock) : std::make_unique<SteadyClock>(epoch_)) {
  host::CatchInterrupts();
  host::EnterDataFolder();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Gubbos");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // Windows would otherwise blur the whole window when it scales the desktop.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_Init(0);
  // Asked now, while the process has no window and no threads of its own.
  glProbe_.start();
  clock_.restart(0);
}

SdlMachine::~SdlMachine() {
  timer_.remove();
  voiceClose();
  closeVideo();
  SDL_Quit();
  host::ReleaseInterrupts();
}

std::int64_t SdlMachine::nowUs() const {
  // The time the game was held (its window away) is not the game's time.
  const std::int64_t since = holdSinceUs_.load();
  return (since != kNotHeld ? since : time_->nowUs()) - heldUs_.load();
}

void SdlMachine::sleepUs(std::int64_t us) { time_->sleepUs(us); }

// ---------------------------------------------------------------- events

void SdlMachine::requestShutdown() {
  if (shutdownPending_) return;
  shutdownPending_ = true;
  // The player asked to leave: the window goes at once, the program's own shutdown follows.
  if (window_) {
    updatePointerConfinement();
    SDL_HideWindow(window_);
  }
}

void SdlMachine::pumpEvents() {
  if (std::this_thread::get_id() != mainThread_) return;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
  }
  timer_.rethrowFailure();
  if (host::Interrupted()) requestShutdown();
  if (away() && !shutdownPending_) holdWhileAway();
  if (shutdownPending_ && !shutdownThrown_) {
    shutdownThrown_ = true;
    throw ShutdownRequest{};
  }
}

bool SdlMachine::away() const {
  return window_ != nullptr && mode_ == kModeGraphics && (focusAway_ || minimised_);
}

void SdlMachine::holdWhileAway() {
  // As the PC would be if it were switched off and on again in the same state: no retrace,
  // no tick, no sound, until the player comes back.
  holdSinceUs_.store(time_->nowUs());
  timer_.hold();
  const SDL_AudioDeviceID device = audioDevice_.load();
  if (device != 0) SDL_PauseAudioDevice(device, 1);
  updatePointerConfinement();
  ++holds_;
  while (away() && !shutdownPending_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 10)) {
      handleEvent(event);
      while (SDL_PollEvent(&event)) handleEvent(event);
    }
    if (host::Interrupted()) requestShutdown();
    // Uncovered meanwhile: the picture as it was.
    if (redraw_) present(false, nullptr);
  }
  heldUs_.store(heldUs_.load() + time_->nowUs() - holdSinceUs_.load());
  holdSinceUs_.store(kNotHeld);
  if (audioDevice_.load() != 0) {
    voice_.resync();
    SDL_PauseAudioDevice(audioDevice_.load(), 0);
  }
  timer_.resume();
  updatePointerConfinement();
}

void SdlMachine::handleEvent(const SDL_Event& event) {
  if (event.type != SDL_TEXTINPUT && event.type != SDL_TEXTEDITING) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) textForLastKey_ = false;
  }
  switch (event.type) {
    case SDL_QUIT:
      requestShutdown();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          requestShutdown();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          hasFocus_ = true;
          focusAway_ = false;
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Only a focus the window had can go away: a window that never got it (no window
          // manager) goes on.
          focusAway_ = hasFocus_;
          hasFocus_ = false;
          // Keys held when the focus went are not seen being let go.
          leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
          buttonsHeld_ = 0;
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          redraw_ = true;
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handleKey(event, true);
      break;
    case SDL_KEYUP:
      handleKey(event, false);
      break;
    case SDL_TEXTINPUT:
      handleText(event);
      break;
    case SDL_MOUSEMOTION:
      pointerToUnits(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::uint16_t bit = 0;
      if (event.button.button == SDL_BUTTON_LEFT) bit = 1;
      if (event.button.button == SDL_BUTTON_RIGHT) bit = 2;
      if (event.button.button == SDL_BUTTON_MIDDLE) bit = 4;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        buttonsHeld_ |= bit;
        buttonsPressed_ |= bit;
      } else {
        buttonsHeld_ &= static_cast<std::uint16_t>(~bit);
      }
      pointerToUnits(event.button.x, event.button.y);
      break;
    }
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && event.adevice.which == audioDevice_.load()) {
        // The output went away (unplugged): carry on with whatever device is there now.
        voiceClose();
        voiceOpen();
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- the 70 Hz clock

void SdlMachine::passRetrace(std::int64_t now) {
  retracesPassed_ += clock_.pass(now);
  emptyPolls_ = 0;
  present(false, nullptr);
}

void SdlMachine::service() {
  if (std::this_thread::get_id() != mainThread_) return;
  if (keysFromStdin_) readStdinKey();
  pumpEvents();
  const std::int64_t now = nowUs();
  if (clock_.due(now)) passRetrace(now);
}

void SdlMachine::idlePoll() {
  if (++emptyPolls_ > kPollsBeforeSleep) sleepUs(kIdleSleepUs);
}

void SdlMachine::waitRetrace() {
  lastFrameUs_ = nowUs();
  if (keysFromStdin_) readStdinKey();
  pumpEvents();
  std::int64_t now = nowUs();
  if (shutdownPending_) {
    // Leaving: nothing is shown any more, so nothing is waited for.
    clock_.pass(clock_.next());
    ++retracesPassed_;
    waited_ = clock_.passed();
  } else {
    if (clock_.due(now)) passRetrace(now);
    std::int64_t target = waited_ + 1;
    if (target <= clock_.passed()) {
      // The retrace began while the frame was still being worked on: on a fixed schedule
      // the frame is owed, so it starts at once. Long gone ones are not made up.
      if (!clock_.owed(target, now)) target = clock_.passed();
    } else {
      for (;;) {
        now = nowUs();
        const std::int64_t deadline = clock_.next();
        if (now >= deadline) break;
        sleepUs(std::min<std::int64_t>(deadline - now, 5000));
        pumpEvents();
      }
      passRetrace(now);
      target = clock_.passed();
    }
    waited_ = target;
  }
  retraceStampUs_.store(clock_.timeOf(waited_));
}

void SdlMachine::delayMs(std::uint32_t ms) {
  const std::int64_t end = nowUs() + static_cast<std::int64_t>(ms) * 1000;
  for (;;) {
    service();
    if (shutdownPending_) return;
    const std::int64_t now = nowUs();
    if (now >= end) return;
    // Wake for every retrace on the way, so the screen goes on being shown.
    sleepUs(std::min({end - now, clock_.next() - now + 50, std::int64_t{5000}}));
  }
}

}  // namespace sdl

// Under the thread sanitizer: the system's OpenGL (looked at to choose a renderer) is not
// built with it, and its own threads would be reported.
#ifdef GUBBOS_TSAN
extern "C" const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\nrace:libLLVM\nrace:libGLX_mesa.so\nrace:libglapi.so\n";
}
#endif

// Under the leak checker: the system's D-Bus library, which SDL uses on X11, keeps a few
// allocations for the life of the process.
#ifdef GUBBOS_ASAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

std::unique_ptr<Machine> MakeSdlMachine() { return std::make_unique<sdl::SdlMachine>(); }

void ReportSdlExit(Machine& machine, int exitCode) {
  if (auto* sdlMachine = dynamic_cast<sdl::SdlMachine*>(&machine)) sdlMachine->reportExit(exitCode);
}

}  // namespace gubbos::platform

// gubbos-sdl-figures: what the desktop machine's timing costs and how close it keeps to its
// schedule on this computer, now. It prints figures; it checks nothing, since they depend on
// how busy the computer is. The tests check the schedules themselves, on a virtual clock.
//
//   gubbos-sdl-figures [--tick-seconds N]
//
// Runs on the offscreen video driver and SDL_AUDIODRIVER (dummy when unset); with DISPLAY
// set it also measures the cost of the picture on that X server.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/tick_timer.h"

namespace {

using namespace gubbos::platform;
using namespace gubbos::platform::sdl;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// User and system time together, in seconds. RUSAGE_SELF covers the whole process and
// RUSAGE_THREAD just the calling thread; a single reading means little, so callers subtract two.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void OpenOffscreen(SdlMachine& machine) {
  machine.openDisplay();
  machine.setVideoMode(kModeGraphics);
  machine.setWindowSize(640, 480);
}

void RetracePace() {
  SdlMachine machine;
  OpenOffscreen(machine);
  // Starts the clock on a retrace. Otherwise the first of the 70 waits would be a partial one and
  // the total would come out short.
  machine.waitRetrace();
  const auto start = Clock::now();
  std::int64_t worst = 0;
  for (int i = 0; i < 70; ++i) {
    // A new value each time, 1 to 70, so that the picture differs from one retrace to the next.
    machine.screen()[i] = static_cast<std::uint8_t>(i + 1);
    machine.waitRetrace();
    worst = std::max(worst, machine.nowUs() - machine.lastRetraceUs());
  }
  // At 70 Hz the total should be close to one second.
  std::printf("70 retraces: %.4f s; latest return after its deadline %.1f ms\n", Seconds(start),
              worst / 1000.0);
}

void BusyPolls() {
  SdlMachine machine;
  OpenOffscreen(machine);
  const auto drawn = machine.framesDrawn();
  const double cpu = CpuSeconds(RUSAGE_THREAD);
  const auto start = Clock::now();
  int polls = 0;
  while (Seconds(start) < 0.5) {
    // Flips bits of one pixel per poll, going round the 64000 of the screen, so there is fresh
    // picture content to show throughout the loop.
    machine.screen()[polls % 64000] ^= 0x55;
    machine.keyWaiting();
    machine.mouseState();
    ++polls;
  }
  // Processor time over the nominal half second: 0.1 s used prints as 20 %. It is this thread's
  // time alone, so work done on other threads is not in it.
  std::printf("busy poll loop: %d polls in 0.5 s, %.1f %% of a core, %lld frames shown\n", polls,
              (CpuSeconds(RUSAGE_THREAD) - cpu) / 0.5 * 100,
              static_cast<long long>(machine.framesDrawn() - drawn));
  const auto delayStart = Clock::now();
  machine.delayMs(100);
  std::printf("delayMs(100): %.1f ms\n", Seconds(delayStart) * 1000);
}

void BlockStartLatency() {
  SdlMachine machine;
  OpenOffscreen(machine);
  if (!machine.voiceOpen()) {
    std::printf("block-start latency: no sound device\n");
    return;
  }
  // As in the game: the device opens at start-up, the title's music comes after the intro.
  machine.delayMs(3000);
  std::vector<std::uint8_t> block(1000, 100);
  for (int i = 0; i < 200; ++i) {
    // Four retraces at 70 Hz are about 57 ms, so the 200 blocks take some 11 seconds.
    for (int k = 0; k < 4; ++k) machine.waitRetrace();
    machine.voiceStop();
    machine.voicePlay(block);
  }
  // Gives the last block time to reach the callback before the figures are read.
  machine.delayMs(200);
  const auto stats = machine.voiceStats();
  // The means below divide by this count.
  if (stats.blocksStarted == 0) {
    std::printf("block-start latency: no block started\n");
    return;
  }
  std::printf(
      "block-start latency (voicePlay to the callback taking the first sample), %s driver: "
      "mean %.1f ms, min %.1f ms, max %.1f ms over %lld blocks; schedule latency %lld samples; "
      "late starts %lld\n",
      SDL_GetCurrentAudioDriver(), stats.latencySumUs / 1000.0 / stats.blocksStarted,
      stats.latencyMinUs / 1000.0, stats.latencyMaxUs / 1000.0,
      static_cast<long long>(stats.blocksStarted),
      static_cast<long long>(machine.voiceLatencySamples()),
      static_cast<long long>(stats.lateStarts));
  std::printf(
      "stamp to first sample (the block's retrace to the callback taking it): mean %.1f ms, "
      "max %.1f ms\n",
      stats.stampLatencySumUs / 1000.0 / stats.blocksStarted, stats.stampLatencyMaxUs / 1000.0);
}

// Notes how late each tick arrives against the time it was due. The room is reserved up front and
// ticks beyond it are dropped, so the list never reallocates inside the tick and delays what is
// being measured.
class JitterSink : public TickSink {
 public:
  explicit JitterSink(std::size_t capacity) { lateUs.reserve(capacity); }
  void onTimerTick() override {
    if (lateUs.size() < lateUs.capacity())
      lateUs.push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - TickTimer::currentTickTime())
              .count());
  }
  std::vector<double> lateUs;
};

void TickJitter(int seconds) {
  TickTimer timer;
  // Ticks come about 18.2 times a second, so 20 a second and 100 over is ample: 10 seconds reserve
  // 300 places for some 182 ticks.
  JitterSink sink(static_cast<std::size_t>(seconds) * 20 + 100);
  timer.install(&sink);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  // Ticks append to the list while this thread sleeps, so the timer is removed before the list is
  // read.
  timer.remove();
  std::vector<double> late = sink.lateUs;
  if (late.empty()) return;
  std::sort(late.begin(), late.end());
  double sum = 0;
  for (double v : late) sum += v;
  // The sorted list is indexed directly: with 182 ticks the median is entry 91 and p99 is entry
  // 182 * 99 / 100 = 180. Neither index can reach the size of a list that is not empty.
  std::printf(
      "tick jitter over %zu ticks: mean %.0f us, median %.0f us, p99 %.0f us, max %.0f us\n",
      late.size(), sum / late.size(), late[late.size() / 2], late[late.size() * 99 / 100],
      late.back());
}

// Three seconds of a moving picture at 70 Hz; the share of a core the process used.
double CpuShareAt70Hz(SdlMachine& machine) {
  machine.setVideoMode(kModeGraphics);
  // Colour ramps over all 256 entries, with components kept within 0 to 63: entry 200 gets 50, 13
  // and 8. Each index write is followed by its three components in order.
  for (int i = 0; i < 256; ++i) {
    machine.dacWriteIndex(static_cast<std::uint8_t>(i));
    machine.dacWriteData(static_cast<std::uint8_t>(i / 4));
    machine.dacWriteData(static_cast<std::uint8_t>(63 - i / 4));
    machine.dacWriteData(static_cast<std::uint8_t>(i % 64));
  }
  auto screen = machine.screen();
  // Lets the start-up work pass before measuring begins.
  for (int i = 0; i < 10; ++i) machine.waitRetrace();
  const double cpu = CpuSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  // 210 frames are three seconds at 70 Hz. The sum wraps at 256, and since it grows by one per
  // frame, every pixel changes every time.
  for (int frame = 0; frame < 210; ++frame) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        screen[y * kScreenWidth + x] = static_cast<std::uint8_t>(x + y + frame);
    machine.mouseState();
    machine.keyWaiting();
    machine.waitRetrace();
  }
  // Processor seconds per second of real time, over all threads, so it can exceed 1.
  return (CpuSeconds(RUSAGE_SELF) - cpu) / Seconds(start);
}

// Measures SDL's own choice of renderer first, then OpenGL by request. The variable has to be set
// before the machine opens its display, hence a new machine for each round.
void PictureCost() {
  for (const char* renderer : {"", "opengl"}) {
    if (*renderer) {
      setenv("SDL_RENDER_DRIVER", renderer, 1);
    } else {
      unsetenv("SDL_RENDER_DRIVER");
    }
    SdlMachine machine;
    // SDL may fall back to another renderer than the one asked for; that round is skipped, so no
    // figure is printed under the wrong heading.
    if (!machine.openDisplay() || (*renderer && machine.rendererName() != renderer)) continue;
    const ViewRect view = machine.viewRect();
    const double share = CpuShareAt70Hz(machine);
    std::printf("CPU at 70 Hz on %s, %s renderer, %dx%d picture: %.1f %% of a core\n",
                machine.videoDriver().c_str(), machine.rendererName().c_str(), view.w, view.h,
                share * 100);
  }
  unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace

int main(int argc, char** argv) {
  int tickSeconds = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tick-seconds") == 0 && i + 1 < argc) {
      // Takes the following argument as the value. Text that is not a number reads as 0 and is
      // raised to 1.
      tickSeconds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--tick-seconds N]\n", argv[0]);
      return 2;
    }
  }
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset.
  const bool onX = display != nullptr && *display != '\0';
  // The last argument decides who wins: 0 keeps a sound driver the user has chosen, while 1 on the
  // next line replaces any video driver. Both must be set before the first machine is made.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  RetracePace();
  BusyPolls();
  BlockStartLatency();
  TickJitter(tickSeconds);
  if (onX) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    PictureCost();
  }
  return 0;
}

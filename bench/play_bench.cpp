// One frame of play at its busiest: 40 gubbos, 11 explosions and the crosshair drawn into a
// real level, the view copied, the panel redrawn, everything taken out again and advanced.
// The retrace wait is left out; what is left must fit easily into a 70 Hz frame.
#include <benchmark/benchmark.h>

#include <array>

#include "gameplay/play_loop.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace {

using namespace gubbos;

struct Busy {
  platform::HeadlessMachine machine{[] {
    platform::HeadlessOptions o;
    o.dataDir = GUBBOS_DATA_DIR;
    o.seed = 1;
    return o;
  }()};
  shell::Program program{machine};
  gameplay::Play& play = program.play;

  struct Start {
    std::int16_t x;
    std::uint16_t y;
    std::uint8_t job, step;
  };
  std::array<Start, 41> starts{};

  Busy() {
    shell::StartModules(program);
    shell::LoadResources(program);
    program.timer.SetTickProc(&program.effects, 1);
    play.SetUpLevel(1);
    play.HatchCountdown = 0;
    machine.moveMouse(150, 80);
    const std::uint8_t jobs[] = {gameplay::WalkRight, gameplay::WalkLeft, gameplay::Fall,
                                 gameplay::Dying};
    for (int n = 1; n <= gameplay::kGubboCount; ++n) {
      starts[static_cast<std::size_t>(n)] = {static_cast<std::int16_t>(40 + 7 * n),
                                             static_cast<std::uint16_t>(60 + n % 9), jobs[n % 4],
                                             static_cast<std::uint8_t>(n % 2)};
    }
  }

  // Back to the same crowd every frame, so that every frame does the same work.
  void Reset() {
    for (int n = 1; n <= gameplay::kGubboCount; ++n) {
      gameplay::Gubbo& g = play.gubbos.Record(n);
      const Start& s = starts[static_cast<std::size_t>(n)];
      g.Used = true;
      g.Init = 0;
      g.X = s.x;
      g.Y = s.y;
      g.Job = s.job;
      g.Step = s.step;
    }
    for (int n = 1; n <= gameplay::kObjectSlots; ++n) {
      play.weapons.Slot(n) = {static_cast<std::int16_t>(55 * n - 40),
                              static_cast<std::int16_t>(20 + 7 * n), 0,
                              gameplay::ObjectKind::Explosion};
    }
  }
};

void BM_PlayFrame(benchmark::State& state) {
  Busy busy;
  for (auto _ : state) {
    busy.Reset();
    busy.play.FrameBeforeRetrace();
    busy.play.FrameAfterRetrace();
    benchmark::DoNotOptimize(busy.play.OutCount);
  }
  busy.program.timer.RemoveTickHook();
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

void BM_UpdateGubbos(benchmark::State& state) {
  Busy busy;
  for (auto _ : state) {
    busy.Reset();
    busy.play.gubbos.UpdateGubbos();
    benchmark::DoNotOptimize(busy.play.OutCount);
  }
  busy.program.timer.RemoveTickHook();
}
BENCHMARK(BM_UpdateGubbos)->Unit(benchmark::kMicrosecond);

}  // namespace

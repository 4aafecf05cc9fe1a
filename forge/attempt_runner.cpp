/*
 * Runs the whole program on a headless machine and gathers figures from its play state. Two hooks
 * steer it: the result hook takes the figures the moment the level is decided, and the retrace
 * hook records tracks and throws a shutdown request at the frame cap. That exception unwinds the
 * main body back to here. If no result came first, the figures are taken after the unwinding
 * instead, and the result stays Running.
 */
#include "attempt_runner.h"

#include <array>
#include <memory>

#include "gameplay/level_table.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace gubbos::forge {

AttemptOutcome RunAttempt(const std::filesystem::path& dataDir, const AttemptOptions& options,
                          bool withTrace) {
  platform::HeadlessOptions machineOptions;
  machineOptions.dataDir = dataDir.string();
  machineOptions.seed = options.seed;
  auto machine = std::make_unique<platform::HeadlessMachine>(machineOptions);
  auto program = std::make_unique<shell::Program>(*machine);
  gameplay::Play& play = program->play;

  AttemptOutcome out;
  program->hooks.startLevel = static_cast<std::uint8_t>(options.level);
  std::vector<std::array<int, 2>> track;
  auto finish = [&] {
    out.frames = play.FrameCount;
    out.in = play.InCount;
    for (int n = 1; n <= gameplay::kGubboCount; ++n)
      if (play.gubbos.Record(n).Used) {
        ++out.stillThere;
        const gameplay::Gubbo& g = play.gubbos.Record(n);
        if (g.InLevel()) out.stillAt.push_back({n, g.X, g.Y});
      }
    int gone = 0;
    // Only the level's own gubbos count as gone, since records past its count were never in use.
    // With 10 in the level, 6 records free and 4 reached the computer, 2 fell out.
    for (int n = 1; n <= gameplay::Level(options.level).GubboCount; ++n)
      if (!play.gubbos.Record(n).Used) ++gone;
    out.fellOut = gone - out.in;
    out.palette = play.PlayPalette;
    // Without world rows there is nothing to copy, and the trace stays empty.
    if (withTrace && program->world.WorldRows[0]) {
      Canvas world(graphics::kWorldWidth, graphics::kWorldHeight);
      for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) world.Set(x, y, program->world.At(x, y));
      for (const auto& [x, y] : track) world.Set(x, y, 15);
      out.trace = std::move(world);
    }
  };
  bool finished = false;
  program->hooks.onResult = [&](std::uint8_t, gameplay::PlayResult result) {
    out.result = result;
    finish();
    finished = true;
  };
  std::uint32_t lastFrame = 0;
  machine->onRetrace = [&](std::int64_t) {
    // Retraces also pass without a new frame of play; skipping them gives each gubbo one track
    // point per frame.
    if (play.FrameCount == lastFrame) return;
    lastFrame = play.FrameCount;
    if (options.playOnPastLoss) play.GubbosNeeded = 255;
    if (withTrace) {
      for (int n = 1; n <= gameplay::kGubboCount; ++n) {
        const gameplay::Gubbo& g = play.gubbos.Record(n);
        if (g.InLevel()) track.push_back({g.X + 9, g.Y + 18});
      }
    }
    if (lastFrame >= options.frameCap) throw platform::ShutdownRequest{};
  };
  try {
    shell::StartModules(*program);
    shell::MainBody(*program);
  } catch (const platform::ShutdownRequest&) {
    // The request can arrive before start-up has installed the timer, so the hook is removed only
    // if it is there.
    if (program->timer.Installed) program->timer.RemoveTickHook();
  }
  machine->onRetrace = nullptr;
  // Figures already taken at the result are kept, not overwritten with the state at shutdown.
  if (!finished) finish();
  return out;
}

}  // namespace gubbos::forge

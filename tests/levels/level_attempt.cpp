/*
 * Plays one level attempt on a headless machine and reports how it went. PlayAttempt starts the
 * whole program with a chosen level and seed, and its retrace callback does the watching: it
 * samples positions, writes screenshots, enforces the frame cap and drives the optional player.
 * When the run ends or is cut off, the samples become the lingering list and, on request, a trace
 * picture drawn over a saved copy of the world.
 */
#include "levels/level_attempt.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/png_writer.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/headless_run.h"

namespace gubbos::testing {

using gameplay::PlayResult;

namespace {

// Gubbo centres are sampled this often for the lingering report.
constexpr std::uint32_t kSampleFrames = 10;

// History of one gubbo over the attempt. The frame numbers mean something only once seen is true.
struct Track {
  std::uint32_t enteredAt = 0, lastSeenAt = 0;
  bool seen = false;
  std::vector<std::array<int, 3>> samples;  // frame, centre column, centre row
};

}  // namespace

std::string ResultText(PlayResult result) {
  switch (result) {
    case PlayResult::Lost:
      return "Lost";
    case PlayResult::Won:
      return "Won";
    case PlayResult::Aborted:
      return "Aborted";
    case PlayResult::Killed:
      return "Killed";
    case PlayResult::Running:
      return "still running";
  }
  // Reached only by a value outside the named results, because each case above returns.
  return "?";
}

AttemptReport PlayAttempt(const AttemptPlan& plan) {
  platform::HeadlessOptions options;
  options.dataDir = ForgedDataDir();
  options.seed = plan.seed;
  auto machine = std::make_unique<platform::HeadlessMachine>(options);
  // Built on machine and declared after it, so it is destroyed first and does not outlive what it
  // refers to.
  auto program = std::make_unique<shell::Program>(*machine);
  const gameplay::Play& play = program->play;

  AttemptReport report;
  program->hooks.startLevel = plan.level;
  std::vector<std::uint8_t> world;
  // Copies the world into a plain 640 by 150 array for the trace picture. It does nothing without
  // a trace path or when the first world row is missing, and a later call overwrites the earlier
  // copy.
  auto keepWorld = [&] {
    if (plan.tracePng.empty() || !program->world.WorldRows[0]) return;
    world.resize(640 * 150);
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 640; ++x)
        world[std::size_t(y) * 640 + std::size_t(x)] = program->world.At(x, y);
    }
  };
  program->hooks.onResult = [&](std::uint8_t, PlayResult result) {
    report.result = result;
    keepWorld();
  };

  std::unique_ptr<ReferencePlayer> player;
  if (plan.withPlayer) {
    ReferencePlayerSettings settings = plan.player;
    // The plan's seed replaces any handSeed in the player settings, so one number fixes both the
    // game and the player's hand.
    settings.handSeed = plan.seed;
    player = std::make_unique<ReferencePlayer>(*machine, *program, plan.level, settings);
  }
  // Records are numbered from 1, so the extra slot lets n index directly and entry 0 stays unused.
  std::array<Track, gameplay::kGubboCount + 1> tracks{};
  std::uint32_t lastFrame = 0;
  int lastMouseX = -1, lastMouseY = -1;
  machine->onRetrace = [&](std::int64_t) {
    // Several retraces can fall within one game frame. This guard samples once per new frame,
    // while the player below is called on each retrace.
    if (play.FrameCount > lastFrame) {
      lastFrame = play.FrameCount;
      if (!report.firstInAt && play.InCount > 0) report.firstInAt = lastFrame;
      for (int n = 1; n <= gameplay::kGubboCount; ++n) {
        const gameplay::Gubbo& g = play.gubbos.Record(n);
        // A gubbo outside the level keeps its old lastSeenAt. If it came back, enteredAt would
        // stay at the first entry, so the span would include the gap.
        if (!g.InLevel()) continue;
        Track& t = tracks[static_cast<std::size_t>(n)];
        if (!t.seen) {
          t.seen = true;
          t.enteredAt = lastFrame;
        }
        t.lastSeenAt = lastFrame;
        if (lastFrame % kSampleFrames == 0) t.samples.push_back({int(lastFrame), g.X + 9, g.Y + 9});
      }
      const int mx = program->mouse.MouseX, my = program->mouse.MouseY;
      // The first frame has no earlier position to compare with, so -1 keeps it from counting as a
      // jump.
      if (lastMouseX >= 0) {
        const double d = std::hypot(mx - lastMouseX, my - lastMouseY);
        // Straight-line distance, rounded up: a move of 3 by 4 counts as 5, and 1 by 1 as 2.
        report.largestPolledStep = std::max(report.largestPolledStep, int(std::ceil(d)));
      }
      lastMouseX = mx;
      lastMouseY = my;
      for (const auto& [frame, path] : plan.shots) {
        // The frame must match exactly, so a shot is not taken if FrameCount passes its number
        // between two retraces.
        if (frame == lastFrame) machine->writePng(path);
      }
      // Thrown from inside the machine's callback to unwind the running program into the catch
      // below. It comes after the sampling and shots, so the capped frame is still recorded, but
      // the player no longer acts on it.
      if (lastFrame >= plan.frameCap) throw platform::ShutdownRequest{};
    }
    if (player) player->OnRetrace();
  };

  try {
    shell::StartModules(*program);
    report.exitCode = shell::MainBody(*program);
  } catch (const platform::ShutdownRequest&) {
    // The cap: the attempt is left where it stands.
    keepWorld();
    // The exception left the main body midway, so the tick hook may still be on. It has to come
    // off before program and its timer are destroyed.
    if (program->timer.Installed) program->timer.RemoveTickHook();
  }
  // The callback refers to locals that are destroyed before machine, so it is taken off before
  // they go.
  machine->onRetrace = nullptr;

  report.frames = play.FrameCount;
  report.inCount = play.InCount;
  report.outCount = play.OutCount;
  report.ammoLeft = play.Ammo;
  if (player) report.player = player->stats();
  for (int n = 1; n <= gameplay::kGubboCount; ++n) {
    const Track& t = tracks[static_cast<std::size_t>(n)];
    // Strictly more than a minute counts. The unsigned subtraction cannot wrap, because lastSeenAt
    // starts equal to enteredAt and only grows.
    if (!t.seen || t.lastSeenAt - t.enteredAt <= kFramesPerMinute) continue;
    LingeringGubbo l;
    l.record = n;
    l.enteredAt = t.enteredAt;
    l.lastSeenAt = t.lastSeenAt;
    // The box starts inside out, so the first sample sets all four sides through min and max.
    l.left = l.top = 1 << 20;
    l.right = l.bottom = -(1 << 20);
    for (const auto& [frame, x, y] : t.samples) {
      // Only samples from the last minute before lastSeenAt enter the box, so it shows where the
      // gubbo stayed and not the way it came.
      if (std::uint32_t(frame) + kFramesPerMinute < t.lastSeenAt) continue;
      l.left = std::min(l.left, x);
      l.right = std::max(l.right, x);
      l.top = std::min(l.top, y);
      l.bottom = std::max(l.bottom, y);
    }
    report.lingering.push_back(l);
  }
  if (!world.empty()) {
    for (int n = 1; n <= gameplay::kGubboCount; ++n) {
      const Track& t = tracks[static_cast<std::size_t>(n)];
      for (const auto& [frame, x, y] : t.samples) {
        // Centres can lie outside the 640 by 150 world, and such a point would write to the wrong
        // pixel or past the array.
        if (x >= 0 && x < 640 && y >= 0 && y < 150)
          world[std::size_t(y) * 640 + std::size_t(x)] = 15;
      }
      // Uses the same one-minute limit as the lingering list, so the 3 by 3 blocks mark the last
      // sampled positions of the gubbos reported there.
      if (!t.samples.empty() && t.lastSeenAt - t.enteredAt > kFramesPerMinute) {
        const auto& [frame, x, y] = t.samples.back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && px < 640 && py >= 0 && py < 150)
              world[std::size_t(py) * 640 + std::size_t(px)] = 12;
          }
        }
      }
    }
    graphics::testing::WriteIndexedPng(plan.tracePng, world.data(), play.PlayPalette.data(), 2, 640,
                                       150);
  }
  return report;
}

}  // namespace gubbos::testing

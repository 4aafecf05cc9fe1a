#include "route_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "level_setup.h"
#include "levels.h"
#include "png_preview.h"
#include "shell/level_table.h"
#include "sim/player.h"
#include "sprite_sheet.h"
#include "title.h"

namespace gubbos::forge {

namespace {

sim::Attempt MakeAttempt(int level, const Canvas& world, std::uint32_t seed) {
  std::array<std::vector<std::uint8_t>, 4> hatch;
  for (int k = 0; k < 4; ++k) hatch[static_cast<std::size_t>(k)] = HatchFrame(k).pixels;
  const LevelPlaces& p = kLevelPlaces[static_cast<std::size_t>(level)];
  const auto& entry = shell::Level(level);
  return sim::Attempt(level, world.pixels, hatch, p.hatchX, p.hatchY, p.spawnX, p.spawnY,
                      p.computerX, p.computerY, entry.GubboCount, entry.GubbosNeeded, p.ammo, seed);
}

const char* Name(sim::Result r) {
  switch (r) {
    case sim::Result::Lost:
      return "lost";
    case sim::Result::Won:
      return "won";
    case sim::Result::Killed:
      return "killed";
    case sim::Result::Running:
      return "running";
  }
  return "?";
}

}  // namespace

void ReportRoutes(const std::optional<std::filesystem::path>& previewDir) {
  constexpr int kSeeds = 20;
  constexpr int kMaxFrames = 70 * 60 * 5;
  for (int level = 1; level <= 10; ++level) {
    LevelWorld lw = ForgeLevel(level);
    Canvas world = AssembledWorld(level, lw);
    int lost = 0, won = 0;
    std::vector<int> lossFrames;
    int bottom = 0, computer = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      sim::Outcome o = sim::RunAlone(MakeAttempt(level, world, seed), kMaxFrames);
      if (o.result == sim::Result::Lost || o.result == sim::Result::Killed) {
        ++lost;
        lossFrames.push_back(o.frames);
      }
      bottom += o.bottom;
      computer += o.computer;
    }
    // Played on past the loss: gubbos that never reach the computer nor leave the world are
    // jammed somewhere.
    int leftBehind = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds && level != 10; ++seed) {
      sim::Attempt a = MakeAttempt(level, world, seed);
      a.needed = 255;
      while (a.result == sim::Result::Running && a.frame < 70 * 60 * 3) a.Frame();
      for (int n = 1; n <= 40; ++n) leftBehind += a.gubbos[n].Used ? 1 : 0;
    }
    std::sort(lossFrames.begin(), lossFrames.end());
    int pw = 0;
    int presses = 0, ammoLeft = 0;
    sim::PlayerSkill skill;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      sim::Attempt a = MakeAttempt(level, world, seed);
      sim::Outcome o = sim::RunPlayer(a, kMaxFrames, skill);
      if (o.result == sim::Result::Won) ++pw;
      presses += o.presses;
      (void)ammoLeft;
    }
    std::printf(
        "level %2d: alone lost %2d/%d (median %5.1f s, slowest %5.1f s), fell out %.1f, in "
        "%.1f per run, %d left behind | player won %2d/%d, %.0f clicks\n",
        level, lost, kSeeds, lossFrames.empty() ? 0.0 : lossFrames[lossFrames.size() / 2] / 70.0,
        lossFrames.empty() ? 0.0 : lossFrames.back() / 70.0, bottom / double(kSeeds),
        computer / double(kSeeds), leftBehind, pw, kSeeds, presses / double(kSeeds));
    (void)won;
    (void)Name;
    if (previewDir) {
      // tracks of every gubbo of one attempt left alone, the stairs as they end up
      sim::Attempt a = MakeAttempt(level, world, 1);
      Canvas trace = world;
      while (a.result == sim::Result::Running && a.frame < kMaxFrames) {
        a.Frame();
        for (int n = 1; n <= 40; ++n)
          if (a.InLevel(a.gubbos[n])) trace.Set(a.gubbos[n].X + 9, a.gubbos[n].Y + 18, 15);
      }
      for (int i = 0; i < 640 * 150; ++i)
        if (a.px[static_cast<std::size_t>(i)] == 6) trace.pixels[static_cast<std::size_t>(i)] = 6;
      WritePng(*previewDir / ("route" + std::to_string(level) + ".png"), trace, lw.palette, 2);
    }
  }
}

}  // namespace gubbos::forge

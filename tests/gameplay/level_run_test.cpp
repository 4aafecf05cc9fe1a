// Whole attempts at the forge's levels on the headless machine, watched frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gameplay/play_loop.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace gubbos::gameplay {
namespace {

struct LevelRun : ::testing::Test {
  platform::HeadlessMachine machine{[] {
    platform::HeadlessOptions o;
    o.dataDir = GUBBOS_DATA_DIR;
    o.seed = 20260101;
    return o;
  }()};
  shell::Program program{machine};
  Play& play = program.play;

  LevelRun() {
    shell::StartModules(program);
    EXPECT_TRUE(shell::LoadResources(program));
    program.timer.SetTickProc(&program.effects, 1);
  }

  // Called at every retrace of the attempt; the play state is the previous frame's.
  std::function<void()> watch;

  PlayResult Attempt(std::uint8_t level) {
    machine.onRetrace = [this](std::int64_t) {
      if (watch) watch();
    };
    const PlayResult result = play.PlayLevel(level);
    machine.onRetrace = nullptr;
    return result;
  }
};

TEST_F(LevelRun, LeftAloneLevelOneIsLost) {
  std::map<int, std::uint32_t> enteredAt;  // record -> frames done when first seen in
  int furthestX = 0;
  watch = [&] {
    for (int n = 1; n <= kGubboCount; ++n) {
      const Gubbo& g = play.gubbos.Record(n);
      if (g.InLevel() && !enteredAt.count(n)) enteredAt[n] = play.FrameCount;
      if (g.InLevel()) furthestX = std::max<int>(furthestX, g.X);
    }
  };
  EXPECT_EQ(Attempt(1), PlayResult::Lost);
  EXPECT_GE(play.InCount, 5);
  EXPECT_GT(furthestX, 500);
  ASSERT_GE(enteredAt.size(), 5u);
  for (const auto& [n, frames] : enteredAt) EXPECT_EQ(frames, 10u * n + 7) << n;
  // The end sequence: silence, hook off, cursor hidden, palette black.
  EXPECT_TRUE(program.effects.VoicesIdle());
  EXPECT_FALSE(machine.timerInstalled());
  EXPECT_FALSE(machine.cursorVisible());
  const auto dac = machine.dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t c) { return c == 0; }));
}

// A player who picks the machine gun and then fires only while a gubbo is under the
// crosshair, scrolling with the mini-map to follow the one it hunts.
TEST_F(LevelRun, ShootingEveryGubboWinsLevelOne) {
  int presses = 0;
  // The shot aimed at the last retrace lands in the frame after this one: leave that gubbo.
  const Gubbo* inFlight = nullptr;
  watch = [&] {
    if (play.Result != PlayResult::Running) return;
    if (play.SelectedWeapon != kMachineGun) {
      machine.moveMouse(18, 167);
      machine.setButtons(1);
      return;
    }
    const Gubbo* target = nullptr;
    for (int n = 1; n <= kGubboCount && !target; ++n) {
      const Gubbo& g = play.gubbos.Record(n);
      if (g.InLevel() && g.Job != Dying && &g != inFlight) target = &g;
    }
    inFlight = nullptr;
    if (!target) {
      machine.setButtons(0);
      machine.moveMouse(160, 100);
      return;
    }
    const int cx = target->X + 9;
    const int cy = target->Y + 9;
    if (cx < play.ScrollX + 20 || cx > play.ScrollX + 300) {
      // Centre the view on it through the mini-map.
      machine.moveMouse(266 + (cx - 160) / 10, 170);
      machine.setButtons(1);
      return;
    }
    machine.moveMouse(cx - play.ScrollX, cy);
    machine.setButtons(1);
    inFlight = target;
    ++presses;
  };
  EXPECT_EQ(Attempt(1), PlayResult::Won);
  EXPECT_EQ(play.InCount, 0);
  EXPECT_EQ(play.OutCount, 0);
  EXPECT_TRUE(play.AllEntered);
  EXPECT_LE(50 - play.Ammo[kMachineGun], 15 + 3);  // hardly a shot wasted
  EXPECT_GT(presses, 0);
}

TEST_F(LevelRun, TheWorldIsBuiltFromTheLevelsPictures) {
  auto world = [&](int x, int y) { return program.world.At(x, y); };
  const std::uint8_t* picture = program.resources.PictureBuffer.data();
  play.SetUpLevel(1);
  program.timer.RemoveTickHook();
  // The second picture is still in the buffer: it gave the right half.
  for (int y = 0; y < 150; y += 3) {
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(world(320 + x, y), picture[y * 320 + x]);
  }
  EXPECT_EQ(play.PlayPalette[12 * 3], program.resources.GamePalette[12 * 3]);
  EXPECT_EQ(play.PlayPalette[0], program.image.LastPalette[0]);
  play.SetUpLevel(10);
  program.timer.RemoveTickHook();
  int drawn = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x < 160 || x >= 480) {
        ASSERT_EQ(world(x, y), 0) << x << "," << y;
      } else if (!(x >= LevelSetup[10].HatchX && x < LevelSetup[10].HatchX + 39 &&
                   y >= LevelSetup[10].HatchY && y < LevelSetup[10].HatchY + 29)) {
        ASSERT_EQ(world(x, y), picture[y * 320 + x - 160]) << x << "," << y;
        drawn += world(x, y) != 0;
      }
    }
  }
  EXPECT_GT(drawn, 1000);
  const auto& opened = machine.openedFiles();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "NOT USED"), 0);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "GUB10-1.GRF"), 1);
}

TEST_F(LevelRun, LeftAloneTheFinaleKillsThePlayer) {
  std::uint32_t wokeAt = 0;
  std::uint8_t redBeforeTheFade = 0;
  watch = [&] {
    if (play.FiringEnabled && wokeAt == 0) wokeAt = play.FrameCount;
    if (play.Result == PlayResult::Running) redBeforeTheFade = machine.dac()[0];
  };
  EXPECT_EQ(Attempt(10), PlayResult::Killed);
  EXPECT_EQ(play.FinaleCountdown, 0);
  EXPECT_EQ(play.ScrollX, 160);
  EXPECT_GT(wokeAt, 17u + 20u);
  // The countdown runs in the waking frame and in every frame after it.
  EXPECT_EQ(play.FrameCount, wokeAt + 126);
  EXPECT_GE(redBeforeTheFade, 62);
}

}  // namespace
}  // namespace gubbos::gameplay

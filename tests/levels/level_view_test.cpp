// Every level on the real program: the view and the panel appear, the hatch opens with its
// creak, and the mini-map's outline follows the scroll (and stays put in the finale).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/headless_run.h"

namespace gubbos::testing {
namespace {

struct Seen {
  bool creakAtHatch = false;
  bool panelShown = false;
  bool viewShown = false;
  int outlineBefore = -1, outlineAfter = -1;  // left column of the mini-map outline
};

// Left column of the colour-12 outline on the mini-map's top row, or -1.
int OutlineLeft(const std::span<std::uint8_t, platform::kScreenBytes> screen) {
  for (int x = 250; x <= 313; ++x)
    if (screen[160 * 320 + static_cast<std::size_t>(x)] == 12 &&
        screen[189 * 320 + static_cast<std::size_t>(x)] == 12)
      return x;
  return -1;
}

class LevelView : public ::testing::TestWithParam<int> {};

TEST_P(LevelView, ViewPanelHatchAndMiniMap) {
  const int level = GetParam();
  const std::string data = ForgedDataDir();
  if (!std::filesystem::exists(std::filesystem::path(data) / "GUB1-1.GRF"))
    GTEST_SKIP() << "no forged data in " << data;
  platform::HeadlessOptions options;
  options.dataDir = data;
  options.seed = 11;
  platform::HeadlessMachine machine(options);
  auto program = std::make_unique<shell::Program>(machine);
  program->hooks.startLevel = static_cast<std::uint8_t>(level);
  const gameplay::Play& play = program->play;
  const auto& creak = program->effects.SampleSlots[1].bytes;
  const char* shots = std::getenv("GUBBOS_LEVEL_SHOTS");  // a folder for a look at each level

  Seen seen;
  std::uint32_t lastFrame = 0;
  machine.onRetrace = [&](std::int64_t) {
    if (play.FrameCount == lastFrame) return;
    lastFrame = play.FrameCount;
    auto screen = machine.screen();
    if (lastFrame == 2) {
      for (int v = 1; v <= 2; ++v)
        if (program->effects.EffectVoices[static_cast<std::size_t>(v)].data == creak.data())
          seen.creakAtHatch = true;
    }
    if (lastFrame == 20) {
      // Panel rows as the picture has them, outside the texts and the mini-map.
      seen.panelShown = true;
      for (int x = 0; x < 320; ++x) {
        if (screen[150 * 320 + static_cast<std::size_t>(x)] !=
            program->resources.PanelImage[static_cast<std::size_t>(x)])
          seen.panelShown = false;
      }
      int distinct = 0;
      std::array<bool, 256> used{};
      for (std::size_t i = 0; i < 150 * 320; ++i)
        if (!used[screen[i]]) used[screen[i]] = true, ++distinct;
      seen.viewShown = distinct > 8;
      seen.outlineBefore = OutlineLeft(screen);
      if (shots) machine.writePng(std::string(shots) + "/level" + std::to_string(level) + ".png");
      for (int i = 0; i < 5; ++i) machine.typeKey(77, 0);  // cursor right, one a frame
    }
    if (lastFrame == 40) {
      seen.outlineAfter = OutlineLeft(screen);
      throw platform::ShutdownRequest{};
    }
  };
  try {
    shell::StartModules(*program);
    shell::MainBody(*program);
  } catch (const platform::ShutdownRequest&) {
    if (program->timer.Installed) program->timer.RemoveTickHook();
  }
  machine.onRetrace = nullptr;

  EXPECT_TRUE(seen.creakAtHatch);
  EXPECT_TRUE(seen.panelShown);
  EXPECT_TRUE(seen.viewShown);
  const int start = gameplay::LevelSetup[static_cast<std::size_t>(level)].ScrollX;
  EXPECT_EQ(seen.outlineBefore, 250 + start / 10);
  EXPECT_EQ(seen.outlineAfter, level == 10 ? 266 : 250 + (start + 50) / 10);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelView, ::testing::Range(1, 11));

}  // namespace
}  // namespace gubbos::testing

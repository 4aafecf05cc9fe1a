// Start-up cuts the sprite set and the panel out of the sprite sheet: every cell taken from
// its place on the sheet, byte for byte, and the game palette is the sheet's.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "e2e/fixture_data.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/headless_run.h"

namespace gubbos::e2e {
namespace {

// True when the block equals the sheet's w x h rectangle at (x, y).
bool CutFrom(std::span<const std::uint8_t> block, int x, int y, int w, int h) {
  if (block.size() != static_cast<std::size_t>(w * h)) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (block[static_cast<std::size_t>(j * w + i)] != SheetColour(x + i, y + j)) return false;
  return true;
}

TEST(SpriteSet, EveryCellAndThePanelComeFromTheirPlacesOnTheSheet) {
  gubbos::testing::ScratchDir data;
  MakeFixtureData(data.path());
  platform::HeadlessOptions options;
  options.dataDir = data.path().string();
  options.endAtRetrace = 20;  // well inside the intro, long after the cutting
  platform::HeadlessMachine machine(options);
  auto program = std::make_unique<shell::Program>(machine);
  try {
    shell::StartModules(*program);
    shell::MainBody(*program);
  } catch (const platform::ShutdownRequest&) {
  }
  const gameplay::Resources& r = program->resources;

  for (int k = 0; k <= 16; ++k) {
    const int x = k <= 12 ? 1 + 20 * k : 161 + 20 * (k - 13);
    const int y = k <= 12 ? 1 : 21;
    EXPECT_TRUE(CutFrom(r.GubboFrames[static_cast<std::size_t>(k)], x, y, 19, 19)) << "gubbo " << k;
  }
  EXPECT_TRUE(CutFrom(r.CrosshairSprite, 1, 21, 19, 19));
  for (int k = 0; k < 6; ++k)
    EXPECT_TRUE(CutFrom(r.BombFrames[static_cast<std::size_t>(k)], 21 + 20 * k, 21, 19, 19)) << k;
  EXPECT_TRUE(CutFrom(r.MineSprite, 141, 21, 19, 19));
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(CutFrom(r.HatchFrames[static_cast<std::size_t>(k)], 1 + 40 * k, 41, 39, 29)) << k;
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(CutFrom(r.ExplosionFrames[static_cast<std::size_t>(k)], 1 + 50 * k, 71, 49, 39))
        << k;
  EXPECT_TRUE(CutFrom(r.PanelImage, 0, 150, 320, 50));
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ(r.GamePalette[static_cast<std::size_t>(i)], SheetPalette(i)) << i;
}

}  // namespace
}  // namespace gubbos::e2e

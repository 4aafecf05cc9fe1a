// Without a sound card the whole game runs, silent, and says nothing about it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/startup.h"
#include "support/headless_run.h"

namespace gubbos::e2e {
namespace {

TEST(NoSoundCard, ALevelIsPlayedSilentlyWithNoMessage) {
  const std::string data = gubbos::testing::ForgedDataDir();
  if (!std::filesystem::exists(std::filesystem::path(data) / "knirk.smp"))
    GTEST_SKIP() << "no forged data in " << data;
  gubbos::testing::RunSettings settings;
  settings.dataDir = data;
  settings.level = 1;
  settings.sound = false;
  settings.seed = 7;
  settings.frames = 20000;
  auto run = gubbos::testing::RunScript("", settings);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0], "result 1 Lost");  // the attempt ran to its end, tick and all
  EXPECT_EQ(run.console, std::string(shell::kClosingLine) + "\n\n");
  EXPECT_TRUE(run.machine->playedBlocks().empty());
}

}  // namespace
}  // namespace gubbos::e2e

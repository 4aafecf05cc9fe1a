// Every level's routes work with the real program on the forged pictures: left alone the
// level is lost, and however long it runs, no gubbo jams anywhere.
#include <gtest/gtest.h>

#include <string>

#include "attempt_runner.h"
#include "support/headless_run.h"

namespace gubbos::forge::testing {
namespace {

constexpr std::uint32_t kSeeds = 20;

class LevelRouteTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelRouteTest, LeftAloneTheLevelIsLost) {
  const int level = GetParam();
  const auto loss = level == 10 ? gameplay::PlayResult::Killed : gameplay::PlayResult::Lost;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const AttemptOutcome o =
        RunAttempt(gubbos::testing::ForgedDataDir(), {level, seed, 70 * 60 * 5, false});
    EXPECT_EQ(o.result, loss) << "level " << level << " seed " << seed << " after " << o.frames
                              << " frames, " << o.in << " in";
  }
}

// Played on past the loss, every gubbo ends in the computer or out of the world: no level has
// a place where gubbos jam for good (two staircases crossing, a staircase too close to the top
// of the world, a ledge under a ceiling).
TEST_P(LevelRouteTest, NoGubboIsLeftBehind) {
  const int level = GetParam();
  if (level == 10) return;  // the finale's gubbos stand and fire until the end
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const AttemptOutcome o =
        RunAttempt(gubbos::testing::ForgedDataDir(), {level, seed, 70 * 60 * 3, true});
    std::string where;
    for (const auto& [n, x, y] : o.stillAt)
      where += " gubbo " + std::to_string(n) + " at " + std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(o.stillThere, 0) << "level " << level << " seed " << seed << ": " << o.in << " in, "
                               << o.fellOut << " fell out after " << o.frames << " frames;"
                               << where;
    EXPECT_EQ(o.result, gameplay::PlayResult::Won) << "level " << level << " seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRouteTest, ::testing::Range(1, 11));

}  // namespace
}  // namespace gubbos::forge::testing

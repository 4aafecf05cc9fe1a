// Every level is playable by the gubbos' own rules: left alone it is lost, a careful player
// wins it. The model these runs use is checked against the game's own gubbo code.
#include <gtest/gtest.h>

#include "forge/forge_data.h"
#include "gameplay/play_fixture.h"
#include "sim/player.h"

namespace gubbos::forge::testing {
namespace {

constexpr int kSeeds = 20;
constexpr int kFiveMinutes = 70 * 60 * 5;

class LevelRouteTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelRouteTest, LeftAloneTheLevelIsLost) {
  const int level = GetParam();
  int lost = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    sim::Outcome o = sim::RunAlone(MakeAttempt(level, seed), kFiveMinutes);
    if (o.result == sim::Result::Lost || o.result == sim::Result::Killed) ++lost;
  }
  EXPECT_EQ(lost, kSeeds) << "level " << level;
}

// However long it takes, every gubbo left alone ends in the computer or out of the world: no
// level has a place where gubbos jam for good (two staircases crossing, a staircase too
// close to the top of the world, a ledge under a ceiling).
TEST_P(LevelRouteTest, NoGubboIsLeftBehind) {
  const int level = GetParam();
  if (level == 10) return;  // the finale's gubbos stand and fire until the end
  constexpr int kThreeMinutes = 70 * 60 * 3;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    sim::Attempt a = MakeAttempt(level, seed);
    a.needed = 255;  // play on past the loss
    while (a.result == sim::Result::Running && a.frame < kThreeMinutes) a.Frame();
    for (int n = 1; n <= 40; ++n) {
      const sim::Gubbo& g = a.gubbos[n];
      EXPECT_FALSE(g.Used) << "level " << level << " seed " << seed << ": gubbo " << n
                           << " still at " << g.X << "," << g.Y << " (job " << int(g.Job)
                           << ") after three minutes";
    }
  }
}

TEST_P(LevelRouteTest, ACarefulPlayerWinsIt) {
  const int level = GetParam();
  sim::PlayerSkill skill;  // about five clicks a second
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    sim::Outcome o = sim::RunPlayer(MakeAttempt(level, seed), kFiveMinutes, skill);
    EXPECT_EQ(o.result, sim::Result::Won) << "level " << level << " seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRouteTest, ::testing::Range(1, 11));

// The model against the game: the same world, the same random numbers, record by record.
struct ModelAgreesWithGame : gameplay::testing::PlayFixture, ::testing::WithParamInterface<int> {};

TEST_P(ModelAgreesWithGame, GubboRecordsMatchFrameByFrame) {
  const int level = GetParam();
  const std::uint32_t seed = 7;
  sim::Attempt model = MakeAttempt(level, seed);
  model.DrawHatch(0);
  model.HatchCountdown = 0;
  const LevelPlaces& p = kLevelPlaces[static_cast<std::size_t>(level)];
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 640; ++x)
      program.world.At(x, y) = model.px[static_cast<std::size_t>(y) * 640 + x];
  play.Level = static_cast<std::uint8_t>(level);
  play.SpawnX = static_cast<std::int16_t>(p.spawnX);
  play.SpawnY = static_cast<std::int16_t>(p.spawnY);
  play.ComputerX = static_cast<std::int16_t>(p.computerX);
  play.ComputerY = static_cast<std::int16_t>(p.computerY);
  play.GubbosNeeded = shell::Level(level).GubbosNeeded;
  play.FiringEnabled = level != 10;
  program.random.state = seed;
  gubbos.SetUpTable(static_cast<std::uint8_t>(level), shell::Level(level).GubboCount);
  model.random.state = program.random.state;
  // the model set its own table up from the seed; start both from the game's table
  for (int n = 1; n <= 40; ++n) {
    const auto& g = gubbos.Record(n);
    model.gubbos[n] = {g.Used, g.X, g.Y, g.Init, g.Job, g.Step};
  }
  for (int frame = 1; frame <= 1500; ++frame) {
    gubbos.UpdateGubbos();
    model.UpdateGubbos();
    for (int n = 1; n <= 40; ++n) {
      const auto& g = gubbos.Record(n);
      const sim::Gubbo& m = model.gubbos[n];
      ASSERT_EQ(g.Used, m.Used) << "frame " << frame << " gubbo " << n;
      if (!g.Used) continue;
      ASSERT_EQ(g.X, m.X) << "frame " << frame << " gubbo " << n;
      ASSERT_EQ(g.Y, m.Y) << "frame " << frame << " gubbo " << n;
      ASSERT_EQ(g.Job, m.Job) << "frame " << frame << " gubbo " << n;
      ASSERT_EQ(g.Step, m.Step) << "frame " << frame << " gubbo " << n;
    }
    ASSERT_EQ(play.InCount, model.InCount) << "frame " << frame;
  }
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(program.world.At(x, y), model.px[static_cast<std::size_t>(y) * 640 + x])
          << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Levels, ModelAgreesWithGame, ::testing::Range(1, 11));

}  // namespace
}  // namespace gubbos::forge::testing

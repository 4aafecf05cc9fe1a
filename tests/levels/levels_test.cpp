// Every level can be lost and can be won: the real program on the headless machine goes from
// start-up straight into one attempt, left alone or played by the reference player through
// the mouse, over a set of seeds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "gameplay/level_table.h"
#include "levels/level_attempt.h"

namespace gubbos::testing {
namespace {

using gameplay::PlayResult;

constexpr std::array<std::uint32_t, 10> kSeeds{1,      7,       42,       1234,    99991,
                                               314159, 2718281, 20260101, 0x5EEDu, 0xFFFFFFFFu};

// Left alone, an attempt is over long before this.
constexpr std::uint32_t kLossWithin = 3 * kFramesPerMinute;

std::string Where(const LingeringGubbo& l) {
  return "gubbo " + std::to_string(l.record) + " stayed from frame " + std::to_string(l.enteredAt) +
         " to " + std::to_string(l.lastSeenAt) + " around (" + std::to_string(l.left) + "," +
         std::to_string(l.top) + ")-(" + std::to_string(l.right) + "," + std::to_string(l.bottom) +
         ")";
}

class EveryLevel : public ::testing::TestWithParam<int> {
 protected:
  std::uint8_t level() const { return static_cast<std::uint8_t>(GetParam()); }
};

TEST_P(EveryLevel, LeftAloneItIsLost) {
  const PlayResult loss = level() == 10 ? PlayResult::Killed : PlayResult::Lost;
  for (const std::uint32_t seed : kSeeds) {
    AttemptPlan plan = LeftAlone(level(), seed);
    plan.frameCap = kLossWithin;
    const AttemptReport r = PlayAttempt(plan);
    EXPECT_EQ(r.exitCode, 0) << "seed " << seed;
    EXPECT_EQ(r.result, loss) << "seed " << seed << ": " << ResultText(r.result) << " after "
                              << r.frames << " frames, " << int(r.inCount) << " in";
    for (const LingeringGubbo& l : r.lingering)
      ADD_FAILURE() << "seed " << seed << ": " << Where(l);
    if (level() != 10) {
      EXPECT_GE(r.inCount, gameplay::Level(level()).GubbosNeeded) << "seed " << seed;
      EXPECT_TRUE(r.firstInAt.has_value()) << "seed " << seed;
      // All the ammunition is still there: nobody touched the mouse.
      for (std::size_t w = 0; w < 4; ++w) {
        EXPECT_EQ(r.ammoLeft[w], gameplay::LevelSetup[level()].Ammo[w]) << "seed " << seed;
      }
    }
  }
}

// Levels 1-9 the good player wins on every seed; the finale only sometimes, and every attempt
// at it ends with the row stopped or the countdown run out.
TEST_P(EveryLevel, TheReferencePlayerWinsIt) {
  const ReferencePlayerSettings pace;
  const bool finale = level() == 10;
  int won = 0;
  for (const std::uint32_t seed : kSeeds) {
    const AttemptReport r = PlayAttempt(Played(level(), seed));
    EXPECT_EQ(r.exitCode, 0) << "seed " << seed;
    const std::string what = "seed " + std::to_string(seed) + ": " + ResultText(r.result) +
                             " after " + std::to_string(r.frames) + " frames, " +
                             std::to_string(r.inCount) + " in, ammunition left " +
                             std::to_string(r.ammoLeft[0]) + " " + std::to_string(r.ammoLeft[1]) +
                             " " + std::to_string(r.ammoLeft[2]) + " " +
                             std::to_string(r.ammoLeft[3]);
    if (finale) {
      EXPECT_TRUE(r.result == PlayResult::Won || r.result == PlayResult::Killed) << what;
    } else {
      EXPECT_EQ(r.result, PlayResult::Won) << what;
    }
    won += r.result == PlayResult::Won ? 1 : 0;
    EXPECT_LT(r.inCount, gameplay::Level(level()).GubbosNeeded) << "seed " << seed;
    // It played as a person plays: the hand never moved faster than it can, and it took its
    // time over every choice.
    EXPECT_GT(r.player.presses, 0) << "seed " << seed;
    EXPECT_LE(r.player.longestStep, pace.pointerSpeed) << "seed " << seed;
    EXPECT_GE(r.player.closestChoices, pace.decisionFrames) << "seed " << seed;
  }
  EXPECT_GE(won, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace gubbos::testing

// The long run behind the levels' table: many seeds per level, left alone and played, with
// the figures printed. Run it with
//   gubbos_tests --gtest_also_run_disabled_tests --gtest_filter='*LevelSweep*'
// GUBBOS_SWEEP_SEEDS sets the number of seeds (default 50), GUBBOS_SWEEP_LEVELS a list of
// levels such as "3,4,7" (default all ten); GUBBOS_SWEEP_TRACES names a folder for a picture of
// every attempt left alone, with the gubbos' tracks; GUBBOS_SWEEP_PLAYER="speed,decision,
// reaction,tap" changes the reference player's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_attempt.h"

namespace gubbos::testing {
namespace {

std::vector<int> SweepLevels() {
  std::vector<int> levels;
  const char* list = std::getenv("GUBBOS_SWEEP_LEVELS");
  if (list != nullptr) {
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
      if (!item.empty()) levels.push_back(std::stoi(item));
    }
  }
  if (levels.empty()) {
    for (int level = 1; level <= 10; ++level) levels.push_back(level);
  }
  return levels;
}

std::uint32_t SweepSeeds() {
  const char* n = std::getenv("GUBBOS_SWEEP_SEEDS");
  return n != nullptr ? static_cast<std::uint32_t>(std::stoul(n)) : 50u;
}

ReferencePlayerSettings SweepPlayer() {
  ReferencePlayerSettings settings;
  const char* text = std::getenv("GUBBOS_SWEEP_PLAYER");
  if (text == nullptr) return settings;
  std::stringstream in(text);
  std::vector<int> v;
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoi(item));
  if (v.size() > 0) settings.pointerSpeed = v[0];
  if (v.size() > 1) settings.decisionFrames = v[1];
  if (v.size() > 2) settings.reactionFrames = v[2];
  if (v.size() > 3) settings.tapFrames = v[3];
  return settings;
}

std::string Spread(std::vector<std::uint32_t> frames) {
  if (frames.empty()) return "-";
  std::sort(frames.begin(), frames.end());
  char text[96];
  std::snprintf(text, sizeof text, "%u/%u/%u (%.1f/%.1f/%.1f s)", frames.front(),
                frames[frames.size() / 2], frames.back(), frames.front() / 70.0,
                frames[frames.size() / 2] / 70.0, frames.back() / 70.0);
  return text;
}

TEST(LevelSweep, DISABLED_EveryLevelOverManySeeds) {
  const std::uint32_t seeds = SweepSeeds();
  std::printf(
      "| level | seeds | lost alone | frames to lose min/median/max | first gubbo in "
      "min/median/max | won by the player | ammo left min (mg, bomb, mine, gun) | ammo left "
      "median |\n");
  for (int level : SweepLevels()) {
    const auto lvl = static_cast<std::uint8_t>(level);
    const gameplay::PlayResult expectedLoss =
        level == 10 ? gameplay::PlayResult::Killed : gameplay::PlayResult::Lost;
    int lost = 0, won = 0;
    std::vector<std::uint32_t> lossFrames, firstIn;
    std::array<std::vector<int>, 4> ammo;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
      AttemptSpec aloneSpec = LeftAlone(lvl, seed);
      const char* traces = std::getenv("GUBBOS_SWEEP_TRACES");
      if (traces != nullptr) {
        aloneSpec.tracePng = std::string(traces) + "/level" + std::to_string(level) + "-seed" +
                             std::to_string(seed) + ".png";
      }
      AttemptReport alone = PlayAttempt(aloneSpec);
      if (alone.result == expectedLoss) {
        ++lost;
        lossFrames.push_back(alone.frames);
      } else {
        std::printf("level %d seed %u alone: %s after %u frames, %u in\n", level, seed,
                    ResultText(alone.result).c_str(), alone.frames, alone.inCount);
      }
      if (alone.firstInAt) firstIn.push_back(*alone.firstInAt);
      for (const LingeringGubbo& l : alone.lingering) {
        std::printf(
            "level %d seed %u: gubbo %d stayed from frame %u to %u around (%d,%d)-(%d,%d)\n", level,
            seed, l.record, l.enteredAt, l.lastSeenAt, l.left, l.top, l.right, l.bottom);
      }
      AttemptSpec playedSpec = Played(lvl, seed);
      playedSpec.player = SweepPlayer();
      AttemptReport played = PlayAttempt(playedSpec);
      if (played.result == gameplay::PlayResult::Won) {
        ++won;
        for (std::size_t w = 0; w < 4; ++w) ammo[w].push_back(played.ammoLeft[w]);
      } else {
        std::printf("level %d seed %u played: %s after %u frames, %u in, ammo %u %u %u %u\n", level,
                    seed, ResultText(played.result).c_str(), played.frames, played.inCount,
                    played.ammoLeft[0], played.ammoLeft[1], played.ammoLeft[2], played.ammoLeft[3]);
      }
    }
    std::string minAmmo, medianAmmo;
    for (auto& a : ammo) {
      std::sort(a.begin(), a.end());
      if (!minAmmo.empty()) {
        minAmmo += ", ";
        medianAmmo += ", ";
      }
      minAmmo += a.empty() ? "-" : std::to_string(a.front());
      medianAmmo += a.empty() ? "-" : std::to_string(a[a.size() / 2]);
    }
    std::printf("| %d | %u | %d/%u | %s | %s | %d/%u | %s | %s |\n", level, seeds, lost, seeds,
                Spread(lossFrames).c_str(), Spread(firstIn).c_str(), won, seeds, minAmmo.c_str(),
                medianAmmo.c_str());
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace gubbos::testing

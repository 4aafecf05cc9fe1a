// The long run behind the levels' difficulty table: many seeds per level, left alone and played
// by each profile of the reference player (casual, good, one-trick), with the share of wins
// printed. Run it with
//   gubbos_tests --gtest_also_run_disabled_tests --gtest_filter='*LevelSweep*'
// GUBBOS_SWEEP_SEEDS sets the number of seeds (default 30), GUBBOS_SWEEP_LEVELS a list of
// levels such as "3,4,7" (default all ten), GUBBOS_SWEEP_PROFILES a list of profiles (default
// "casual,good,one-trick"); GUBBOS_SWEEP_TRACES names a folder for a picture of every attempt
// left alone, with the gubbos' tracks; GUBBOS_SWEEP_VERBOSE=1 prints every attempt that went
// against the table's expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "levels/level_attempt.h"

namespace gubbos::testing {
namespace {

std::vector<std::string> List(const char* name, const char* fallback) {
  const char* text = std::getenv(name);
  std::stringstream in(text != nullptr ? text : fallback);
  std::vector<std::string> items;
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

std::uint32_t SweepSeeds() {
  const char* n = std::getenv("GUBBOS_SWEEP_SEEDS");
  return n != nullptr ? static_cast<std::uint32_t>(std::stoul(n)) : 30u;
}

// Runs every job on a few threads; each attempt has its own machine and program.
template <typename Job>
void RunAll(int jobs, const Job& job) {
  std::atomic<int> next{0};
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int i = next++; i < jobs; i = next++) job(i);
    });
  }
  for (auto& t : pool) t.join();
}

TEST(LevelSweep, DISABLED_EveryLevelOverManySeeds) {
  const std::uint32_t seeds = SweepSeeds();
  const auto profiles = List("GUBBOS_SWEEP_PROFILES", "casual,good,one-trick");
  const bool verbose = std::getenv("GUBBOS_SWEEP_VERBOSE") != nullptr;
  std::string header = "| level | seeds | lost alone |";
  for (const auto& name : profiles) header += " won by " + name + " |";
  std::printf("%s\n", header.c_str());
  for (const auto& item : List("GUBBOS_SWEEP_LEVELS", "1,2,3,4,5,6,7,8,9,10")) {
    const int level = std::stoi(item);
    const auto lvl = static_cast<std::uint8_t>(level);
    const gameplay::PlayResult expectedLoss =
        level == 10 ? gameplay::PlayResult::Killed : gameplay::PlayResult::Lost;
    const int columns = 1 + static_cast<int>(profiles.size());
    std::vector<AttemptReport> reports(static_cast<std::size_t>(columns) * seeds);
    RunAll(static_cast<int>(reports.size()), [&](int i) {
      const int column = i / static_cast<int>(seeds);
      const std::uint32_t seed = static_cast<std::uint32_t>(i) % seeds + 1;
      AttemptPlan plan = column == 0 ? LeftAlone(lvl, seed) : Played(lvl, seed);
      if (column > 0) {
        plan.player =
            ReferencePlayerSettings::Named(profiles[static_cast<std::size_t>(column - 1)]);
      }
      const char* traces = std::getenv("GUBBOS_SWEEP_TRACES");
      if (column == 0 && traces != nullptr) {
        plan.tracePng = std::string(traces) + "/level" + std::to_string(level) + "-seed" +
                        std::to_string(seed) + ".png";
      }
      reports[static_cast<std::size_t>(i)] = PlayAttempt(plan);
    });
    std::string row = "| " + std::to_string(level) + " | " + std::to_string(seeds) + " |";
    for (int column = 0; column < columns; ++column) {
      int count = 0;
      for (std::uint32_t s = 0; s < seeds; ++s) {
        const AttemptReport& r = reports[static_cast<std::size_t>(column) * seeds + s];
        const bool hit =
            column == 0 ? r.result == expectedLoss : r.result == gameplay::PlayResult::Won;
        count += hit ? 1 : 0;
        if (verbose && !hit) {
          std::printf(
              "level %d seed %u %s: %s after %u frames, %u in, %u out, ammo %u %u %u %u\n", level,
              s + 1, column == 0 ? "alone" : profiles[static_cast<std::size_t>(column - 1)].c_str(),
              ResultText(r.result).c_str(), r.frames, r.inCount, r.outCount, r.ammoLeft[0],
              r.ammoLeft[1], r.ammoLeft[2], r.ammoLeft[3]);
        }
        if (column == 0) {
          for (const LingeringGubbo& l : r.lingering) {
            std::printf(
                "level %d seed %u: gubbo %d stayed from frame %u to %u around (%d,%d)-(%d,%d)\n",
                level, s + 1, l.record, l.enteredAt, l.lastSeenAt, l.left, l.top, l.right,
                l.bottom);
          }
        }
      }
      char cell[48];
      std::snprintf(cell, sizeof cell, " %d/%u (%.0f %%) |", count, seeds, 100.0 * count / seeds);
      row += cell;
    }
    std::printf("%s\n", row.c_str());
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace gubbos::testing

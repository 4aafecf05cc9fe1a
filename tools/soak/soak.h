// The soak: the real program on the headless machine, fed a long random but repeatable stream
// of careless input, watched at every retrace for crashes, hangs, stuck screens and broken
// state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "soak/soak_player.h"
#include "soak/soak_screens.h"

namespace gubbos::soak {

struct SoakOptions {
  std::string dataDir = ".";
  std::uint64_t seed = 1;
  double gameSeconds = 180;  // virtual time to play, over as many program runs as it takes
  // The screen and the program's state unchanged this long, input or not, is a stuck program.
  // Longer than every wait the game has and every pause the player takes.
  std::int64_t stuckRetraces = 3500;
  // Wall seconds without one retrace of virtual time: a real hang. Ends the process.
  double watchdogSeconds = 120;
  PlayerSettings player;
  // End early, once every screen, level and result has been seen and minGameSeconds passed.
  bool stopWhenCovered = false;
  double minGameSeconds = 0;
  std::vector<platform::FileFault> fileFaults;  // reads of these files go wrong
  std::string shotsDir;                         // first sight of each screen and failures as PNG
  double progressEverySeconds = 0;              // game seconds between progress lines; 0: none
  double memoryEverySeconds = 600;              // game seconds between memory samples
  std::function<void(const std::string&)> log;  // progress lines
};

struct MemorySample {
  double gameSeconds = 0;
  long vmRssKb = -1;
  long vmHwmKb = -1;
  long long heapInUseBytes = -1;  // malloc's count of bytes handed out; -1 where unknown
};

struct Failure {
  std::string kind;  // stuck, exit, escaped, invariant, level, flow
  int run = 0;
  std::int64_t retrace = 0;
  Screen screen = Screen::Text;
  std::string message;
};

struct SoakReport {
  std::uint64_t seed = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  int runs = 0;        // program starts
  int cleanQuits = 0;  // runs the player ended with Esc on the title screen
  std::array<std::int64_t, kScreenCount> screenVisits{};
  std::array<std::int64_t, kScreenCount> screenRetraces{};
  std::array<std::int64_t, 11> attemptsPerLevel{};                // index = level
  std::array<std::array<std::int64_t, 4>, 11> resultsPerLevel{};  // [level][PlayResult]
  std::int64_t attempts = 0;
  std::int64_t playFrames = 0;
  std::array<std::int64_t, 4> ammoSpent{};
  std::int64_t inspectorOpenings = 0;
  std::int64_t soundBlocksInPlay = 0;   // non-silent blocks while an attempt ran
  std::int64_t soundBlocksOnTitle = 0;  // non-silent blocks under the title
  double longestWallPerGameSecond = 0;
  PlayerCounts player;
  std::vector<MemorySample> memory;  // first: warmed up in the first run; last: at the end
  std::vector<Failure> failures;
};

SoakReport RunSoak(const SoakOptions& options);
// What the soak never reached: screens (all but text and transition), levels, results, and
// the player's codes, pauses and inspector edits.
std::vector<std::string> MissingCoverage(const SoakReport& report);
std::string FormatReport(const SoakReport& report);

MemorySample ReadMemory(double gameSeconds);

}  // namespace gubbos::soak

// gubbos-soak: hours of careless play on the headless machine, then a report of what was
// reached and what went wrong.
//
//   gubbos-soak --hours 3 --seed 7
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "soak/soak.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: gubbos-soak [--hours H | --minutes M] [--seed S] [--data DIR]\n"
               "                   [--shots DIR] [--stuck RETRACES] [--watchdog SECONDS]\n"
               "                   [--progress MINUTES] [--memory MINUTES] [--quiet]\n"
               "Plays the game on the headless machine for H hours of game time with random\n"
               "but repeatable input from seed S, and reports screens and levels reached,\n"
               "results, failures and memory. Exit code 1 when anything failed.\n");
}

#ifdef GUBBOS_DATA_DIR
constexpr const char* kDefaultData = GUBBOS_DATA_DIR;
#else
constexpr const char* kDefaultData = ".";
#endif

}  // namespace

int main(int argc, char** argv) {
  gubbos::soak::SoakOptions options;
  options.dataDir = kDefaultData;
  options.gameSeconds = 3600;
  options.progressEverySeconds = 600;
  options.memoryEverySeconds = 3600;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Hands out the argument after the current option and advances the shared index i, so the loop
    // does not read that value as an option of its own. When an option stands last with nothing
    // after it, this prints the usage and ends the process with code 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    // The std::sto* calls throw std::invalid_argument for text that is no number and
    // std::out_of_range for one too large. Both derive from std::exception, so one handler covers
    // the numeric options.
    try {
      if (arg == "--hours") {
        options.gameSeconds = std::stod(value()) * 3600;
      } else if (arg == "--minutes") {
        // Converted to seconds, the unit SoakOptions uses: 90 minutes becomes 5400.
        options.gameSeconds = std::stod(value()) * 60;
      } else if (arg == "--seed") {
        options.seed = std::stoull(value());
      } else if (arg == "--data") {
        options.dataDir = value();
      } else if (arg == "--shots") {
        options.shotsDir = value();
      } else if (arg == "--stuck") {
        options.stuckRetraces = std::stoll(value());
      } else if (arg == "--watchdog") {
        options.watchdogSeconds = std::stod(value());
      } else if (arg == "--progress") {
        options.progressEverySeconds = std::stod(value()) * 60;
      } else if (arg == "--memory") {
        options.memoryEverySeconds = std::stod(value()) * 60;
      } else if (arg == "--quiet") {
        quiet = true;
      } else {
        Usage();
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "gubbos-soak: bad value for %s\n", std::string(arg).c_str());
      return 2;
    }
  }
  // Checked before the soak starts, so a mistyped path ends with code 2 and is not confused with
  // code 1, a soak that found failures.
  if (!std::filesystem::is_directory(options.dataDir)) {
    std::fprintf(stderr, "gubbos-soak: no data directory %s\n", options.dataDir.c_str());
    return 2;
  }
  if (!options.shotsDir.empty()) std::filesystem::create_directories(options.shotsDir);
  if (!quiet) {
    // Progress goes to stderr and the report to stdout, so the report can be redirected without
    // progress lines mixed in.
    options.log = [](const std::string& line) { std::cerr << "gubbos-soak: " << line << "\n"; };
  }
  const gubbos::soak::SoakReport report = gubbos::soak::RunSoak(options);
  std::cout << gubbos::soak::FormatReport(report);
  return report.failures.empty() ? 0 : 1;
}

// The whole program on a headless machine, the way gubbos-headless runs it: scripted input,
// screenshots and dumps at chosen retraces, the console and the results as a log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_machine.h"

namespace gubbos::platform {

// The exit code of a run whose program let the end of the run or another exception escape.
inline constexpr int kEscapedExitCode = 70;

struct HeadlessRunPlan {
  std::string script;                 // input-script text
  std::optional<std::uint8_t> level;  // play this level's attempt right after start-up
  std::vector<std::pair<std::int64_t, std::string>> shots;   // retrace, PNG path
  int shotWidth = kScreenWidth, shotHeight = kScreenHeight;  // the shots' size in pixels
  std::vector<std::pair<std::int64_t, std::string>> dumps;   // retrace, raw dump path
  std::string logPath;                                       // empty: no log file
  std::string wavPath;                                       // empty: no WAV file
};

struct HeadlessRunResult {
  int exitCode = 0;
  std::vector<std::string> results;  // "result LEVEL NAME", one per attempt
  std::string log;                   // console text, results, "exit CODE"
  std::vector<std::string> notes;    // what went wrong around the run (for standard error)
};

// Parses plan.script (std::runtime_error on a bad line, before anything runs), runs the
// program on `machine` and writes the files asked for. Shots and dumps are taken at the start
// of their retrace; those the run never reached show the screen as the program left it.
HeadlessRunResult RunHeadless(HeadlessMachine& machine, const HeadlessRunPlan& plan);

// Lost, Won, Aborted, Killed.
std::string ResultName(std::uint8_t result);

}  // namespace gubbos::platform

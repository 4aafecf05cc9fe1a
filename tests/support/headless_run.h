// End-to-end runs for tests: the whole program on the headless machine, from an input script,
// either in this process (the machine stays for inspection) or through the gubbos-headless tool.
//
//   auto run = gubbos::testing::RunScript("10 key f1\n200 key esc\n", {.frames = 400});
//   EXPECT_EQ(run.exitCode, 0);
//   EXPECT_EQ(run.logLines.back(), "exit 0");
//   run.machine->presentedPixels() ...
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/headless/headless_run.h"
#include "support/scratch_dir.h"

namespace gubbos::testing {

inline std::string ForgedDataDir() {
#ifdef GUBBOS_DATA_DIR
  return GUBBOS_DATA_DIR;
#else
  return ".";
#endif
}

struct RunSettings {
  std::string dataDir = ForgedDataDir();
  std::optional<std::int64_t> frames;  // end the run at this retrace
  std::optional<std::uint32_t> seed;
  std::optional<std::uint8_t> level;  // play this level right after start-up
  bool mouse = true, vga = true, sound = true;
  std::vector<platform::FileFault> fileFaults;
  std::int64_t idleLimitUs = platform::kDefaultIdleLimitUs;
};

struct ScriptRun {
  int exitCode = 0;
  std::string console;
  std::vector<std::string> logLines;  // console lines, "result LEVEL NAME" lines, "exit CODE"
  std::vector<std::string> results;   // the "result LEVEL NAME" lines alone
  std::vector<std::string> notes;     // what the tool would print on standard error
  std::unique_ptr<platform::HeadlessMachine> machine;  // as the run left it
};

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline platform::HeadlessOptions MachineOptions(const RunSettings& s) {
  platform::HeadlessOptions o;
  o.dataDir = s.dataDir;
  o.endAtRetrace = s.frames;
  o.seed = s.seed;
  o.mouse = s.mouse;
  o.vga = s.vga;
  o.sound = s.sound;
  o.fileFaults = s.fileFaults;
  o.idleLimitUs = s.idleLimitUs;
  return o;
}

// In this process. `prepare` may set up the machine further (onRetrace, addEvents) before the
// run starts. A bad script throws std::runtime_error.
template <typename Prepare>
ScriptRun RunScript(const std::string& script, const RunSettings& settings, Prepare prepare) {
  ScriptRun run;
  run.machine = std::make_unique<platform::HeadlessMachine>(MachineOptions(settings));
  prepare(*run.machine);
  platform::HeadlessRunPlan plan;
  plan.script = script;
  plan.level = settings.level;
  auto result = platform::RunHeadless(*run.machine, plan);
  run.exitCode = result.exitCode;
  run.console = run.machine->console();
  run.logLines = SplitLines(result.log);
  run.results = result.results;
  run.notes = result.notes;
  return run;
}

inline ScriptRun RunScript(const std::string& script, const RunSettings& settings = {}) {
  return RunScript(script, settings, [](platform::HeadlessMachine&) {});
}

struct ToolRun {
  int exitCode = -1;
  std::string out;                    // standard output
  std::string err;                    // standard error
  std::vector<std::string> logLines;  // the --log file, when it was written
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the gubbos-headless tool with `args`; when `script` is given it becomes --script, and a
// --log is added unless args already has one.
inline ToolRun RunTool(std::vector<std::string> args,
                       const std::optional<std::string>& script = {}) {
  ScratchDir scratch;
  if (script) {
    scratch.write("script.txt", *script);
    args.push_back("--script");
    args.push_back(scratch.file("script.txt"));
  }
  std::string logPath = scratch.file("run.log");
  bool ownLog = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--log" && i + 1 < args.size()) {
      logPath = args[i + 1];
      ownLog = false;
    }
  }
  if (ownLog) {
    args.push_back("--log");
    args.push_back(logPath);
  }
#ifdef GUBBOS_HEADLESS_BIN
  std::string command = ShellQuote(GUBBOS_HEADLESS_BIN);
#else
  std::string command = "gubbos-headless";
#endif
  for (const std::string& a : args) command += " " + ShellQuote(a);
  command +=
      " >" + ShellQuote(scratch.file("out.txt")) + " 2>" + ShellQuote(scratch.file("err.txt"));
  ToolRun run;
  int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = scratch.read("out.txt");
  run.err = scratch.read("err.txt");
  std::ifstream log(logPath, std::ios::binary);
  if (log) {
    std::ostringstream text;
    text << log.rdbuf();
    run.logLines = SplitLines(text.str());
  }
  return run;
}

}  // namespace gubbos::testing

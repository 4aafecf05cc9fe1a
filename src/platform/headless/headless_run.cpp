/*
 * Plays one scripted run of the program on a headless machine and gathers its results, exit code,
 * log and notes. The script is queued before the program starts; pictures and dumps are taken from
 * the capture callback while it runs, and those still outstanding are taken after it ends,
 * together with the sound. A file that cannot be written adds a note and does not stop the run.
 */
#include "platform/headless/headless_run.h"

#include <cstdio>
#include <exception>

#include "shell/program.h"

namespace gubbos::platform {

std::string ResultName(std::uint8_t result) {
  switch (static_cast<gameplay::PlayResult>(result)) {
    case gameplay::PlayResult::Lost:
      return "Lost";
    case gameplay::PlayResult::Won:
      return "Won";
    case gameplay::PlayResult::Aborted:
      return "Aborted";
    case gameplay::PlayResult::Killed:
      return "Killed";
    case gameplay::PlayResult::Running:
      return "Running";
  }
  // Reached for a value that no case names; to_string gives its digits.
  return std::to_string(result);
}

HeadlessRunResult RunHeadless(HeadlessMachine& machine, const HeadlessRunPlan& plan) {
  HeadlessRunResult out;
  // Outside the try block, so the exception for a bad script line goes to the caller before the
  // program starts.
  machine.addEvents(ParseInputScript(plan.script));

  std::vector<bool> shotTaken(plan.shots.size()), dumpTaken(plan.dumps.size());
  // Takes what is due at this retrace, or with `final` everything not yet taken. An entry is
  // marked before it is written, so a failed write is not tried again.
  auto capture = [&](std::int64_t retrace, bool final) {
    for (std::size_t i = 0; i < plan.shots.size(); ++i) {
      auto& [at, path] = plan.shots[i];
      if (shotTaken[i] || (at != retrace && !final)) continue;
      shotTaken[i] = true;
      if (!machine.writePng(path, plan.shotWidth, plan.shotHeight))
        out.notes.push_back("cannot write " + path);
    }
    for (std::size_t i = 0; i < plan.dumps.size(); ++i) {
      auto& [at, path] = plan.dumps[i];
      if (dumpTaken[i] || (at != retrace && !final)) continue;
      dumpTaken[i] = true;
      if (!machine.writeDump(path)) out.notes.push_back("cannot write " + path);
    }
  };
  if (!plan.shots.empty() || !plan.dumps.empty()) {
    machine.onCapture = [&](std::int64_t retrace) { capture(retrace, false); };
  }

  shell::ProgramHooks hooks;
  hooks.startLevel = plan.level;
  hooks.onResult = [&](std::uint8_t level, gameplay::PlayResult result) {
    out.results.push_back("result " + std::to_string(level) + " " +
                          ResultName(static_cast<std::uint8_t>(result)));
  };

  try {
    out.exitCode = shell::RunProgram(machine, hooks);
  } catch (const ProgramExit& e) {
    out.exitCode = e.code;
    out.notes.push_back("the program's exit escaped its entry point");
  } catch (const ShutdownRequest&) {
    out.exitCode = kEscapedExitCode;
    out.notes.push_back("the end of the run escaped the program's shutdown");
  } catch (const std::exception& e) {
    out.exitCode = kEscapedExitCode;
    out.notes.push_back(std::string("the program failed: ") + e.what());
  }
  // The callback refers to locals of this function and must not outlive it.
  machine.onCapture = nullptr;

  // These notes have to come before the final capture, which marks every entry as taken.
  for (std::size_t i = 0; i < plan.shots.size(); ++i) {
    if (!shotTaken[i]) {
      out.notes.push_back("retrace " + std::to_string(plan.shots[i].first) +
                          " is past the end of the run: " + plan.shots[i].second +
                          " shows the last screen");
    }
  }
  for (std::size_t i = 0; i < plan.dumps.size(); ++i) {
    if (!dumpTaken[i]) {
      out.notes.push_back("retrace " + std::to_string(plan.dumps[i].first) +
                          " is past the end of the run: " + plan.dumps[i].second +
                          " holds the last screen");
    }
  }
  // With `final` set the retrace number plays no part.
  capture(0, true);

  if (!plan.wavPath.empty() && !machine.writeWav(plan.wavPath)) {
    out.notes.push_back("cannot write " + plan.wavPath);
  }

  out.log = machine.console();
  // Keeps the first result line from running on from the console text.
  if (!out.log.empty() && out.log.back() != '\n') out.log += '\n';
  for (const std::string& line : out.results) out.log += line + "\n";
  out.log += "exit " + std::to_string(out.exitCode) + "\n";
  if (!plan.logPath.empty()) {
    std::FILE* f = std::fopen(plan.logPath.c_str(), "wb");
    bool ok = f && std::fwrite(out.log.data(), 1, out.log.size(), f) == out.log.size();
    // The close can fail as well, when buffered bytes are written. Notes are returned to the
    // caller only and do not appear in the log.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) out.notes.push_back("cannot write " + plan.logPath);
  }
  return out;
}

}  // namespace gubbos::platform

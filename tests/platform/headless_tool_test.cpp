// gubbos-headless from the outside: options, files written, log, exit code; and the in-process
// runner tests use.
#include <gtest/gtest.h>

#include <regex>

#include "support/headless_run.h"

namespace gubbos::testing {
namespace {

// Runs gubbos-headless with given options and judges it by its exit code, its output, its log and
// the files it leaves. Bad options end with code 2 and an empty log; otherwise the last log line
// repeats the exit code. RunTool hands back these results and can take an input script as well.
// Tests that need particular data files are skipped when those are missing. The last test runs the
// program in process through RunScript, and expects the same console text and log as from the
// tool.
TEST(HeadlessTool, BadOptionsGiveUsageAndExitTwo) {
  ScratchDir dir;
  dir.write("bad.txt", "1 down\n2 wiggle\n");
  // One faulty command line per entry. 4294967296 is 2 to the 32nd, one more than a 32-bit seed
  // can hold; missing.txt is deliberately not created, while bad.txt exists and fails on its
  // content.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--frames"},
      {"--frames", "ten"},
      {"--frames", "-1"},
      {"--shot", "5"},
      {"--shot", "x:a.png"},
      {"--dump", ":a.raw"},
      {"--shot-size", "320"},
      {"--shot-size", "0x200"},
      {"--shot-size", "320x"},
      {"--shot-size", "320x200x1"},
      {"--level", "0"},
      {"--level", "11"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--script", dir.file("missing.txt")},
      {"--no-mouse=yes"},
      {"extra"},
      {"--script", dir.file("bad.txt")},
      {"--fail-read", "gubbos.grf"},
  };
  for (const auto& args : cases) {
    ToolRun run = RunTool(args);
    // The cases share one set of checks, so a failure prints the command line that caused it.
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find("usage: gubbos-headless"), std::string::npos) << shown;
    EXPECT_TRUE(run.logLines.empty()) << shown;  // nothing ran
  }
  ToolRun bad = RunTool({"--script", dir.file("bad.txt")});
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

TEST(HeadlessTool, RunsTheProgramAndWritesWhatWasAskedFor) {
  ScratchDir dir;
  // Values are given both as a separate argument and after an equals sign, so both spellings are
  // covered. The pictures at 0 and 20 lie within the 40 frames.
  ToolRun run = RunTool({"--data", ForgedDataDir(), "--frames", "40", "--seed", "0x1234", "--shot",
                         "0:" + dir.file("a.png"), "--shot=20:" + dir.file("b.png"), "--dump",
                         "20:" + dir.file("c.raw"), "--wav", dir.file("d.wav")},
                        "1 mouse 10 10\n5 key esc\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.logLines.empty());
  EXPECT_EQ(run.logLines.back(), "exit 0");
  // The log starts with the console text, which the tool also prints.
  std::string logText;
  // Leaves out the closing exit line and stops at the first result line. rfind with position 0
  // looks at the start of the line alone.
  for (std::size_t i = 0; i + 1 < run.logLines.size(); ++i) {
    if (run.logLines[i].rfind("result ", 0) == 0) break;
    logText += run.logLines[i] + "\n";
  }
  // Compared over the length of the printed text, so further log lines after it do no harm.
  EXPECT_EQ(logText.substr(0, run.out.size()), run.out);
  // A PNG file opens with one non-letter byte, so its name starts at offset 1.
  EXPECT_EQ(dir.read("a.png").substr(1, 3), "PNG");
  EXPECT_EQ(dir.read("b.png").substr(1, 3), "PNG");
  // 320 * 200 = 64000 pixel bytes, then 256 * 3 = 768 palette bytes.
  EXPECT_EQ(dir.read("c.raw").size(), 64000u + 768u);
  EXPECT_EQ(dir.read("d.wav").substr(0, 4), "RIFF");
}

// Looks for two files by their lower-case names. On a file system that minds case, an upper-case
// copy does not count here, although the machine would open it.
bool HaveForgedData() {
  return std::filesystem::exists(std::filesystem::path(ForgedDataDir()) / "knirk.smp") &&
         std::filesystem::exists(std::filesystem::path(ForgedDataDir()) / "gubbos.grf");
}

TEST(HeadlessTool, LevelRunsLogTheirResult) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << ForgedDataDir();
  ToolRun run =
      RunTool({"--data", ForgedDataDir(), "--level", "1", "--frames", "3000", "--no-sound"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.logLines.empty());
  EXPECT_EQ(run.logLines.back(), "exit 0");
  std::regex result("result 1 (Lost|Won|Aborted|Killed)");
  int results = 0;
  for (const std::string& line : run.logLines) {
    if (line.rfind("result ", 0) == 0) {
      EXPECT_TRUE(std::regex_match(line, result)) << line;
      ++results;
    }
  }
  // One level gives one result line. How it ends is left open, but a second result or none is an
  // error.
  EXPECT_EQ(results, 1);
}

TEST(HeadlessTool, InjectedFileFaultsReachTheRunTimeErrorReport) {
  if (!HaveForgedData()) GTEST_SKIP() << "no forged data in " << ForgedDataDir();
  struct Case {
    const char* option;
    const char* file;
    int code;
    const char* name;
  };
  // A failing read ends with code 101, a short one with 100. The last case names the file in upper
  // case, yet the report is expected in lower case.
  for (const Case& c : {Case{"--fail-read", "knirk.smp:10", 101, "knirk.smp"},
                        Case{"--short-read", "knirk.smp:10", 100, "knirk.smp"},
                        Case{"--fail-read", "GUBBOS.GRF:100", 101, "gubbos.grf"}}) {
    ToolRun run = RunTool({"--data", ForgedDataDir(), "--frames", "3000", c.option, c.file});
    EXPECT_EQ(run.exitCode, c.code) << c.option << " " << c.file;
    ASSERT_GE(run.logLines.size(), 2u);
    EXPECT_EQ(run.logLines.back(), "exit " + std::to_string(c.code));
    // The report, then the line that names the file and where it was.
    ASSERT_GE(run.logLines.size(), 3u);
    // The log ends with the report, the file line and the exit line. The size check must come
    // first, because the unsigned subtraction would wrap on a shorter log.
    const std::string& report = run.logLines[run.logLines.size() - 3];
    EXPECT_EQ(report.rfind("Runtime error " + std::to_string(c.code), 0), 0u) << report;
    const std::string& where = run.logLines[run.logLines.size() - 2];
    EXPECT_EQ(where.rfind(std::string("File ") + c.name, 0), 0u) << where;
  }
}

TEST(HeadlessTool, InProcessRunsAreRepeatableAndMatchTheTool) {
  RunSettings settings;
  settings.frames = 100;
  settings.seed = 42;
  const std::string script = "1 mouse 100 100\n2 down\n3 up\n10 type abc\n";
  // The same script and settings run twice. Each result keeps its machine, so time, picture, sound
  // and opened files can still be compared afterwards.
  ScriptRun a = RunScript(script, settings);
  ScriptRun b = RunScript(script, settings);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.logLines.back(), "exit 0");
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.logLines, b.logLines);
  EXPECT_EQ(a.machine->nowUs(), b.machine->nowUs());
  EXPECT_EQ(a.machine->presentedPixels(), b.machine->presentedPixels());
  EXPECT_EQ(a.machine->renderAudio(), b.machine->renderAudio());
  EXPECT_EQ(a.machine->openedFiles(), b.machine->openedFiles());

  // These options repeat the settings by hand. Frames or seed changed above must be changed here
  // too, or the two sides are no longer the same run.
  ToolRun tool = RunTool({"--data", settings.dataDir, "--frames", "100", "--seed", "42"}, script);
  EXPECT_EQ(tool.out, a.console);
  EXPECT_EQ(tool.logLines, a.logLines);
}

}  // namespace
}  // namespace gubbos::testing

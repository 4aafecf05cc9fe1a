// The desktop game's ways out when something goes wrong, as a player or an operator meets them:
// a pipe under a data file's name, a process limit that leaves no thread for the timer, a
// signal while the error's message box is up. Each runs the game binary itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sanitizer_build.h"
#include "support/scratch_dir.h"
#include "x_session.h"

namespace gubbos::platform::sdl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class ExitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GUBBOS_DATA_DIR) / "knirk.smp")) GTEST_SKIP() << "no forged data";
    data = scratch.path() / "data";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(GUBBOS_DATA_DIR))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), data / entry.path().filename());
    output = scratch.file("game.txt");
  }
  void TearDown() override {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      gubbos::testing::WaitForExit(pid, 5s);
    }
  }

  void pipeForSample() {
    fs::remove(data / "knirk.smp");
    ASSERT_EQ(mkfifo((data / "knirk.smp").c_str(), 0644), 0);
  }
  void start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    pid = gubbos::testing::StartProgram(argv, env, data.string(), output);
    ASSERT_GT(pid, 0);
  }
  std::string printed() const { return scratch.read("game.txt"); }
  // Until the game has printed this, or ended, or a minute has gone.
  bool waitForText(const std::string& text) {
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
      if (printed().find(text) != std::string::npos) return true;
      if (auto code = gubbos::testing::WaitForExit(pid, 50ms)) {
        ended = true;
        exitCode = *code;
        return printed().find(text) != std::string::npos;
      }
    }
    return false;
  }
  std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
    auto code = gubbos::testing::WaitForExit(pid, limit);
    if (code) {
      ended = true;
      exitCode = *code;
    }
    return code;
  }

  gubbos::testing::ScratchDir scratch;
  fs::path data;
  std::string output;
  pid_t pid = -1;
  bool ended = false;
  int exitCode = -1;
};

TEST_F(ExitsTest, APipeNamedLikeASampleEndsTheGameWithItsReportInsteadOfHangingIt) {
  pipeForSample();
  start({GUBBOS_GAME_BIN}, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  const auto code = waitForEnd(60s);
  ASSERT_TRUE(code.has_value()) << "the game hangs on the pipe";
  EXPECT_EQ(*code, 5) << printed();
  EXPECT_NE(printed().find("Runtime error 5: file access denied: knirk.smp\n"
                           "File knirk.smp, looked for in " +
                           fs::canonical(data).string() + "\n"),
            std::string::npos)
      << printed();
}

// On a display a player sees, the report stays up in a message box until it is dismissed.
class MessageBoxExitsTest : public ExitsTest {
 protected:
  static void SetUpTestSuite() { server = new gubbos::testing::XvfbServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->running()) GTEST_SKIP() << "no Xvfb here";
    if (!gubbos::testing::HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
    ExitsTest::SetUp();
  }
  std::vector<std::string> env() const {
    // The video driver named, whatever tests before this one left in the environment.
    return {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
  }
  std::string xdo() const { return "DISPLAY=" + server->display() + " xdotool "; }
  // The windows shown on the display, the root window left out. The message box's name is one
  // xdotool does not match, so windows are found by class.
  std::vector<std::string> shown() const {
    auto ids = [&](const std::string& options) {
      std::vector<std::string> found;
      std::istringstream in(
          gubbos::testing::RunCommand(xdo() + "search " + options + " --class '.*' 2>/dev/null"));
      for (std::string id; in >> id;) found.push_back(id);
      return found;
    };
    const std::vector<std::string> root = ids("--maxdepth 0");
    std::vector<std::string> windows;
    for (const std::string& id : ids("--onlyvisible"))
      if (std::find(root.begin(), root.end(), id) == root.end()) windows.push_back(id);
    return windows;
  }
  // The game's window once it is shown; empty when none came within a minute.
  std::string waitForGameWindow() {
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end && !ended) {
      if (auto ids = shown(); !ids.empty()) return gameWindow = ids.front();
      if (waitForEnd(50ms)) break;
    }
    return "";
  }
  // The report is up in a box of its own: one request to terminate ends the game and the box.
  void oneSignalEndsGameAndBox() {
    auto boxUp = [&] {
      for (const std::string& id : shown())
        if (id != gameWindow) return true;
      return false;
    };
    const auto end = Clock::now() + 10s;
    while (!boxUp() && Clock::now() < end) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(boxUp()) << "no message box";
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(ended) << "the game did not wait for its message box";
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForEnd(10s).has_value()) << "one signal did not end the game";
    const auto gone = Clock::now() + 10s;
    while (!shown().empty() && Clock::now() < gone) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(shown().empty()) << "the message box stayed on the screen";
  }

  std::string gameWindow;
  static gubbos::testing::XvfbServer* server;
};

gubbos::testing::XvfbServer* MessageBoxExitsTest::server = nullptr;

TEST_F(MessageBoxExitsTest, ASignalDuringTheReportsBoxEndsTheGameAndTheBox) {
  pipeForSample();
  start({GUBBOS_GAME_BIN}, env());
  ASSERT_FALSE(waitForGameWindow().empty()) << printed();
  ASSERT_TRUE(waitForText("Runtime error 5: file access denied: knirk.smp\n")) << printed();
  oneSignalEndsGameAndBox();
}

TEST_F(MessageBoxExitsTest, NoThreadForTheTimerIsReportedWhenALevelStarts) {
#if defined(GUBBOS_ASAN) || defined(GUBBOS_TSAN)
  GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
  // Threads get stacks of the stack limit, which the address space limit has no room for.
  start({"/bin/sh", "-c", "ulimit -s 1048576 && ulimit -v 900000 && exec \"$0\"", GUBBOS_GAME_BIN},
        env());
  const std::string window = waitForGameWindow();
  ASSERT_FALSE(window.empty()) << printed();
  gubbos::testing::RunCommand(xdo() + "mousemove --window " + window + " 300 200");
  std::this_thread::sleep_for(7s);  // the intro
  for (const char* step : {"key F1", "key Return", "click 1"}) {
    ASSERT_FALSE(waitForEnd(1500ms).has_value()) << step << printed();
    gubbos::testing::RunCommand(xdo() + step);
  }
  ASSERT_TRUE(waitForText("Runtime error 217: the timer could not be started: ")) << printed();
  oneSignalEndsGameAndBox();
}

}  // namespace
}  // namespace gubbos::platform::sdl

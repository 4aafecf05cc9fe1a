// Tests on a real X server (Xvfb): the renderer chosen there and what it costs, the pointer
// as the server moves it, and the game binary itself in a window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sdl/gl_probe.h"
#include "platform/sdl/sdl_machine.h"
#include "support/scratch_dir.h"
#include "x_session.h"

namespace gubbos::platform::sdl {
namespace {

using namespace std::chrono_literals;
using gubbos::testing::XvfbServer;
using Clock = std::chrono::steady_clock;

class XvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new XvfbServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->running()) {
      GTEST_SKIP() << "no Xvfb here";
    }
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  }
  void TearDown() override {
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }

  static XvfbServer* server;
};

XvfbServer* XvfbTest::server = nullptr;

// What it costs is measured by gubbos-sdl-figures; here only the choice.
TEST_F(XvfbTest, ChoosesTheSoftwareRendererOverASoftwareRasteriser) {
  SdlMachine machine;
  ASSERT_TRUE(machine.openDisplay());
  EXPECT_TRUE(machine.realDisplay());
  EXPECT_EQ(machine.videoDriver(), "x11");
  EXPECT_EQ(machine.rendererName(), "software");
  machine.setVideoMode(kModeGraphics);
  for (int i = 0; i < 10; ++i) machine.waitRetrace();
  EXPECT_GE(machine.framesDrawn(), 1);
}

TEST_F(XvfbTest, PointerMovedByTheServerMapsThroughThePictureAndItsEdges) {
  if (!gubbos::testing::HaveProgram("xdotool")) {
    GTEST_SKIP() << "no xdotool";
  }
  SdlMachine machine;
  ASSERT_TRUE(machine.openDisplay());
  machine.setVideoMode(kModeGraphics);
  machine.setWindowSize(1000, 600);  // picture at x 100-899
  for (int i = 0; i < 10; ++i) machine.waitRetrace();
  const auto windows = gubbos::testing::FindWindows(server->display(), "Gubbos");
  ASSERT_FALSE(windows.empty());
  struct Case {
    int x, y;
    std::uint16_t ux, uy;
  };
  const Case cases[] = {{500, 300, 320, 100},
                        {100, 0, 0, 0},
                        {899, 599, 639, 199},
                        {40, 300, 0, 100},
                        {960, 5, 639, 1}};
  for (const auto& c : cases) {
    gubbos::testing::RunCommand("DISPLAY=" + server->display() + " xdotool mousemove --window " +
                                std::to_string(windows.front()) + " " + std::to_string(c.x) + " " +
                                std::to_string(c.y));
    MouseDriverState state{};
    const auto start = Clock::now();
    do {
      machine.waitRetrace();
      state = machine.mouseState();
    } while ((state.x != c.ux || state.y != c.uy) && Clock::now() - start < 30s);
    EXPECT_EQ(state.x, c.ux) << c.x << "," << c.y;
    EXPECT_EQ(state.y, c.uy) << c.x << "," << c.y;
  }
}

// The pointer is confined to the picture only in play (the tick running and frames drawn),
// free on every other screen and in a pause; where the game puts its mouse, the pointer
// goes, confined or not.
TEST_F(XvfbTest, ThePointerIsConfinedOnlyInPlayAndGoesWhereTheGamePutsIt) {
  if (!gubbos::testing::HaveProgram("xdotool")) {
    GTEST_SKIP() << "no xdotool";
  }
  SdlMachine machine;
  ASSERT_TRUE(machine.openDisplay());
  machine.setVideoMode(kModeGraphics);
  machine.setWindowSize(1000, 600);  // picture at x 100-899, 2.5 output pixels a column
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&focus);
  const auto windows = gubbos::testing::FindWindows(server->display(), "Gubbos");
  ASSERT_FALSE(windows.empty());
  const std::string window = std::to_string(windows.front());
  const auto pointerInWindow = [&] {
    // The pointer's place relative to the window, as the server has it.
    std::istringstream out(gubbos::testing::RunCommand(
        "DISPLAY=" + server->display() + " xdotool getmouselocation --shell; DISPLAY=" +
        server->display() + " xdotool getwindowgeometry --shell " + window));
    int px = 0, py = 0, wx = 0, wy = 0;
    for (std::string line; std::getline(out, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") (px == 0 && wx == 0 ? px : wx) = value;
      if (key == "Y") (py == 0 && wy == 0 ? py : wy) = value;
    }
    return std::pair<int, int>{px - wx, py - wy};
  };
  for (int i = 0; i < 10; ++i) machine.waitRetrace();
  EXPECT_FALSE(machine.pointerConfined()) << "the title screen";

  struct Ticks : TickSink {
    void onTimerTick() override {}
  } ticks;
  machine.timerInstall(&ticks);
  for (int i = 0; i < 5; ++i) {
    machine.waitRetrace();
    machine.mouseState();
  }
  EXPECT_TRUE(machine.pointerConfined()) << "in play";
  machine.mouseSetPosition(320, 100);  // the picture's centre: window pixel (500, 300)
  for (int i = 0; i < 3; ++i) machine.waitRetrace();
  const auto [x, y] = pointerInWindow();
  EXPECT_NEAR(x, 501, 2);
  EXPECT_NEAR(y, 301, 2);
  EXPECT_EQ(machine.mouseState().x, 320);
  EXPECT_EQ(machine.mouseState().y, 100);

  // A pause polls the mouse and draws no frame.
  const auto pause = Clock::now();
  while (Clock::now() - pause < 200ms) machine.mouseState();
  EXPECT_FALSE(machine.pointerConfined()) << "paused";
  machine.waitRetrace();
  machine.mouseState();
  EXPECT_TRUE(machine.pointerConfined()) << "playing again";
  machine.timerRemove();
  machine.waitRetrace();
  machine.mouseState();
  EXPECT_FALSE(machine.pointerConfined()) << "after the level";
}

TEST_F(XvfbTest, ClosingTheWindowThrowsTheShutdownOnce) {
  if (!gubbos::testing::HaveProgram("xdotool")) {
    GTEST_SKIP() << "no xdotool";
  }
  SdlMachine machine;
  ASSERT_TRUE(machine.openDisplay());
  machine.setVideoMode(kModeGraphics);
  for (int i = 0; i < 5; ++i) machine.waitRetrace();
  const auto windows = gubbos::testing::FindWindows(server->display(), "Gubbos");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(gubbos::testing::CloseWindow(server->display(), windows.front()));
  const auto start = Clock::now();
  bool thrown = false;
  while (!thrown && Clock::now() - start < 30s) {
    try {
      machine.waitRetrace();
    } catch (const ShutdownRequest&) {
      thrown = true;
    }
  }
  EXPECT_TRUE(thrown);
  EXPECT_NO_THROW(machine.waitRetrace());
  EXPECT_NO_THROW(machine.setVideoMode(kModeText));
}

class GameTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    if (!gubbos::testing::HaveProgram("xdotool")) {
      GTEST_SKIP() << "no xdotool";
    }
    std::filesystem::create_directories(GUBBOS_DATA_DIR);
    output = scratch.file("game.txt");
  }
  void TearDown() override {
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      gubbos::testing::WaitForExit(pid, 5s);
    }
    XvfbTest::TearDown();
  }
  void start() {
    pid = gubbos::testing::StartProgram(
        {GUBBOS_GAME_BIN},
        {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
        GUBBOS_DATA_DIR, output);
    ASSERT_GT(pid, 0);
  }
  // The game's window, or 0 if the game ended without one staying up long enough.
  unsigned long waitForWindow() {
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
      if (auto code = gubbos::testing::WaitForExit(pid, 0ms)) {
        exited = true;
        exitCode = *code;
        return 0;
      }
      const auto windows = gubbos::testing::FindWindows(server->display(), "Gubbos");
      if (!windows.empty()) return windows.front();
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }
  std::string printed() const {
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int finish() {
    if (!exited) {
      auto code = gubbos::testing::WaitForExit(pid, 60s);
      EXPECT_TRUE(code.has_value()) << "the game did not end";
      exited = code.has_value();
      exitCode = code.value_or(-1);
    }
    return exitCode;
  }

  gubbos::testing::ScratchDir scratch;
  std::string output;
  pid_t pid = -1;
  bool exited = false;
  int exitCode = -1;
};

TEST_F(GameTest, OpensAWindowAndEndsCleanlyWhenTheWindowIsClosed) {
  start();
  const unsigned long window = waitForWindow();
  if (window == 0) {
    // A game that has nothing to show yet ends by itself; it must still end well.
    ASSERT_TRUE(exited) << "no window appeared";
    EXPECT_EQ(exitCode, 0) << printed();
    std::printf("the game ended by itself before its window could be closed\n");
    return;
  }
  std::this_thread::sleep_for(500ms);
  gubbos::testing::CloseWindow(server->display(), window);
  EXPECT_EQ(finish(), 0) << printed();
  EXPECT_TRUE(printed().ends_with("\n\n")) << printed();
}

// Without a graphics card the game draws without OpenGL: no GL driver or software
// rasteriser is loaded into it (they would stay for the whole run).
TEST_F(GameTest, LoadsNoOpenGlWithoutAGraphicsCard) {
  if (gubbos::platform::sdl::HaveGraphicsDevice()) {
    GTEST_SKIP() << "this computer has a graphics device";
  }
  start();
  const unsigned long window = waitForWindow();
  ASSERT_NE(window, 0u) << printed();
  std::this_thread::sleep_for(1s);
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line, gl;
  while (std::getline(maps, line)) {
    for (const char* name : {"libGL", "libLLVM", "_dri.so", "libEGL"})
      if (line.find(name) != std::string::npos) gl = line;
  }
  EXPECT_EQ(gl, "");
  gubbos::testing::CloseWindow(server->display(), window);
  EXPECT_EQ(finish(), 0) << printed();
}

TEST_F(GameTest, QuitsFromTheMenuWithEscAndPrintsTheClosingLine) {
  start();
  const unsigned long window = waitForWindow();
  ASSERT_NE(window, 0u) << printed();
  const std::string xdo = "DISPLAY=" + server->display() + " xdotool ";
  // The keyboard follows the pointer on a server without a window manager.
  gubbos::testing::RunCommand(xdo + "mousemove --window " + std::to_string(window) + " 100 100");
  // Esc until the menu takes it: the intro before it has its own length.
  const auto end = Clock::now() + 30s;
  while (!exited && Clock::now() < end) {
    gubbos::testing::RunCommand(xdo + "key Escape");
    if (auto code = gubbos::testing::WaitForExit(pid, 1s)) {
      exited = true;
      exitCode = *code;
    }
  }
  ASSERT_TRUE(exited) << "Esc did not end the game";
  EXPECT_EQ(exitCode, 0);
  const std::string text = printed();
  EXPECT_TRUE(text.ends_with("\n\n")) << text;
  EXPECT_NE(text.find("Gubbos"), std::string::npos) << text;
}

// The title as a player sees it in the window: the picture up, nothing moving but the credits
// scroller in its band near the bottom.
TEST_F(GameTest, ShowsTheTitleWithItsScrollerMoving) {
  start();
  const unsigned long window = waitForWindow();
  ASSERT_NE(window, 0u) << printed();
  struct Look {
    bool titleShown = false;
    int changedInBand = 0, changedAbove = 0;
  };
  // Two pictures 400 ms apart. The picture fills the window's height at 4:3; the band is rows
  // 170-185 of its 200.
  auto look = [&] {
    const auto first = gubbos::testing::GrabWindow(server->display(), window);
    std::this_thread::sleep_for(400ms);
    const auto second = gubbos::testing::GrabWindow(server->display(), window);
    Look seen;
    if (first.width == 0 || first.width != second.width || first.height != second.height)
      return seen;
    const int h = first.height, w = first.width;
    const int viewW = h * 4 / 3, left = (w - viewW) / 2;
    int lit = 0;
    for (int y = 0; y < h; ++y) {
      const int row = y * 200 / h;
      for (int x = std::max(0, left); x < std::min(w, left + viewW); ++x) {
        if (row < 150 && first.at(x, y) != 0) ++lit;
        if (first.at(x, y) == second.at(x, y)) continue;
        if (row >= 170 && row <= 185) ++seen.changedInBand;
        if (row < 160) ++seen.changedAbove;
      }
    }
    seen.titleShown = lit > viewW * h / 4;
    return seen;
  };
  // The intro comes first, as long as the computer takes for it; then the title stays.
  Look seen;
  const auto end = Clock::now() + 90s;
  while (Clock::now() < end && !exited) {
    seen = look();
    if (seen.titleShown && seen.changedInBand > 100 && seen.changedAbove == 0) break;
    if (auto code = gubbos::testing::WaitForExit(pid, 0ms)) {
      exited = true;
      exitCode = *code;
    }
  }
  ASSERT_TRUE(seen.titleShown) << "the title picture is not showing" << printed();
  ASSERT_GT(seen.changedInBand, 100) << "the scroller does not move";
  EXPECT_EQ(seen.changedAbove, 0) << "something above the scroller changed";
  // And it stays so.
  const Look after = look();
  EXPECT_TRUE(after.titleShown);
  EXPECT_GT(after.changedInBand, 100) << "the scroller stopped";
  EXPECT_EQ(after.changedAbove, 0) << "something above the scroller changed";
  gubbos::testing::CloseWindow(server->display(), window);
  EXPECT_EQ(finish(), 0) << printed();
}

// A player's way through: F1 to play, Enter for the first level, a click to start it, then
// Esc out of the level, the level flow and the menu.
TEST_F(GameTest, PlaysALevelWithKeysAndMouseAndLeavesWithEsc) {
  start();
  const unsigned long window = waitForWindow();
  ASSERT_NE(window, 0u) << printed();
  const std::string xdo = "DISPLAY=" + server->display() + " xdotool ";
  gubbos::testing::RunCommand(xdo + "mousemove --window " + std::to_string(window) + " 300 200");
  std::this_thread::sleep_for(7s);  // the intro
  for (const char* step : {"key F1", "key Return", "click 1"}) {
    ASSERT_FALSE(gubbos::testing::WaitForExit(pid, 1500ms).has_value()) << step << printed();
    gubbos::testing::RunCommand(xdo + step);
  }
  // Playing: the game must not end by itself within a second or so.
  ASSERT_FALSE(gubbos::testing::WaitForExit(pid, 1500ms).has_value()) << printed();
  const auto end = Clock::now() + 30s;
  while (!exited && Clock::now() < end) {
    gubbos::testing::RunCommand(xdo + "key Escape");
    if (auto code = gubbos::testing::WaitForExit(pid, 1s)) {
      exited = true;
      exitCode = *code;
    }
  }
  ASSERT_TRUE(exited) << "Esc did not lead out of the game";
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(printed().ends_with("\n\n")) << printed();
}

TEST_F(GameTest, EndsCleanlyOnCtrlC) {
  start();
  const unsigned long window = waitForWindow();
  if (window == 0) {
    ASSERT_TRUE(exited) << "no window appeared";
    EXPECT_EQ(exitCode, 0) << printed();
    return;
  }
  std::this_thread::sleep_for(500ms);
  kill(pid, SIGINT);
  EXPECT_EQ(finish(), 0) << printed();
  EXPECT_TRUE(printed().ends_with("\n\n")) << printed();
}

}  // namespace
}  // namespace gubbos::platform::sdl

// A private X server for the tests that need a real one, and the few things done to its
// windows from outside: finding them, moving the pointer, closing them the way a window
// manager does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gubbos::testing {

// Xvfb on a display of its own choosing; stopped when this goes.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool HaveProgram(const char* name);

// Runs a command (through the shell) and returns what it printed.
std::string RunCommand(const std::string& command);

// Starts a program with extra environment variables in a directory, its standard output and
// error going to a file.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& directory, const std::string& outputFile);
// The exit code once the program has ended, waiting at most this long; -2 for a crash.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);

// Windows of the display whose name is exactly this.
std::vector<unsigned long> FindWindows(const std::string& display, const std::string& name);
// Sends WM_DELETE_WINDOW, as a window manager's close button does.
bool CloseWindow(const std::string& display, unsigned long window);

// The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
WindowPicture GrabWindow(const std::string& display, unsigned long window);

}  // namespace gubbos::testing

/*
 * Starts child processes for the tests and works on X windows from outside the programs that own
 * them. Long-running children go through Spawn: XvfbServer uses it for the server, and
 * StartProgram for a program under test, whose pid WaitForExit then polls and reaps. The server's
 * display string, such as ":99", is what FindWindows, CloseWindow and GrabWindow take. FindWindows
 * asks xdotool for window ids; the other two open a short connection of their own through Xlib
 * functions looked up with dlsym.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace gubbos::testing {

namespace {

// posix_spawn rather than fork: the test process has threads of its own.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const char* directory, const char* outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const char* out = outputFile ? outputFile : "/dev/null";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Standard error duplicates the descriptor just opened instead of opening the file again, so
  // both streams share one offset and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // File actions run in the order they were added, so the output file is already open here and a
  // relative path to it is taken from the caller's directory.
  if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
  // The environment: ours, with the given variables replacing any of the same name.
  std::vector<std::string> vars(env);
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Comparing through the '=' keeps a given DISPLAY_NAME=x from displacing an inherited DISPLAY:
    // its first eight characters are "DISPLAY_", not "DISPLAY=".
    for (const auto& v : env) replaced |= v.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) vars.push_back(entry);
  }
  std::vector<char*> envp, args;
  // These pointers lead into the strings of vars, so vars must not change again before the spawn
  // call.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // The call returns an error number and leaves pid unspecified on failure, so pid is set back to
  // -1 for the callers' checks.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

XvfbServer::XvfbServer() {
  if (!HaveProgram("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  // Only the read end closes on exec; the write end has to stay open in Xvfb, which is told its
  // number through -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", "-noreset"},
               {}, nullptr, nullptr);
  // With our copy of the write end closed, the read loop below meets end of file if Xvfb exits
  // without reporting a display, instead of blocking for good.
  close(fds[1]);
  if (pid_ <= 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes the number of the display it took once it is ready.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // "99" becomes ":99". With no number the display stays empty and running() is false, though the
  // destructor still stops the process.
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the server, so no zombie is left and it has ended before the destructor returns.
    waitpid(pid_, nullptr, 0);
  }
}

bool HaveProgram(const char* name) {
  // "command -v" is built into the shell and exits with 0 only when it finds the name.
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& directory, const std::string& outputFile) {
  // A program built with the thread sanitizer takes the game's suppressions beside this file.
  std::vector<std::string> vars(env);
  // The caller's own options are kept in front: "halt_on_error=1" becomes "halt_on_error=1
  // suppressions=" and the path. Spawn then drops the inherited variable in favour of this one.
  const char* tsan = std::getenv("TSAN_OPTIONS");
  const std::string suppressions =
      (std::filesystem::path(__FILE__).parent_path() / "game_tsan.supp").string();
  vars.push_back("TSAN_OPTIONS=" + std::string(tsan ? tsan : "") + " suppressions=" + suppressions);
  return Spawn(argv, vars, directory.c_str(), outputFile.c_str());
}

// Polls every 10 ms, looking at the process before the clock, so a limit of 0 still checks it
// once. A returned value means the process has been reaped: the pid must not be waited for or
// signalled again, so callers have to remember that it ended.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<unsigned long> FindWindows(const std::string& display, const std::string& name) {
  std::vector<unsigned long> windows;
  // The anchors make xdotool's pattern match the whole title, but the name itself is still read as
  // a regular expression. If the search fails nothing is printed and the list is empty.
  std::istringstream ids(
      RunCommand("DISPLAY=" + display + " xdotool search --name '^" + name + "$' 2>/dev/null"));
  for (unsigned long id; ids >> id;) windows.push_back(id);
  return windows;
}

namespace {
// The window may be gone by the time the message arrives; that is no reason to stop.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

bool CloseWindow(const std::string& display, unsigned long window) {
  // Xlib is loaded at run time: only this test needs it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!xlib) return false;
  auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto internAtom =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
  auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
      dlsym(xlib, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XFlush"));
  auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  using Handler = int (*)(Display*, XErrorEvent*);
  auto setErrorHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetErrorHandler"));
  auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  bool sent = false;
  if (openDisplay && internAtom && sendEvent && flush && closeDisplay && setErrorHandler && sync) {
    // The handler belongs to the whole process, so the previous one is put back below. Xlib's
    // default handler would end the test process on an error such as a window already gone.
    const Handler previous = setErrorHandler(IgnoreXError);
    if (Display* dpy = openDisplay(display.c_str())) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = internAtom(dpy, "WM_PROTOCOLS", False);
      // Format 32 means the data is read as longs, hence data.l below.
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(internAtom(dpy, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window. Success means only that it was sent; closing is up to that client.
      sent = sendEvent(dpy, window, False, NoEventMask, &event) != 0;
      flush(dpy);
      // Waits until the server has handled the requests, so that an error arrives while
      // IgnoreXError is still installed.
      sync(dpy, False);
      closeDisplay(dpy);
    }
    setErrorHandler(previous);
  }
  // Left loaded: Xlib keeps allocations of its own for the rest of the process.
  return sent;
}

WindowPicture GrabWindow(const std::string& display, unsigned long window) {
  WindowPicture picture;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!xlib) return picture;
  auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto attributes = reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
      dlsym(xlib, "XGetWindowAttributes"));
  auto getImage =
      reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int,
                                   unsigned long, int)>(dlsym(xlib, "XGetImage"));
  auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  if (openDisplay && attributes && getImage && closeDisplay) {
    if (Display* dpy = openDisplay(display.c_str())) {
      XWindowAttributes a{};
      if (attributes(dpy, window, &a) && a.width > 0 && a.height > 0) {
        if (XImage* image = getImage(dpy, window, 0, 0, static_cast<unsigned>(a.width),
                                     static_cast<unsigned>(a.height), AllPlanes, ZPixmap)) {
          // Sizes are set only once the image is in hand, so a width of 0 tells the caller that
          // nothing was read.
          picture.width = a.width;
          picture.height = a.height;
          picture.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
          for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
              picture.pixels[static_cast<std::size_t>(y) * a.width + x] =
                  static_cast<std::uint32_t>(image->f.get_pixel(image, x, y) & 0xFFFFFF);
          // get_pixel and destroy_image are function pointers kept in the image itself, so they
          // need no dlsym.
          image->f.destroy_image(image);
        }
      }
      closeDisplay(dpy);
    }
  }
  dlclose(xlib);
  return picture;
}

}  // namespace gubbos::testing

// gubbos-first-light: how long after it is started the game lights its first pixel. Starts
// the given program (the game, in the current directory) on DISPLAY, watches the X server for
// its window and reads the window back until any pixel of it is not black, then ends the
// game as a window manager's close would (SIGTERM). Prints the times; checks nothing.
//
//   gubbos-first-light PROGRAM [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Window FindNamed(Display* display, Window top, const char* name) {
  char* title = nullptr;
  if (XFetchName(display, top, &title) && title) {
    const bool match = std::strcmp(title, name) == 0;
    XFree(title);
    if (match) return top;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, top, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(display, children[i], name);
  if (children) XFree(children);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool AnyLit(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  // A band across the middle, where the game's first picture (its intro's logo) comes: the
  // whole window would take longer to read than the time measured.
  const int top = attributes.height / 4, rows = std::max(1, attributes.height * 3 / 10);
  XImage* image = XGetImage(display, window, 0, top, attributes.width, rows, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int y = 0; y < image->height && !lit; y += 2)
    for (int x = 0; x < image->width && !lit; x += 2)
      lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return lit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gubbos-first-light PROGRAM [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  std::vector<double> mapped, lit;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execl(argv[1], argv[1], static_cast<char*>(nullptr));
      _exit(127);
    }
    Window window = 0;
    double mapMs = -1, litMs = -1;
    while (Clock::now() - start < std::chrono::seconds(10)) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!window) {
        window = FindNamed(display, DefaultRootWindow(display), "Gubbos");
        if (!window) continue;
      }
      if (AnyLit(display, window)) {
        litMs = ms;
        break;
      }
      if (mapMs < 0) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
          mapMs = ms;
      }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("run %d: window shown %.0f ms, first lit pixel %.0f ms after the start\n", run + 1,
                mapMs, litMs);
    mapped.push_back(mapMs);
    lit.push_back(litMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::sort(lit.begin(), lit.end());
  std::printf("first lit pixel: median %.0f ms, worst %.0f ms over %d runs\n", lit[lit.size() / 2],
              lit.back(), runs);
  XCloseDisplay(display);
  return 0;
}

#include "platform/sdl/gl_probe.h"

#include <SDL.h>

#ifndef _WIN32
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sanitizer_build.h"

namespace gubbos::platform::sdl {
namespace {

#ifndef _WIN32
// In the copy: opens a hidden GL window and reads the renderer's name; the process ends
// right after, which frees the rest.
bool AskGl() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool hardware = false;
  if (SDL_GL_CreateContext(probe) != nullptr) {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    hardware = name != nullptr && !IsSoftwareGl(reinterpret_cast<const char*>(name));
  }
  return hardware;
}

bool VideoDriverMayUseGl() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr || *asked == '\0') return true;
  const std::string_view name(asked);
  return name != "offscreen" && name != "dummy" && name != "evdev";
}
#endif

}  // namespace

bool IsSoftwareGl(std::string_view renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast",
                                "GDI Generic", "Microsoft Basic Render"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

bool OpenGlFirst() {
  SDL_RendererInfo first{};
  return SDL_GetRenderDriverInfo(0, &first) == 0 && first.name != nullptr &&
         std::string_view(first.name).starts_with("opengl");
}

#ifdef _WIN32
// Windows draws with Direct3D; where SDL would take OpenGL instead, the software path does.
bool HaveGraphicsDevice() { return false; }
GlProbe::~GlProbe() = default;
void GlProbe::finish(bool answer) { answer_ = answer; }
void GlProbe::start() { answer_ = false; }
bool GlProbe::hardware(std::chrono::milliseconds) { return false; }
#else
bool HaveGraphicsDevice() {
  DIR* dri = opendir("/dev/dri");
  if (dri == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dri)) {
    const std::string_view name(entry->d_name);
    if (name.starts_with("renderD") || name.starts_with("card")) found = true;
  }
  closedir(dri);
  return found;
}

GlProbe::~GlProbe() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    finish(false);
  }
}

void GlProbe::finish(bool answer) {
  answer_ = answer;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

void GlProbe::start() {
  if (started()) return;
#if defined(GUBBOS_ASAN) || defined(GUBBOS_TSAN)
  // The system's GL is not built for the sanitizers; those runs never draw with it.
  answer_ = false;
  return;
#endif
  const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((forced != nullptr && *forced != '\0') || !OpenGlFirst() || !VideoDriverMayUseGl() ||
      !HaveGraphicsDevice()) {
    answer_ = false;
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    answer_ = false;
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    const char answer = AskGl() ? '1' : '0';
    // Straight out: nothing of the game's own may run or be flushed twice.
    if (write(fds[1], &answer, 1) != 1) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    answer_ = false;
    return;
  }
  pid_ = pid;
  fd_ = fds[0];
}

bool GlProbe::hardware(std::chrono::milliseconds wait) {
  if (answer_) return *answer_;
  if (pid_ <= 0) return false;
  pollfd fd{fd_, POLLIN, 0};
  char answer = '0';
  int ready = 0;
  do {
    ready = poll(&fd, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || read(fd_, &answer, 1) != 1) {
    // Stuck (a driver that hangs) or gone: the software path is always there.
    kill(pid_, SIGKILL);
    answer = '0';
  }
  finish(answer == '1');
  return *answer_;
}
#endif

}  // namespace gubbos::platform::sdl

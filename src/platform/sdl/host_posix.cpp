#ifndef _WIN32
#include <poll.h>
#include <pthread.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/sdl/host_system.h"

namespace gubbos::platform::sdl::host {
namespace {

std::atomic<bool> gInterrupted{false};
struct sigaction gOldInt {};
struct sigaction gOldTerm {};

void OnInterrupt(int signal) {
  if (gInterrupted.exchange(true)) {
    // A second Ctrl+C while the first is still being handled ends the program at once.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

}  // namespace

void CatchInterrupts() {
  gInterrupted = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gOldInt);
  sigaction(SIGTERM, &action, &gOldTerm);
}

void ReleaseInterrupts() {
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

bool Interrupted() { return gInterrupted.load(); }

void EndOnInterrupt() {
#ifdef __linux__
  static std::atomic<pid_t> parent{0};
  if (parent.exchange(::getpid()) == 0) {
    ::pthread_atfork(nullptr, nullptr, [] {
      // In the new process: it ends when this one does, however this one ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent.load()) ::_exit(1);
    });
  }
#endif
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

InputByte ReadInputByte(unsigned char& byte) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (::poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) return InputByte::kNone;
  return ::read(STDIN_FILENO, &byte, 1) == 1 ? InputByte::kByte : InputByte::kEnd;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// The launcher starts the game in its data folder.
void EnterDataFolder() {}

FineTimers::FineTimers() = default;
FineTimers::~FineTimers() = default;

}  // namespace gubbos::platform::sdl::host
#endif

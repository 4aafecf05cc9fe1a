/*
 * Gives the SDL machine its Windows versions of interrupt handling, standard input, local time,
 * data folder and timer resolution. Windows runs the console handler on a thread of its own, so it
 * shares just the atomic gInterrupted with the main flow. The flag can be set only between
 * CatchInterrupts and ReleaseInterrupts, which EndOnInterrupt also calls.
 */
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <conio.h>
#include <timeapi.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/host_system.h"

namespace gubbos::platform::sdl::host {
namespace {

std::atomic<bool> gInterrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Handled the first time; the second goes on to the system's handler, which ends the game.
  return gInterrupted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void CatchInterrupts() {
  // Cleared before the handler goes in, so an interrupt arriving right afterwards is not wiped
  // out.
  gInterrupted = false;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void ReleaseInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

bool Interrupted() { return gInterrupted.load(); }

// The message box is the game's own window here: it goes with the process.
void EndOnInterrupt() { ReleaseInterrupts(); }

// ReadFile would block on an empty console or pipe, so those are asked first whether something
// waits. A disk file is read directly, and its end shows as got == 0.
InputByte ReadInputByte(unsigned char& byte) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return InputByte::kEnd;
  DWORD got = 0;
  switch (GetFileType(in)) {
    case FILE_TYPE_CHAR:  // a console
      if (!_kbhit()) return InputByte::kNone;
      byte = static_cast<unsigned char>(_getch());
      return InputByte::kByte;
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      if (!PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr)) return InputByte::kEnd;
      if (waiting == 0) return InputByte::kNone;
      break;
    }
    case FILE_TYPE_DISK:
      break;
    default:
      return InputByte::kEnd;
  }
  return ReadFile(in, &byte, 1, &got, nullptr) && got == 1 ? InputByte::kByte : InputByte::kEnd;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

void EnterDataFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return;
    // A path that does not fit is cut off and n equals the buffer size, so only a smaller n proves
    // it whole; otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::error_code error;
  std::filesystem::current_path(std::filesystem::path(path.data()).parent_path(), error);
}

FineTimers::FineTimers() : granted_(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FineTimers::~FineTimers() {
  // Each successful timeBeginPeriod needs one timeEndPeriod with the same value.
  if (granted_) timeEndPeriod(1);
}

}  // namespace gubbos::platform::sdl::host
#endif

// What the SDL machine needs from the system under SDL, where Linux and Windows differ: Ctrl+C,
// keys typed on standard input, the local time, the folder the game runs in and the timers'
// resolution. host_posix.cpp and host_windows.cpp each build on their own system only.
#pragma once

#include <ctime>

namespace gubbos::platform::sdl::host {

// From the first call on, Ctrl+C (and a request to terminate) sets a flag instead of ending
// the program; a second one while the flag is still set ends it at once. Release restores
// what was there before.
void CatchInterrupts();
void ReleaseInterrupts();
bool Interrupted();
// From now on Ctrl+C and a request to terminate end the program at once, and with it any
// process it starts from now on to show something (SDL's message box runs in one).
void EndOnInterrupt();

enum class InputByte { kNone, kByte, kEnd };
// One byte from standard input if one is waiting; never blocks.
InputByte ReadInputByte(unsigned char& byte);

std::tm LocalTime(std::time_t when);

// Where the data files are looked for: the current directory, or on Windows the program's own
// folder (a shortcut or a command prompt may start it anywhere). Called once, at start-up.
void EnterDataFolder();

// Asks the system for its finest timer resolution while this lives (Windows otherwise wakes
// sleepers in steps of 15.6 ms, coarser than a retrace).
class FineTimers {
 public:
  FineTimers();
  ~FineTimers();
  FineTimers(const FineTimers&) = delete;
  FineTimers& operator=(const FineTimers&) = delete;

 private:
  [[maybe_unused]] bool granted_ = false;
};

}  // namespace gubbos::platform::sdl::host

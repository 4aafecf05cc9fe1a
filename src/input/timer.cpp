#include "input/timer.h"

namespace gubbos::input {

Timer::Timer(platform::Machine& m) : machine(m) {}
void Timer::SetTickProc(TickProc* proc, std::uint8_t interval) {
  Proc = proc;
  TickInterval = interval;
}
void Timer::InstallTickHook() {}
void Timer::RemoveTickHook() {}
void Timer::TickHandler() {}

}  // namespace gubbos::input

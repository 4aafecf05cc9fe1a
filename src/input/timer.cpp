#include "input/timer.h"

namespace gubbos::input {

Timer::Timer(platform::Machine& m) : machine(m) {}

void Timer::SetTickProc(TickProc* proc, std::uint8_t interval) {
  // The tick may be running on another thread; it must see both fields change together.
  platform::TickLockGuard guard(machine);
  Proc = proc;
  TickInterval = interval;
}

void Timer::InstallTickHook() {
  {
    platform::TickLockGuard guard(machine);
    TickCountdown = TickInterval;
    Installed = true;
  }
  // Outside the lock: the machine may wait for its tick thread here. Installing again only
  // replaces the sink, so a second install still leaves one handler.
  machine.timerInstall(this);
}

void Timer::RemoveTickHook() {
  {
    platform::TickLockGuard guard(machine);
    Installed = false;
  }
  // Harmless when nothing is installed; when it returns no tick runs or will follow.
  machine.timerRemove();
}

void Timer::TickHandler() {
  // A tick already on its way when the hook came off must not reach the procedure.
  if (!Installed) return;
  --TickCountdown;  // 8-bit: an interval of 0 runs 256 ticks
  if (TickCountdown == 0) {
    if (Proc != nullptr) Proc->OnTick();
    TickCountdown = TickInterval;
  }
}

}  // namespace gubbos::input

// Calls one registered procedure every N timer ticks while the hook is installed.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace gubbos::input {

// The registered tick procedure.
class TickProc {
 public:
  virtual ~TickProc() = default;
  virtual void OnTick() = 0;
};

struct Timer : platform::TickSink {
  explicit Timer(platform::Machine& machine);

  platform::Machine& machine;

  TickProc* Proc = nullptr;
  std::uint8_t TickInterval = 1;
  std::uint8_t TickCountdown = 0;
  bool Installed = false;

  void SetTickProc(TickProc* proc, std::uint8_t interval);
  void InstallTickHook();
  void RemoveTickHook();
  void TickHandler();

  void onTimerTick() override { TickHandler(); }
};

}  // namespace gubbos::input

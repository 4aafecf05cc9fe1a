// The machine a player runs: an SDL window, the pointer, the keys, an audio device and a
// timer thread.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace gubbos::platform {

std::unique_ptr<Machine> MakeSdlMachine();

}  // namespace gubbos::platform

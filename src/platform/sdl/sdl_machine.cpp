#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

namespace gubbos::platform {

std::unique_ptr<Machine> MakeSdlMachine() { return nullptr; }

}  // namespace gubbos::platform

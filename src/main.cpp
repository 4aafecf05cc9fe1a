// The game: no arguments, the SDL machine, the data files in the current directory.
#include "platform/sdl/sdl_machine.h"
#include "shell/program.h"

int main() {
  auto machine = gubbos::platform::MakeSdlMachine();
  if (!machine) return 1;
  return gubbos::shell::RunProgram(*machine);
}

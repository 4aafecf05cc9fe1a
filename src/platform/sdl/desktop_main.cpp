// The game: no arguments, the SDL machine, the data files in the current directory.
#include "platform/sdl/sdl_machine.h"
#include "shell/program.h"

// The arguments are ignored; SDL's own entry point on Windows calls main with them.
int main(int, char*[]) {
  auto machine = gubbos::platform::MakeSdlMachine();
  if (!machine) return 1;
  int code = 0;
  try {
    code = gubbos::shell::RunProgram(*machine);
  } catch (const gubbos::platform::ShutdownRequest&) {
    // Closed before the program had anything to shut down.
  }
  gubbos::platform::ReportSdlExit(*machine, code);
  return code;
}

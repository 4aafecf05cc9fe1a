// The game: no arguments, the SDL machine, the data files in the current directory.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/runtime_error.h"
#include "platform/sdl/sdl_machine.h"
#include "shell/program.h"

namespace {

using namespace gubbos::platform;

// What failed where the program could no longer report it: the same report from here.
int ReportUnhandled(Machine& machine, const char* what) {
  try {
    RunTimeError(machine, kErrorUnhandled, what);
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (...) {
  }
  return kErrorUnhandled;
}

}  // namespace

// The arguments are ignored; SDL's own entry point on Windows calls main with them.
int main(int, char*[]) {
  std::unique_ptr<Machine> machine;
  try {
    machine = MakeSdlMachine();
  } catch (const std::exception& e) {
    std::printf("Runtime error %d: %s\n", kErrorUnhandled, e.what());
    return kErrorUnhandled;
  }
  if (!machine) return 1;
  int code = 0;
  try {
    code = gubbos::shell::RunProgram(*machine);
  } catch (const ShutdownRequest&) {
    // Closed before the program had anything to shut down.
  } catch (const std::exception& e) {
    code = ReportUnhandled(*machine, e.what());
  }
  ReportSdlExit(*machine, code);
  return code;
}

// Runs the whole game on the headless machine.
#include <cstdio>

#include "platform/headless/headless_machine.h"
#include "shell/program.h"

int main() {
  gubbos::platform::HeadlessMachine machine;
  int code = gubbos::shell::RunProgram(machine);
  std::fputs(machine.console().c_str(), stdout);
  return code;
}

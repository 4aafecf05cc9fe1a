#include "shell/program.h"

namespace gubbos::shell {

Program::Program(platform::Machine& m)
    : machine(m),
      keyboard(m),
      display(m),
      image(display),
      draw(display),
      world(display),
      mouse(m),
      timer(m),
      voice(m),
      effects(m, voice),
      music(m, voice),
      play(*this) {}

int RunProgram(platform::Machine& machine, const ProgramHooks&) {
  Program program(machine);
  try {
    program.display.EnterGraphicsMode();
    program.display.RestoreTextMode();
    machine.consoleWrite("Gubbos (c) 2026 the Gubbos team\n\n");
    return 0;
  } catch (const platform::ProgramExit& e) {
    return e.code;
  }
}

}  // namespace gubbos::shell

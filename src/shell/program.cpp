#include "shell/program.h"

#include <exception>
#include <new>

#include "platform/runtime_error.h"
#include "shell/startup.h"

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
      play(m, keyboard, display, image, draw, world, mouse, timer, effects, random, resources),
      intro(*this),
      menu(*this),
      flow(*this),
      info(*this) {}

namespace {

// Whatever ends the run, the machine must not keep calling into a program that is gone.
void Unhook(Program& program) {
  if (program.timer.Installed) program.timer.RemoveTickHook();
}

int Exit(Program& program, int code) {
  Unhook(program);
  return code;
}

}  // namespace

int RunProgram(platform::Machine& machine, const ProgramHooks& hooks) {
  Program program(machine);
  program.hooks = hooks;
  if (hooks.onStart) hooks.onStart(program);
  try {
    try {
      StartModules(program);
      return MainBody(program);
    } catch (const platform::ShutdownRequest&) {
      // The window was closed or the run is over: the normal way out from wherever we are.
      Unhook(program);
      if (program.menu.MusicPlaying) {
        program.music.StopMusic();
        program.menu.MusicPlaying = false;
      }
      Shutdown(program);
      return 0;
    } catch (const std::bad_alloc&) {
      Unhook(program);
      platform::RunTimeError(machine, platform::kErrorHeapOverflow, "Heap overflow");
    } catch (const std::exception& e) {
      // Whatever else failed underneath (the system refused a thread, the timer's tick went
      // wrong): the same way out, saying what it was.
      Unhook(program);
      platform::RunTimeError(machine, platform::kErrorUnhandled, e.what());
    }
  } catch (const platform::ProgramExit& e) {
    return Exit(program, e.code);
  }
}

}  // namespace gubbos::shell

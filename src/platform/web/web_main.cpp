// The game in the browser: the web machine, the data files preloaded into /gubbos.
#include "platform/web/web_machine.h"
#include "shell/program.h"

int main() {
  // Lives on after main returns: the page keeps showing the last screen.
  static gubbos::platform::web::WebMachine machine("/gubbos");
  const int code = gubbos::shell::RunProgram(machine);
  machine.finish(code);
  return code;
}

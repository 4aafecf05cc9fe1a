// The title screen: picture, credits scroller and music, until F1, F2 or Esc.
#pragma once

#include "shell/scroller.h"

namespace gubbos::shell {

struct Program;

struct MainMenu {
  explicit MainMenu(Program& program) : program(program) {}

  Program& program;
  Scroller scroller;
  // Between StartMusic and StopMusic, so that a shutdown in the middle stops it.
  bool MusicPlaying = false;

  void RunMainMenu();
  // One pass: the title screen, then what its key asks for.
  void MenuPass();
  // The title picture with rails, separators, font and palette, ready for the frame loop.
  void PrepareTitle();
};

}  // namespace gubbos::shell

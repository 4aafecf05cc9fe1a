// The program: every module, owned in one place, the way the DOS program owned its data
// segment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "gameplay/play_loop.h"
#include "gameplay/random.h"
#include "gameplay/resources.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/image.h"
#include "graphics/world.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "platform/machine.h"
#include "shell/info_screens.h"
#include "shell/intro.h"
#include "shell/level_flow.h"
#include "shell/main_menu.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/voice.h"

namespace gubbos::shell {

struct Program;

// Entries for tests and tools; the game itself runs with none of them.
struct ProgramHooks {
  // Play one attempt at this level right after start-up, then shut down.
  std::optional<std::uint8_t> startLevel;
  // Called after every attempt with the level and its result.
  std::function<void(std::uint8_t level, gameplay::PlayResult result)> onResult;
  // Called once the program is built, before anything runs, so a tool can watch its state.
  std::function<void(Program& program)> onStart;
};

struct Program {
  explicit Program(platform::Machine& machine);

  platform::Machine& machine;
  input::Keyboard keyboard;
  graphics::Display display;
  graphics::Image image;
  graphics::Draw draw;
  graphics::World world;
  input::Mouse mouse;
  input::Timer timer;
  sound::Voice voice;
  sound::Effects effects;
  sound::Music music;
  gameplay::Random random;
  gameplay::Resources resources;
  gameplay::Play play;
  Intro intro;
  MainMenu menu;
  LevelFlow flow;
  InfoScreens info;
  ProgramHooks hooks;
  bool QuitRequested = false;
};

// Runs the whole program on a machine and returns its exit code.
int RunProgram(platform::Machine& machine, const ProgramHooks& hooks = {});

}  // namespace gubbos::shell

// What F1 starts: the level code, then attempt after attempt with their intro and result
// screens, until the player goes back to the menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gameplay/play_loop.h"

namespace gubbos::shell {

struct Program;

inline constexpr std::size_t kMaxCodeLength = 10;

// The level a code starts at: exact match against the codes from level 10 down, else 1.
std::uint8_t ChooseLevel(std::string_view code);

// One key on the code screen: letters (upper-cased) are appended up to ten, Backspace takes
// the last one off. Returns true when the key was Enter.
bool ApplyCodeKey(std::string& code, std::uint8_t ascii, std::uint8_t scan);

struct LevelFlow {
  explicit LevelFlow(Program& program) : program(program) {}

  Program& program;
  std::string EnteredCode;
  std::uint8_t CurrentLevel = 1;
  bool FlowFinished = false;

  void RunLevelFlow();
  // One attempt at a level chosen from outside, for tests and tools: no code screen, no
  // wait on the intro screen, no result screen.
  gameplay::PlayResult RunSingleAttempt(std::uint8_t level);

  // The pieces, in the order the flow uses them.
  void PrepareScreen();
  void EnterCode();
  void RunAttempt();
  void DrawIntroScreen();
  void WaitPressRelease();
  void ShowResult(gameplay::PlayResult result);
  // True for Esc, false for the left button; Esc wins when both come in the same pass.
  bool WaitLeftOrEsc();
  bool PulsingWait();
  void WaitFinalScreen();

 private:
  gameplay::PlayResult Play();
};

}  // namespace gubbos::shell

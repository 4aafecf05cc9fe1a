/*
 * Takes the player from entering a level code through repeated attempts until one of the result
 * screens ends the flow. CurrentLevel and FlowFinished carry the state between steps: ShowResult
 * moves the level on after a win and sets the flag that RunLevelFlow's loop tests. Each attempt
 * runs in a fixed order of intro screen, click, play and result. RunSingleAttempt bypasses the
 * code entry, the click and the result screen, and hands the result to its caller.
 */
#include "shell/level_flow.h"

#include <algorithm>

#include "gameplay/level_table.h"
#include "graphics/fonts.h"
#include "shell/program.h"

namespace gubbos::shell {

using gameplay::PlayResult;

// Searches from the last level down and stops at 1 without comparing that level's code, so a code
// that matches nothing gives level 1. If two levels shared a code, the higher would win.
std::uint8_t ChooseLevel(std::string_view code) {
  std::uint8_t level = gameplay::kLevelCount;
  while (level > 1 && code != gameplay::Level(level).LevelCode) --level;
  return level;
}

// Applies one key to the code and returns true on Enter. Letters are stored as capitals, so 'q'
// becomes 'Q', and the comparison in ChooseLevel can be exact. Other characters, and letters
// beyond kMaxCodeLength, are ignored; Backspace on an empty code does nothing.
bool ApplyCodeKey(std::string& code, std::uint8_t ascii, std::uint8_t scan) {
  if (ascii >= 'a' && ascii <= 'z') ascii = static_cast<std::uint8_t>(ascii - 'a' + 'A');
  if (ascii >= 'A' && ascii <= 'Z' && code.size() < kMaxCodeLength) {
    code.push_back(static_cast<char>(ascii));
  }
  if (scan == input::kScanBackspace && !code.empty()) code.pop_back();
  return scan == input::kScanEnter;
}

// Resets palette and font for each screen, so a screen with its own DAC entries must set them
// after this call.
void LevelFlow::PrepareScreen() {
  program.draw.ClearWindow();
  program.display.SetPalette(program.resources.GamePalette);
  program.draw.ActiveFont = graphics::InfoFont;
}

void LevelFlow::RunLevelFlow() {
  program.timer.SetTickProc(&program.effects, 1);
  EnterCode();
  CurrentLevel = ChooseLevel(EnteredCode);
  FlowFinished = false;
  while (!FlowFinished) RunAttempt();
}

PlayResult LevelFlow::RunSingleAttempt(std::uint8_t level) {
  program.timer.SetTickProc(&program.effects, 1);
  // Level 0 becomes 1, and a number past the end becomes the last level.
  CurrentLevel = std::clamp<std::uint8_t>(level, 1, gameplay::kLevelCount);
  DrawIntroScreen();
  return Play();
}

void LevelFlow::EnterCode() {
  auto& draw = program.draw;
  auto& keyboard = program.keyboard;
  PrepareScreen();
  draw.SetColour(10);
  draw.DrawText(10, 40, "Enter a level code or ");
  draw.DrawText(10, 50, "press enter to start at level 1");
  EnteredCode.clear();
  bool done = false;
  while (!done) {
    // The trailing blanks wipe the cell of a letter just taken off.
    draw.DrawTextOpaque(50, 100, EnteredCode + "   ", 0);
    keyboard.WaitKey();
    done = ApplyCodeKey(EnteredCode, keyboard.KeyAscii, keyboard.KeyScan);
  }
}

void LevelFlow::RunAttempt() {
  DrawIntroScreen();
  WaitPressRelease();
  ShowResult(Play());
}

PlayResult LevelFlow::Play() {
  const PlayResult result = program.play.PlayLevel(CurrentLevel);
  // The hook is optional. It runs before ShowResult can raise CurrentLevel, so it gets the level
  // that was actually played.
  if (program.hooks.onResult) program.hooks.onResult(CurrentLevel, result);
  return result;
}

void LevelFlow::DrawIntroScreen() {
  auto& draw = program.draw;
  const gameplay::LevelEntry& entry = gameplay::Level(CurrentLevel);
  PrepareScreen();
  // Entry 159 becomes a dark blue for this screen's background; the next PrepareScreen loads the
  // game palette again.
  program.display.SetDacEntry(159, 0, 0, 12);
  draw.SetColour(159);
  draw.FillBox(0, 0, 319, 199);

  const std::string heading = "LEVEL " + std::to_string(CurrentLevel);
  // Heading and frame are drawn twice, first in colour 6 one pixel up and to the left, then in 14
  // on top, which leaves a raised edge.
  draw.SetColour(6);
  draw.DrawText(139, 9, heading);
  draw.FrameBox(132, 5, 191, 19);
  draw.SetColour(14);
  draw.DrawText(140, 10, heading);
  draw.FrameBox(133, 6, 192, 20);

  draw.SetColour(32);
  draw.DrawText(100, 30, "\"" + std::string(entry.Title) + "\"");
  draw.SetColour(10);
  draw.DrawText(100, 100, "Number of gubbos : " + std::to_string(entry.GubboCount));
  draw.DrawText(100, 110, "Gubbos needed    : " + std::to_string(entry.GubbosNeeded));
  draw.SetColour(14);
  draw.DrawText(50, 190, "Press left mouse button to start...");
}

void LevelFlow::WaitPressRelease() {
  auto& mouse = program.mouse;
  // The click that left the result screen may still be held: this screen takes a new one.
  do mouse.PollMouse();
  while (mouse.MouseLeft);
  do mouse.PollMouse();
  while (!mouse.MouseLeft);
  // Waits for the release too, so the level does not begin with the button still down from this
  // click.
  do mouse.PollMouse();
  while (mouse.MouseLeft);
}

// Shows the outcome and decides what the loop does next. After a loss, a death or an abort
// CurrentLevel is unchanged, so going on means a retry.
void LevelFlow::ShowResult(PlayResult result) {
  auto& draw = program.draw;
  PrepareScreen();
  // Also leaves its colour set, so the text drawn after it matches the frame.
  const auto frame = [&draw](std::uint8_t colour) {
    draw.SetColour(colour);
    draw.FrameBox(0, 48, 319, 110);
  };
  switch (result) {
    case PlayResult::Lost:
      frame(9);
      draw.DrawText(30, 50, "You lost this level. Better luck next time!");
      draw.DrawText(60, 90, "Press left button to retry level,");
      draw.DrawText(60, 100, "or escape to exit");
      FlowFinished = WaitLeftOrEsc();
      break;
    case PlayResult::Won:
      if (CurrentLevel < gameplay::kLevelCount) {
        frame(9);
        draw.DrawText(30, 50, "You won this level...");
        draw.DrawText(30, 60, "Now let's see if you can do the next!");
        draw.DrawText(40, 100, "Press left button or esc to exit...");
        // Raised before the code is looked up: winning level 3 shows the code for level 4, and the
        // next attempt plays that level. The test above keeps the lookup within the table.
        ++CurrentLevel;
        draw.DrawText(30, 70,
                      "The code for level " + std::to_string(CurrentLevel) + " is " +
                          std::string(gameplay::Level(CurrentLevel).LevelCode));
        FlowFinished = WaitLeftOrEsc();
      } else {
        frame(10);
        draw.DrawText(50, 50, "That's it, you just completed the last");
        draw.DrawText(50, 60, "level. We hope you had a lot of fun!");
        draw.DrawText(90, 100, "Press left button to exit...");
        WaitFinalScreen();
        FlowFinished = true;
      }
      break;
    case PlayResult::Killed:
      // Entry 4 starts at full red, the same value PulsingWait begins with, so there is no jump
      // when the pulse starts.
      program.display.SetDacEntry(4, 63, 0, 0);
      frame(4);
      draw.DrawText(30, 50, "You're dead meat man. ");
      draw.DrawText(60, 90, "Press left button to fight more,");
      draw.DrawText(60, 100, "or escape to exit");
      FlowFinished = PulsingWait();
      break;
    case PlayResult::Aborted:
    default:
      frame(9);
      draw.DrawText(50, 50, "Let's hope you pressed the");
      draw.DrawText(50, 60, "escape key on purpose!");
      draw.DrawText(60, 90, "Press left button to retry level,");
      draw.DrawText(60, 100, "or escape to exit");
      FlowFinished = WaitLeftOrEsc();
      break;
  }
}

// Returns true for Escape, which ends the flow, and false for the left button. Escape wins if both
// arrive in the same pass.
bool LevelFlow::WaitLeftOrEsc() {
  auto& keyboard = program.keyboard;
  auto& mouse = program.mouse;
  keyboard.FlushKeyboard();
  // An Escape left over from an earlier read would otherwise end the wait at once.
  keyboard.KeyScan = 0;
  do {
    mouse.PollMouse();
    // WaitKey is called only when a key is there, so the mouse keeps being polled.
    if (keyboard.KeyWaiting()) keyboard.WaitKey();
  } while (keyboard.KeyScan != input::kScanEsc && !mouse.MouseLeft);
  return keyboard.KeyScan == input::kScanEsc;
}

// Has the same exits and result as WaitLeftOrEsc, but changes DAC entry 4 once per retrace, so
// everything drawn in colour 4 pulses without being redrawn.
bool LevelFlow::PulsingWait() {
  auto& keyboard = program.keyboard;
  auto& mouse = program.mouse;
  keyboard.FlushKeyboard();
  keyboard.KeyScan = 0;
  std::uint8_t brightness = 63;
  int direction = 1;
  do {
    mouse.PollMouse();
    if (keyboard.KeyWaiting()) keyboard.WaitKey();
    program.display.WaitRetrace();
    program.display.SetDacEntry(4, brightness, 0, 0);
    // The direction turns at both ends before the step is taken, so brightness stays within 0 to
    // 63. The first pass shows 63, flips the direction to -1 and moves to 62.
    if (brightness == 0 || brightness == 63) direction = -direction;
    brightness = static_cast<std::uint8_t>(brightness + direction);
  } while (keyboard.KeyScan != input::kScanEsc && !mouse.MouseLeft);
  return keyboard.KeyScan == input::kScanEsc;
}

// Keys are read and discarded here, and only the left button ends the wait. There is no choice to
// report, so the caller sets FlowFinished itself.
void LevelFlow::WaitFinalScreen() {
  auto& keyboard = program.keyboard;
  auto& mouse = program.mouse;
  keyboard.FlushKeyboard();
  do {
    mouse.PollMouse();
    if (keyboard.KeyWaiting()) keyboard.WaitKey();
  } while (!mouse.MouseLeft);
}

}  // namespace gubbos::shell

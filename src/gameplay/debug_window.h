// A modal window over the view that shows and edits one gubbo record at a time, and the small
// text console it reads its numbers with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gameplay/gubbos.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "input/keyboard.h"
#include "platform/machine.h"

namespace gubbos::gameplay {

// The text console on the graphics screen: 40 columns of 8 x 8 cells, lines and columns
// counted from 1. It echoes with the DefaultFont in colour 7 on black and takes keys straight
// from the machine, so the keyboard module's last key stays what it was.
struct TextConsole {
  TextConsole(graphics::Display& display, platform::Machine& machine);

  graphics::Display& display;
  platform::Machine& machine;

  static constexpr int kColumns = 40;
  static constexpr int kLines = 25;
  static constexpr std::uint8_t kColour = 7;

  int CursorColumn = 1;
  int CursorLine = 1;

  void GotoXY(int column, int line);
  // Draws one character cell at the cursor and moves the cursor right.
  void PutChar(char c);
  // Reads one line until Enter: printable characters up to the end of the screen line,
  // Backspace removes the last one, Esc clears the line. Returns the characters typed.
  std::string_view ReadLine(std::span<char> buffer);

 private:
  void DrawCell(int column, int line, char c);
};

// The whole number at the start of a line (leading blanks and a sign allowed), wrapped to 32
// bits; none when the line does not start with one.
std::optional<std::uint32_t> LeadingNumber(std::string_view line);

struct Inspector {
  Inspector(Gubbos& gubbos, graphics::Display& display, graphics::Draw& draw,
            input::Keyboard& keyboard, platform::Machine& machine);

  Gubbos& gubbos;
  graphics::Display& display;
  graphics::Draw& draw;
  input::Keyboard& keyboard;
  TextConsole console;

  // The record shown, 1..40.
  int Record = 1;

  // Returns when Esc has been pressed.
  void DebugInspector();

 private:
  void DrawRecord();
  void EditField(char key);
};

}  // namespace gubbos::gameplay

// A program on a fresh headless machine, with its modules started, for the shell's screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_machine.h"
#include "shell/program.h"

namespace gubbos::shell::testing {

using platform::InputEvent;

// The retrace is an absolute count, so callers add their delay to Now().
inline InputEvent KeyAt(std::int64_t retrace, std::uint8_t scan, std::uint8_t ascii) {
  InputEvent e;
  e.retrace = retrace;
  e.kind = InputEvent::Kind::Key;
  e.scan = scan;
  e.ascii = ascii;
  return e;
}
inline InputEvent ButtonAt(std::int64_t retrace, bool down) {
  InputEvent e;
  e.retrace = retrace;
  e.kind = down ? InputEvent::Kind::Down : InputEvent::Kind::Up;
  return e;
}

// Starts the modules and enters graphics mode before each test body, so a test can draw or wait at
// once.
struct ShellFixture : ::testing::Test {
  ShellFixture() : program(machine) {
    program.keyboard.InitKeyboard();
    program.display.InitGraphics();
    program.mouse.InitMouse();
    program.display.EnterGraphicsMode();
    program.mouse.MouseCoordMode = input::HalveX;
  }
  std::int64_t Now() const { return machine.retraceCount(); }
  // Reads the machine's screen memory, one byte per pixel, row after row.
  std::uint8_t Pixel(int x, int y) {
    return machine.screen()[static_cast<std::size_t>(y * platform::kScreenWidth + x)];
  }

  // Must stay declared before the program, which is constructed on it and has to be destroyed
  // first.
  platform::HeadlessMachine machine;
  Program program;
};

}  // namespace gubbos::shell::testing

#include "input/keyboard.h"

namespace gubbos::input {

Keyboard::Keyboard(platform::Machine& m) : machine(m) {}

void Keyboard::InitKeyboard() {
  KeyScan = 0;
  KeyAscii = ' ';
}

bool Keyboard::KeyWaiting() { return machine.keyWaiting(); }

void Keyboard::WaitKey() {
  const std::uint16_t key = machine.readKey();
  KeyAscii = static_cast<std::uint8_t>(key & 0xFF);
  KeyScan = static_cast<std::uint8_t>(key >> 8);
  // The flags describe the moment the key was taken.
  ReadShiftFlags();
}

void Keyboard::ReadShiftFlags() {
  RightShift = LeftShift = CtrlDown = AltDown = false;
  ScrollLockOn = NumLockOn = CapsLockOn = InsertOn = false;
  const std::uint8_t b = machine.shiftFlags();
  if (b & 0x01) RightShift = true;
  if (b & 0x02) LeftShift = true;
  if (b & 0x04) CtrlDown = true;
  if (b & 0x08) AltDown = true;
  if (b & 0x10) ScrollLockOn = true;
  if (b & 0x20) NumLockOn = true;
  if (b & 0x40) CapsLockOn = true;
  if (b & 0x80) InsertOn = true;
}

void Keyboard::FlushKeyboard() {
  machine.flushKeys();
  // A key may have come in while the queue was emptied: take it without waiting, and drop it.
  if (machine.keyWaiting()) machine.readKey();
}

}  // namespace gubbos::input

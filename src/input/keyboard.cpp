#include "input/keyboard.h"

namespace gubbos::input {

Keyboard::Keyboard(platform::Machine& m) : machine(m) {}
void Keyboard::InitKeyboard() {
  KeyScan = 0;
  KeyAscii = ' ';
}
bool Keyboard::KeyWaiting() { return machine.keyWaiting(); }
void Keyboard::WaitKey() {}
void Keyboard::ReadShiftFlags() {}
void Keyboard::FlushKeyboard() { machine.flushKeys(); }

}  // namespace gubbos::input

// The SDL machine's keyboard BIOS: keys from the window, or from a terminal when there is
// no display.
#include <SDL.h>

#include <string_view>

#include "platform/sdl/sdl_machine.h"

namespace gubbos::platform::sdl {
namespace {

// The key a character typed on a terminal stands for, by its position on a US keyboard.
std::uint16_t KeyFromCharacter(unsigned char c) {
  if (c == '\n' || c == '\r') return 0x1C0D;
  if (c == 27) return 0x011B;
  if (c == 8 || c == 127) return 0x0E08;
  if (c == '\t') return 0x0F09;
  if (const std::uint16_t key = UsKeyWord(static_cast<char>(c))) return key;
  return c;
}

}  // namespace

void SdlMachine::handleKey(const SDL_Event& event, bool down) {
  const SDL_Scancode sc = event.key.keysym.scancode;
  const auto mods = static_cast<SDL_Keymod>(event.key.keysym.mod);
  switch (sc) {
    case SDL_SCANCODE_LSHIFT:
      leftShift_ = down;
      return;
    case SDL_SCANCODE_RSHIFT:
      rightShift_ = down;
      return;
    case SDL_SCANCODE_LCTRL:
      leftCtrl_ = down;
      return;
    case SDL_SCANCODE_RCTRL:
      rightCtrl_ = down;
      return;
    case SDL_SCANCODE_LALT:
      leftAlt_ = down;
      return;
    case SDL_SCANCODE_RALT:
      rightAlt_ = down;
      return;
    default:
      break;
  }
  // The lock states as the system keeps them, which also knows about their lights.
  capsLock_ = (mods & KMOD_CAPS) != 0;
  numLock_ = (mods & KMOD_NUM) != 0;
  scrollLock_ = (mods & KMOD_SCROLL) != 0;
  if (!down) return;
  if (sc == SDL_SCANCODE_CAPSLOCK || sc == SDL_SCANCODE_NUMLOCKCLEAR ||
      sc == SDL_SCANCODE_SCROLLLOCK)
    return;
  const bool alt = leftAlt_ || rightAlt_ || (mods & KMOD_ALT) != 0;
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt) {
    if (!event.key.repeat) toggleFullscreen();
    return;
  }
  if (sc == SDL_SCANCODE_INSERT && !event.key.repeat) insert_ = !insert_;
  const KeyPosition key = PcKey(sc);
  KeyModifiers keyMods;
  keyMods.shift = leftShift_ || rightShift_ || (mods & KMOD_SHIFT) != 0;
  keyMods.ctrl = leftCtrl_ || rightCtrl_ || (mods & KMOD_CTRL) != 0;
  keyMods.alt = alt;
  keyMods.capsLock = capsLock_;
  keyMods.numLock = numLock_;
  const std::uint16_t word = BiosKeyWord(
      key, LayoutCharacter(event.key.keysym.sym, keyMods.shift, keyMods.capsLock), keyMods);
  if (word == 0) return;
  const std::uint8_t c = word & 0xFF;
  // Repeats from holding the key are the BIOS's typematic repeat: more of the same key.
  // AltGr types the layout's third symbols; only the text it makes can tell which.
  const bool altGr = rightAlt_ && !leftAlt_;
  if (keys_.push(word)) {
    textForLastKey_ = !keyMods.ctrl && (altGr || (!keyMods.alt && c >= 32));
    textScan_ = key.scan;
  }
}

void SdlMachine::handleText(const SDL_Event& event) {
  // The layout's own character for the key just pushed (Shift and Caps Lock applied by the
  // system), where it is one the PC has. A character AltGr typed is a key of its own, not Alt.
  if (!textForLastKey_) return;
  textForLastKey_ = false;
  const std::uint8_t c = PcCharacter(event.text.text);
  if (std::uint16_t* key = keys_.last(); key && c != 0)
    *key = static_cast<std::uint16_t>((textScan_ << 8) | c);
}

bool SdlMachine::readStdinKey() {
  unsigned char c = 0;
  const host::InputByte got = host::ReadInputByte(c);
  if (got == host::InputByte::kNone) return false;
  if (got == host::InputByte::kEnd) {
    // The end of the input: once the keys typed before it are used up, a read that waits for
    // another ends the game as if the window had been closed.
    keysFromStdin_ = false;
    stdinEnded_ = true;
    return false;
  }
  keys_.push(KeyFromCharacter(c));
  return true;
}

bool SdlMachine::keyWaiting() {
  service();
  if (keys_.empty()) {
    idlePoll();
    return false;
  }
  return true;
}

std::uint16_t SdlMachine::readKey() {
  for (;;) {
    service();
    if (!keys_.empty()) return keys_.pop();
    if (stdinEnded_ && !shutdownPending_) {
      requestShutdown();
      continue;  // the next service throws it
    }
    // Leaving, and nobody will type any more: the key that backs out of everything.
    if (shutdownPending_) return 0x011B;
    sleepUs(kIdleSleepUs);
  }
}

std::uint8_t SdlMachine::shiftFlags() {
  service();
  std::uint8_t bits = 0;
  if (rightShift_) bits |= 0x01;
  if (leftShift_) bits |= 0x02;
  if (leftCtrl_ || rightCtrl_) bits |= 0x04;
  if (leftAlt_ || rightAlt_) bits |= 0x08;
  if (scrollLock_) bits |= 0x10;
  if (numLock_) bits |= 0x20;
  if (capsLock_) bits |= 0x40;
  if (insert_) bits |= 0x80;
  if (bits == lastShift_) idlePoll();
  lastShift_ = bits;
  return bits;
}

void SdlMachine::flushKeys() {
  service();
  keys_.clear();
  textForLastKey_ = false;
}

}  // namespace gubbos::platform::sdl

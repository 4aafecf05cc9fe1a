#include "platform/web/web_keys.h"

namespace gubbos::platform::web {
namespace {

struct ScanEntry {
  std::string_view code;
  std::uint8_t pc;
};

// Set-1 make codes as the BIOS stores them; the grey cursor block shares the keypad's codes,
// F11 and F12 carry the codes the enhanced BIOS gives them.
constexpr ScanEntry kScanTable[] = {
    {"Escape", 0x01},
    {"Digit1", 0x02},
    {"Digit2", 0x03},
    {"Digit3", 0x04},
    {"Digit4", 0x05},
    {"Digit5", 0x06},
    {"Digit6", 0x07},
    {"Digit7", 0x08},
    {"Digit8", 0x09},
    {"Digit9", 0x0A},
    {"Digit0", 0x0B},
    {"Minus", 0x0C},
    {"Equal", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"KeyQ", 0x10},
    {"KeyW", 0x11},
    {"KeyE", 0x12},
    {"KeyR", 0x13},
    {"KeyT", 0x14},
    {"KeyY", 0x15},
    {"KeyU", 0x16},
    {"KeyI", 0x17},
    {"KeyO", 0x18},
    {"KeyP", 0x19},
    {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B},
    {"Enter", 0x1C},
    {"ControlLeft", 0x1D},
    {"KeyA", 0x1E},
    {"KeyS", 0x1F},
    {"KeyD", 0x20},
    {"KeyF", 0x21},
    {"KeyG", 0x22},
    {"KeyH", 0x23},
    {"KeyJ", 0x24},
    {"KeyK", 0x25},
    {"KeyL", 0x26},
    {"Semicolon", 0x27},
    {"Quote", 0x28},
    {"Backquote", 0x29},
    {"ShiftLeft", 0x2A},
    {"Backslash", 0x2B},
    {"KeyZ", 0x2C},
    {"KeyX", 0x2D},
    {"KeyC", 0x2E},
    {"KeyV", 0x2F},
    {"KeyB", 0x30},
    {"KeyN", 0x31},
    {"KeyM", 0x32},
    {"Comma", 0x33},
    {"Period", 0x34},
    {"Slash", 0x35},
    {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37},
    {"AltLeft", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"F1", 0x3B},
    {"F2", 0x3C},
    {"F3", 0x3D},
    {"F4", 0x3E},
    {"F5", 0x3F},
    {"F6", 0x40},
    {"F7", 0x41},
    {"F8", 0x42},
    {"F9", 0x43},
    {"F10", 0x44},
    {"NumLock", 0x45},
    {"ScrollLock", 0x46},
    {"Numpad7", 0x47},
    {"Home", 0x47},
    {"Numpad8", 0x48},
    {"ArrowUp", 0x48},
    {"Numpad9", 0x49},
    {"PageUp", 0x49},
    {"NumpadSubtract", 0x4A},
    {"Numpad4", 0x4B},
    {"ArrowLeft", 0x4B},
    {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},
    {"ArrowRight", 0x4D},
    {"NumpadAdd", 0x4E},
    {"Numpad1", 0x4F},
    {"End", 0x4F},
    {"Numpad2", 0x50},
    {"ArrowDown", 0x50},
    {"Numpad3", 0x51},
    {"PageDown", 0x51},
    {"Numpad0", 0x52},
    {"Insert", 0x52},
    {"NumpadDecimal", 0x53},
    {"Delete", 0x53},
    {"IntlBackslash", 0x56},
    {"F11", 0x85},
    {"F12", 0x86},
    // The second copies of Enter, Ctrl, Alt and slash report like the main ones.
    {"NumpadEnter", 0x1C},
    {"ControlRight", 0x1D},
    {"AltRight", 0x38},
    {"NumpadDivide", 0x35},
};

constexpr std::uint8_t kScanF1 = 0x3B;
constexpr std::uint8_t kScanF10 = 0x44;

// Keys the BIOS gives a character although KeyboardEvent.key names them.
struct NamedKey {
  std::string_view key;
  std::uint8_t ascii;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
};

}  // namespace

std::uint8_t PcScanCode(std::string_view code) {
  for (const ScanEntry& entry : kScanTable) {
    if (entry.code == code) return entry.pc;
  }
  return 0;
}

std::uint8_t HeldShiftBit(std::string_view code) {
  if (code == "ShiftRight") return 0x01;
  if (code == "ShiftLeft") return 0x02;
  if (code == "ControlLeft" || code == "ControlRight") return 0x04;
  if (code == "AltLeft" || code == "AltRight") return 0x08;
  return 0;
}

bool IsShiftKey(std::string_view code) {
  return HeldShiftBit(code) != 0 || code == "CapsLock" || code == "NumLock" || code == "ScrollLock";
}

std::uint16_t BiosKey(std::string_view code, std::string_view key, const KeyModifiers& mods) {
  const std::uint8_t scan = PcScanCode(code);
  if (scan == 0 || IsShiftKey(code)) return 0;
  if (scan >= kScanF1 && scan <= kScanF10) {
    // The BIOS moves the function keys to their own codes under Shift, Ctrl and Alt.
    std::uint8_t moved = scan;
    if (mods.alt) {
      moved = static_cast<std::uint8_t>(scan - kScanF1 + 0x68);
    } else if (mods.ctrl) {
      moved = static_cast<std::uint8_t>(scan - kScanF1 + 0x5E);
    } else if (mods.shift) {
      moved = static_cast<std::uint8_t>(scan - kScanF1 + 0x54);
    }
    return static_cast<std::uint16_t>(moved << 8);
  }
  std::uint8_t ascii = 0;
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20 &&
      static_cast<unsigned char>(key[0]) < 0x7F) {
    ascii = static_cast<std::uint8_t>(key[0]);
    if (mods.alt) {
      ascii = 0;
    } else if (mods.ctrl) {
      // Ctrl makes control codes of letters and a few symbols; other keys type nothing.
      const std::uint8_t upper = (ascii >= 'a' && ascii <= 'z') ? ascii - 0x20 : ascii;
      ascii = (upper >= '@' && upper <= '_') ? static_cast<std::uint8_t>(upper - '@') : 0;
      if (ascii == 0 && upper != '@') return 0;
    }
  } else {
    for (const NamedKey& named : kNamedKeys) {
      if (named.key == key) ascii = mods.alt ? 0 : named.ascii;
    }
    if (code == "NumpadEnter" && !mods.alt) ascii = 13;
    // Shift+Tab is the back-tab: a scan code alone.
    if (code == "Tab" && mods.shift) ascii = 0;
  }
  return static_cast<std::uint16_t>(scan << 8 | ascii);
}

}  // namespace gubbos::platform::web

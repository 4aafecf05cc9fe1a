/*
 * Shows one gubbo record in a framed window and lets the keyboard page through the table or
 * overwrite single fields. DebugInspector runs a loop of its own: it draws the record, waits for a
 * key, then either moves Record or passes the letter to EditField, which reads a line through
 * TextConsole and stores the parsed number. The console paints glyphs straight into screen memory
 * and keeps a cursor that its methods share. Edits go directly into the table play uses, so they
 * take effect as soon as the loop ends.
 */
#include "gameplay/debug_window.h"

#include <array>
#include <charconv>
#include <cstring>

#include "graphics/fonts.h"

namespace gubbos::gameplay {

namespace {

constexpr int kScreenW = platform::kScreenWidth;

// The returned view points into buffer, which must outlive it. Eight characters hold values up to
// 99999999; the bytes and 16-bit words passed in this file need five at most.
std::string_view Decimal(unsigned value, std::array<char, 8>& buffer) {
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

// Label followed by a number, drawn at (x, y).
void DrawField(graphics::Draw& draw, std::int16_t x, std::int16_t y, std::string_view label,
               unsigned value) {
  // Label and digits must fit these 24 bytes together, as the copies below check nothing. The
  // longest label used here has 8 characters, and Decimal adds at most 8 more.
  std::array<char, 24> text{};
  std::array<char, 8> digits{};
  const std::string_view number = Decimal(value, digits);
  std::memcpy(text.data(), label.data(), label.size());
  std::memcpy(text.data() + label.size(), number.data(), number.size());
  draw.DrawText(x, y, std::string_view(text.data(), label.size() + number.size()));
}

struct EditKey {
  char key;
  std::string_view prompt;
};

// EditField looks the key up here and then switches on it. A new entry also needs its own case
// there, or it would land in the default branch and change Used.
constexpr std::array<EditKey, 6> kEditKeys{{{'X', "X:"},
                                            {'Y', "Y:"},
                                            {'I', "INIT:"},
                                            {'J', "JOB:"},
                                            {'S', "STEP:"},
                                            {'U', "USED (0 or 1) :"}}};

}  // namespace

// ---- the text console

TextConsole::TextConsole(graphics::Display& d, platform::Machine& m) : display(d), machine(m) {}

void TextConsole::GotoXY(int column, int line) {
  // Each coordinate is checked alone: GotoXY(50, 3) keeps the column and still changes the line.
  if (column >= 1 && column <= kColumns) CursorColumn = column;
  if (line >= 1 && line <= kLines) CursorLine = line;
}

void TextConsole::DrawCell(int column, int line, char c) {
  std::uint8_t* screen = display.Screen();
  // The font holds 8 bytes per character, so 'A' (65) starts at byte 520. Going through an
  // unsigned byte keeps codes from 128 up from giving a negative index.
  const auto glyph = static_cast<std::size_t>(static_cast<std::uint8_t>(c)) * 8;
  const int left = (column - 1) * 8;
  const int top = (line - 1) * 8;
  for (int k = 0; k < 8; ++k) {
    const std::uint8_t bits = graphics::DefaultFont[glyph + static_cast<std::size_t>(k)];
    std::uint8_t* row = screen + (top + k) * kScreenW + left;
    // Bit 0 is the leftmost pixel. Clear bits are written as 0, so drawing a blank erases the
    // cell.
    for (int j = 0; j < 8; ++j) row[j] = (bits >> j) & 1 ? kColour : 0;
  }
}

void TextConsole::PutChar(char c) {
  // After the last cell the cursor rests in column 41, and further characters are dropped instead
  // of wrapping.
  if (CursorColumn > kColumns) return;
  DrawCell(CursorColumn, CursorLine, c);
  ++CursorColumn;
}

std::string_view TextConsole::ReadLine(std::span<char> buffer) {
  const int startColumn = CursorColumn;
  // Starting in column 20 leaves room for 40 - 20 + 1 = 21 characters, or fewer if the buffer is
  // smaller.
  const std::size_t room = std::min<std::size_t>(
      buffer.size(), static_cast<std::size_t>(std::max(0, kColumns - startColumn + 1)));
  std::size_t length = 0;
  for (;;) {
    const std::uint16_t key = machine.readKey();
    const auto ascii = static_cast<std::uint8_t>(key & 0xFF);
    const auto scan = static_cast<std::uint8_t>(key >> 8);
    if (ascii == 13 || scan == input::kScanEnter) break;
    if (ascii == 8 || scan == input::kScanBackspace) {
      if (length > 0) {
        --length;
        --CursorColumn;
        DrawCell(CursorColumn, CursorLine, ' ');
      }
    } else if (ascii == 27 || scan == input::kScanEsc) {
      while (length > 0) {
        --length;
        --CursorColumn;
        DrawCell(CursorColumn, CursorLine, ' ');
      }
    } else if (ascii >= 32 && ascii < 127 && length < room) {
      buffer[length++] = static_cast<char>(ascii);
      PutChar(static_cast<char>(ascii));
    }
  }
  // Enter moves to the start of the next line, as a console does.
  CursorColumn = 1;
  if (CursorLine < kLines) ++CursorLine;
  return {buffer.data(), length};
}

// Parsing stops at the first character after the digits, so "12ab" gives 12 and "abc" gives
// nothing. "-5" comes back as 4294967291, whose low 16 bits are -5 again once stored in X.
std::optional<std::uint32_t> LeadingNumber(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
  std::uint32_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(line[i] - '0');
  }
  return negative ? 0u - value : value;
}

// ---- the inspector

Inspector::Inspector(Gubbos& g, graphics::Display& d, graphics::Draw& dr, input::Keyboard& k,
                     platform::Machine& m)
    : gubbos(g), display(d), draw(dr), keyboard(k), console(d, m) {}

void Inspector::DrawRecord() {
  const Gubbo& g = gubbos.Record(Record);
  draw.SetColour(0);
  draw.FillBox(81, 45, 239, 139);
  draw.SetColour(10);
  DrawField(draw, 90, 50, "Gubbo # ", static_cast<unsigned>(Record));
  draw.DrawText(180, 50, g.Used ? "Used" : "Not Used");
  // The signed X is shown as its unsigned word, so -1 appears as 65535.
  DrawField(draw, 90, 60, "X : ", static_cast<std::uint16_t>(g.X));
  DrawField(draw, 150, 60, "Y : ", g.Y);
  DrawField(draw, 90, 70, "Init : ", g.Init);
  DrawField(draw, 90, 80, "Job : ", g.Job);
  DrawField(draw, 150, 80, "Step : ", g.Step);
}

void Inspector::EditField(char key) {
  const EditKey* edit = nullptr;
  for (const EditKey& e : kEditKeys) {
    if (e.key == key) edit = &e;
  }
  if (edit == nullptr) return;
  console.GotoXY(20, 1);
  draw.DrawText(0, 0, edit->prompt);
  std::array<char, TextConsole::kColumns> line{};
  const std::optional<std::uint32_t> number = LeadingNumber(console.ReadLine(line));
  // Without a leading number the field keeps its old value, which makes an empty line the way to
  // cancel an edit.
  if (!number) return;
  const std::uint32_t v = *number;
  Gubbo& g = gubbos.Record(Record);
  // Values are cut to the width of the field: 300 typed for Init stores 300 - 256 = 44.
  switch (key) {
    case 'X':
      g.X = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
      break;
    case 'Y':
      g.Y = static_cast<std::uint16_t>(v);
      break;
    case 'I':
      g.Init = static_cast<std::uint8_t>(v);
      break;
    case 'J':
      g.Job = static_cast<std::uint8_t>(v);
      break;
    case 'S':
      g.Step = static_cast<std::uint8_t>(v);
      break;
    default:
      g.Used = static_cast<std::uint8_t>(v) == 1;
      break;
  }
}

void Inspector::DebugInspector() {
  const graphics::Font savedFont = draw.ActiveFont;
  draw.ActiveFont = graphics::InfoFont;
  Record = 1;

  draw.SetColour(0);
  draw.FillBox(81, 31, 239, 139);
  draw.SetColour(4);
  draw.FrameBox(80, 30, 240, 140);
  draw.HLine(80, 44, 240);
  draw.SetColour(15);
  draw.DrawText(120, 32, "Debug Info");

  for (;;) {
    DrawRecord();
    keyboard.WaitKey();
    const std::uint8_t scan = keyboard.KeyScan;
    if (scan == input::kScanUp || scan == input::kScanLeft) {
      // Record() indexes without a check, so both branches must keep the number within 1..40.
      if (Record >= 2) --Record;
    } else if (scan == input::kScanDown || scan == input::kScanRight) {
      if (Record < kGubboCount) ++Record;
    } else {
      draw.SetColour(7);
      // Wipes the top eight pixel rows, where the previous prompt and answer stood.
      std::memset(display.Screen(), 0, 8 * kScreenW);
      std::uint8_t c = keyboard.KeyAscii;
      if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
      EditField(static_cast<char>(c));
    }
    // KeyScan still holds the key from WaitKey, since the console reads from the machine directly.
    // Esc typed at a prompt therefore only clears that line and does not close the window.
    if (keyboard.KeyScan == input::kScanEsc) break;
  }
  draw.ActiveFont = savedFont;
}

}  // namespace gubbos::gameplay

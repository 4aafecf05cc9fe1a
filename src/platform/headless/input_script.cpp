// The input-script format of the headless machine.
#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/common/bios_keyboard.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::platform {

namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t scan;
  std::uint8_t ascii;
};

// The lookup goes by lower-case name, and only for words longer than one character. A key without
// a character, such as f1 or an arrow, carries ascii 0.
constexpr NamedKey kNamedKeys[] = {
    {"esc", 1, 27}, {"enter", 28, 13}, {"backspace", 14, 8}, {"space", 57, 32}, {"f1", 59, 0},
    {"f2", 60, 0},  {"up", 72, 0},     {"left", 75, 0},      {"right", 77, 0},  {"down", 80, 0},
};

struct ShiftName {
  std::string_view name;
  std::uint8_t bit;
};

// The bits follow the low four of Machine::shiftFlags, so several names combine by OR: lshift with
// ctrl gives 0x02 | 0x04 = 0x06.
constexpr ShiftName kShiftNames[] = {
    {"rshift", 0x01}, {"lshift", 0x02}, {"ctrl", 0x04}, {"alt", 0x08}};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("input script line " + std::to_string(line) + ": " + what);
}

// The whole word has to be a number. "12x" stops the conversion before the end of the word and
// fails, and so does a value too large for 64 bits. On failure out may already have changed: "12x"
// leaves 12 in it.
bool ParseInt(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// The words are views into text, not copies, so they last only as long as its buffer.
// ParseInputScript also relies on this to find where a word sits in its line.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

// UsKeyWord packs the scan code in the high byte and the character in the low one, with 0 for no
// key: a word of 0x1C0D would split into 28 and 13.
std::optional<std::pair<std::uint8_t, std::uint8_t>> KeyForChar(char c) {
  const std::uint16_t key = UsKeyWord(c);
  if (key == 0) return std::nullopt;
  return std::pair<std::uint8_t, std::uint8_t>{static_cast<std::uint8_t>(key >> 8),
                                               static_cast<std::uint8_t>(key & 0xFF)};
}

// The first bad line throws, so a caller never gets a partial list. Blank and comment-only lines
// give no event but still count, which keeps the reported line numbers right.
std::vector<InputEvent> ParseInputScript(const std::string& text) {
  std::vector<InputEvent> events;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    std::string_view line(raw);
    // A '#' starts a comment anywhere, even inside the text of "type": "5 type a#b" types only the
    // a.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Words does not split at '\r', so without this a script with CRLF line ends would carry it
    // into its last word, and "type" would try to type it.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    auto words = Words(line);
    if (words.empty()) continue;
    if (words.size() < 2) Fail(lineNumber, "expected a retrace number and an event");

    InputEvent event;
    if (!ParseInt(words[0], event.retrace) || event.retrace < 0 ||
        event.retrace > 1000000000000LL) {
      Fail(lineNumber, "bad retrace number '" + std::string(words[0]) + "'");
    }
    std::string verb = Lower(words[1]);
    // n includes the retrace and the verb, hence n - 2 in the message: "mouse" expects 4 words and
    // reports 2 arguments.
    auto expectWords = [&](std::size_t n) {
      if (words.size() != n)
        Fail(lineNumber,
             "'" + verb + "' takes " + std::to_string(n - 2) + " argument" + (n == 3 ? "" : "s"));
    };

    if (verb == "mouse") {
      expectWords(4);
      std::int64_t x = 0, y = 0;
      if (!ParseInt(words[2], x) || x < 0 || x >= kScreenWidth) {
        Fail(lineNumber, "mouse x must be 0-319, not '" + std::string(words[2]) + "'");
      }
      if (!ParseInt(words[3], y) || y < 0 || y >= kScreenHeight) {
        Fail(lineNumber, "mouse y must be 0-199, not '" + std::string(words[3]) + "'");
      }
      // The position is in frame pixels, not in the 640 x 200 units of MouseDriverState.
      event.kind = InputEvent::Kind::Mouse;
      event.x = static_cast<int>(x);
      event.y = static_cast<int>(y);
      events.push_back(event);
    } else if (verb == "down" || verb == "up") {
      expectWords(2);
      event.kind = verb == "down" ? InputEvent::Kind::Down : InputEvent::Kind::Up;
      events.push_back(event);
    } else if (verb == "key") {
      expectWords(3);
      std::string_view name = words[2];
      event.kind = InputEvent::Kind::Key;
      bool found = false;
      if (name.size() == 1) {
        char c = name[0];
        // A single character keeps its case, so 'A' and 'a' are looked up separately. Punctuation
        // is refused here; "type" accepts whatever KeyForChar knows.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
          auto key = KeyForChar(c);
          event.scan = key->first;
          event.ascii = key->second;
          found = true;
        }
      } else {
        std::string lower = Lower(name);
        for (const NamedKey& k : kNamedKeys) {
          if (lower == k.name) {
            event.scan = k.scan;
            event.ascii = k.ascii;
            found = true;
          }
        }
      }
      if (!found) Fail(lineNumber, "unknown key '" + std::string(name) + "'");
      events.push_back(event);
    } else if (verb == "type") {
      // The text is the rest of the line after the word "type".
      auto verbEnd = static_cast<std::size_t>(words[1].data() - line.data()) + words[1].size();
      // words[1] points into line, so the pointer difference is its offset. In "10 type Hi" that
      // is 3, plus 4 for the verb makes 7. Taking the rest of the line, not the split words, keeps
      // spaces inside the text.
      std::string_view rest = line.substr(verbEnd);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      if (rest.empty()) Fail(lineNumber, "'type' needs a text");
      std::int64_t retrace = event.retrace;
      // Each character becomes a key event one retrace after the one before: "10 type Hi" puts H
      // at 10 and i at 11. The retrace limit above keeps this count far from overflow.
      for (char c : rest) {
        auto key = KeyForChar(c);
        if (!key) Fail(lineNumber, std::string("cannot type '") + c + "'");
        InputEvent k;
        k.kind = InputEvent::Kind::Key;
        k.retrace = retrace++;
        k.scan = key->first;
        k.ascii = key->second;
        events.push_back(k);
      }
    } else if (verb == "hold" || verb == "release") {
      if (words.size() < 3) Fail(lineNumber, "'" + verb + "' needs lshift, rshift, ctrl or alt");
      event.kind = verb == "hold" ? InputEvent::Kind::Hold : InputEvent::Kind::Release;
      for (std::size_t i = 2; i < words.size(); ++i) {
        std::string lower = Lower(words[i]);
        auto it = std::find_if(std::begin(kShiftNames), std::end(kShiftNames),
                               [&](const ShiftName& s) { return s.name == lower; });
        if (it == std::end(kShiftNames)) {
          Fail(lineNumber, "unknown shift key '" + std::string(words[i]) + "'");
        }
        // All names on the line end up in one event, and repeating a name changes nothing.
        event.shiftBits |= it->bit;
      }
      events.push_back(event);
    } else {
      Fail(lineNumber, "unknown event '" + std::string(words[1]) + "'");
    }
  }
  // Lines may come in any order, and a long "type" can run past the retraces of later lines, so
  // sorting comes last. It must be stable: a "down" and an "up" at the same retrace have to stay
  // in script order.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.retrace < b.retrace; });
  return events;
}

}  // namespace gubbos::platform

// The input-script format: every event kind, the keys' PC codes, and the lines it refuses.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/headless/headless_machine.h"

namespace gubbos::platform {
namespace {

using Kind = InputEvent::Kind;

// Feeds script text to ParseInputScript and checks the events it returns, or the error it throws.
// A line holds a retrace number, an event word and its arguments; events come back ordered by
// retrace, and in file order within one. The key and punctuation tests pair a line with its
// expected codes in this struct. The last test passes parsed events to a machine and reads them
// back through the mouse and keyboard calls.
struct KeyCase {
  const char* line;
  std::uint8_t scan;
  std::uint8_t ascii;
};

TEST(InputScript, KeysGetTheirPcScanCodesAndCharacters) {
  // The function and arrow keys have character 0, so their scan code alone tells them apart. Key
  // names such as F2 ignore case, but a letter keeps the case it is given in.
  const KeyCase cases[] = {
      {"0 key esc", 1, 27},    {"0 key enter", 28, 13}, {"0 key backspace", 14, 8},
      {"0 key space", 57, 32}, {"0 key f1", 59, 0},     {"0 key F2", 60, 0},
      {"0 key up", 72, 0},     {"0 key left", 75, 0},   {"0 key right", 77, 0},
      {"0 key down", 80, 0},   {"0 key 1", 2, '1'},     {"0 key 9", 10, '9'},
      {"0 key 0", 11, '0'},    {"0 key q", 16, 'q'},    {"0 key p", 25, 'p'},
      {"0 key a", 30, 'a'},    {"0 key l", 38, 'l'},    {"0 key z", 44, 'z'},
      {"0 key m", 50, 'm'},    {"0 key R", 19, 'R'},    {"0 key S", 31, 'S'},
  };
  for (const KeyCase& c : cases) {
    auto events = ParseInputScript(c.line);
    // Stops the test on a wrong count, because events[0] is read next and must exist.
    ASSERT_EQ(events.size(), 1u) << c.line;
    EXPECT_EQ(events[0].kind, Kind::Key) << c.line;
    EXPECT_EQ(events[0].scan, c.scan) << c.line;
    EXPECT_EQ(events[0].ascii, c.ascii) << c.line;
  }
}

TEST(InputScript, EveryEventKindWithCommentsAndBlankLines) {
  auto events = ParseInputScript(
      "# a whole-line comment\n"
      "\n"
      "5 mouse 319 199   # bottom right\n"
      "5 down\r\n"
      "  6 up\n"
      "7 hold lshift ctrl\n"
      "8 release ctrl\n"
      "9 hold rshift alt\n");
  // Eight lines give six events: the comment and the blank line add none, and leading spaces, a
  // trailing comment and a carriage return are accepted.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].kind, Kind::Mouse);
  EXPECT_EQ(events[0].retrace, 5);
  EXPECT_EQ(events[0].x, 319);
  EXPECT_EQ(events[0].y, 199);
  EXPECT_EQ(events[1].kind, Kind::Down);
  EXPECT_EQ(events[1].retrace, 5);
  EXPECT_EQ(events[2].kind, Kind::Up);
  EXPECT_EQ(events[3].kind, Kind::Hold);
  // Left shift 2 and ctrl 4 are joined to 0x06; the last event joins right shift 1 and alt 8 to
  // 0x09.
  EXPECT_EQ(events[3].shiftBits, 0x06);
  EXPECT_EQ(events[4].kind, Kind::Release);
  EXPECT_EQ(events[4].shiftBits, 0x04);
  EXPECT_EQ(events[5].shiftBits, 0x09);
}

TEST(InputScript, TypeGivesOneKeyPerRetraceInFileOrderWithinARetrace) {
  // Six characters typed from retrace 10 occupy 10 to 15, so the typed i meets esc at 11. The line
  // for retrace 3 is last in the text but first in the result.
  auto events = ParseInputScript(
      "10 type Hi, 2!\n"
      "11 key esc\n"
      "3 key enter\n");
  std::vector<std::tuple<std::int64_t, std::uint8_t, std::uint8_t>> got;
  for (const InputEvent& e : events) got.emplace_back(e.retrace, e.scan, e.ascii);
  std::vector<std::tuple<std::int64_t, std::uint8_t, std::uint8_t>> want{
      {3, 28, 13},   {10, 35, 'H'}, {11, 23, 'i'}, {11, 1, 27},  // the typed i came first
      {12, 51, ','}, {13, 57, ' '}, {14, 3, '2'},  {15, 2, '!'}};
  EXPECT_EQ(got, want);
}

TEST(InputScript, TypedPunctuationUsesItsKey) {
  // Two characters on one key share its scan code: - and _ both give 12, / and ? both give 53. The
  // character is what differs.
  const KeyCase cases[] = {{"0 type -", 12, '-'},  {"0 type _", 12, '_'}, {"0 type .", 52, '.'},
                           {"0 type /", 53, '/'},  {"0 type ?", 53, '?'}, {"0 type ;", 39, ';'},
                           {"0 type '", 40, '\''}, {"0 type `", 41, '`'}, {"0 type [", 26, '['},
                           {"0 type =", 13, '='}};
  for (const KeyCase& c : cases) {
    auto events = ParseInputScript(c.line);
    ASSERT_EQ(events.size(), 1u) << c.line;
    EXPECT_EQ(events[0].scan, c.scan) << c.line;
    EXPECT_EQ(events[0].ascii, c.ascii) << c.line;
  }
}

TEST(InputScript, BadLinesNameTheirLine) {
  struct Bad {
    const char* line;
    const char* says;
  };
  // Just a telling part of each message is fixed, so its wording may change around it. The key
  // event refuses ! although type accepts it, and type refuses bytes outside ASCII.
  const Bad cases[] = {
      {"mouse 1 2", "retrace"},
      {"-1 down", "retrace"},
      {"1x down", "retrace"},
      {"5", "event"},
      {"5 jump", "unknown event"},
      {"5 mouse 320 0", "0-319"},
      {"5 mouse 0 200", "0-199"},
      {"5 mouse -1 0", "0-319"},
      {"5 mouse 1", "takes 2"},
      {"5 mouse 1 2 3", "takes 2"},
      {"5 down now", "takes 0"},
      {"5 key", "takes 1"},
      {"5 key f3", "unknown key"},
      {"5 key ab", "unknown key"},
      {"5 key !", "unknown key"},
      {"5 key a b", "takes 1"},
      {"5 type", "needs a text"},
      {"5 type caf\xc3\xa9", "cannot type"},
      {"5 hold", "needs"},
      {"5 hold shift", "unknown shift key"},
      {"5 release lshift meta", "unknown shift key"},
  };
  for (const Bad& c : cases) {
    // The faulty line comes third, after a valid line and a comment, so comment lines must count
    // towards the reported number.
    std::string script = "1 down\n# fine so far\n" + std::string(c.line) + "\n4 up\n";
    try {
      ParseInputScript(script);
      // Reached when no exception came. It notes the failure and lets the remaining cases run.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("line 3"), std::string::npos) << c.line << ": " << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << c.line << ": " << what;
    }
  }
}

TEST(InputScript, EventsReachTheMachineAtTheirRetrace) {
  HeadlessMachine m;
  m.addEvents(ParseInputScript("2 mouse 100 50\n2 down\n4 type ab\n"));
  std::vector<std::uint16_t> keys;
  // Mouse and button arrive at retrace 2, a at 4 and b at 5. The sixth pass would reveal a key too
  // many.
  for (int r = 1; r <= 6; ++r) {
    m.waitRetrace();
    MouseDriverState s = m.mouseState();
    if (r < 2) {
      EXPECT_EQ(s.buttons, 0);
    }
    if (r >= 2) {
      // Pixel 100 is 200 in driver units.
      EXPECT_EQ(s.x, 200);
      EXPECT_EQ(s.buttons, 1);
    }
    while (m.keyWaiting()) keys.push_back(m.readKey());
    // Checked after the queue is drained: the second typed letter must not come before retrace 5.
    if (r == 4) {
      EXPECT_EQ(keys.size(), 1u);
    }
  }
  // Scan code high, character low: 30 << 8 | 'a' is 0x1E61, and 48 << 8 | 'b' is 0x3062.
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{30 << 8 | 'a', 48 << 8 | 'b'}));
}

}  // namespace
}  // namespace gubbos::platform

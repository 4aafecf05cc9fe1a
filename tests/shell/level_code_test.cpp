/*
 * Checks the level codes from three sides: the table that holds them, ChooseLevel, which turns a
 * typed code into a level number, and ApplyCodeKey, which builds that code key by key. The pieces
 * depend on each other: a table code must be made of what ApplyCodeKey can produce, capitals only
 * and at most ten, or a player could not enter it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gameplay/level_table.h"
#include "input/keyboard.h"
#include "shell/level_flow.h"

namespace gubbos::shell {
namespace {

using gameplay::kLevelCount;
using gameplay::Level;

TEST(LevelTable, CodesAreDistinctUpperCaseWordsOfOneToTenLetters) {
  EXPECT_TRUE(Level(1).LevelCode.empty());
  std::set<std::string_view> codes;
  for (int n = 2; n <= kLevelCount; ++n) {
    const std::string_view code = Level(n).LevelCode;
    EXPECT_GE(code.size(), 1u);
    EXPECT_LE(code.size(), kMaxCodeLength);
    for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z') << code;
    codes.insert(code);
  }
  // The set drops duplicates, so a code shared by two levels would leave it short.
  EXPECT_EQ(codes.size(), 9u);
  EXPECT_EQ(Level(10).PictureFiles[1], "NOT USED");
}

TEST(ChooseLevel, ExactCodesStartTheirLevelAnythingElseLevelOne) {
  for (int n = 2; n <= kLevelCount; ++n) EXPECT_EQ(ChooseLevel(Level(n).LevelCode), n);
  // The near misses come from level 2's own code, one letter short and one too long; the
  // lower-case word must fail too, as ChooseLevel is given text already in capitals by
  // ApplyCodeKey.
  const std::string revenge(Level(2).LevelCode);
  for (const std::string& other : {std::string(), revenge.substr(0, revenge.size() - 1),
                                   revenge + "S", std::string("X"), std::string("revenge")}) {
    EXPECT_EQ(ChooseLevel(other), 1) << other;
  }
}

struct Key {
  std::uint8_t ascii;
  std::uint8_t scan;
};
constexpr Key kBackspace{8, input::kScanBackspace};
constexpr Key kEnter{13, input::kScanEnter};
constexpr Key kEsc{27, input::kScanEsc};
constexpr Key kF1{0, input::kScanF1};
// Letters all carry the same scan code, so the character added can only come from ascii.
Key Letter(char c) { return {static_cast<std::uint8_t>(c), 30}; }

TEST(ApplyCodeKey, EditsTheCodeAsTheCodeScreenDoes) {
  struct Case {
    std::string name;
    std::vector<Key> keys;
    std::string code;
  };
  std::vector<Key> twelve;
  for (char c : std::string("abcdefghijkl")) twelve.push_back(Letter(c));
  const std::vector<Case> cases{
      {"lower case is taken as upper", {Letter('w'), Letter('I'), Letter('n')}, "WIN"},
      {"digits and punctuation are ignored",
       {Letter('1'), Letter('A'), Letter('-'), Letter('9')},
       "A"},
      {"Esc and function keys are ignored", {kEsc, Letter('b'), kF1}, "B"},
      {"the eleventh letter is dropped", twelve, "ABCDEFGHIJ"},
      {"Backspace takes the last letter off", {Letter('a'), Letter('b'), kBackspace}, "A"},
      {"Backspace on an empty code does nothing", {kBackspace, kBackspace, Letter('c')}, "C"},
      {"room again after Backspace",
       [&] {
         auto k = twelve;
         // After ten letters Backspace removes J, K takes its place and L is dropped again, which
         // gives ABCDEFGHIK.
         k.insert(k.begin() + 10, kBackspace);
         return k;
       }(),
       "ABCDEFGHIK"},
  };
  for (const Case& c : cases) {
    std::string code;
    for (const Key& key : c.keys) EXPECT_FALSE(ApplyCodeKey(code, key.ascii, key.scan)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    // Enter alone returns true, ending the entry, and leaves the code as it was.
    EXPECT_TRUE(ApplyCodeKey(code, kEnter.ascii, kEnter.scan)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace gubbos::shell

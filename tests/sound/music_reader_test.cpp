/*
 * Checks the music file reader by building files field by field, placing them on a test machine
 * and comparing the loaded module with what was put in. The title, the patterns and samples of up
 * to 32768 bytes are stored XORed with a repeating 30-byte key. The key starts at its first byte
 * for the title, starts there again for the patterns, and then runs on through the samples. Many
 * tests store zeros, since a zero byte loads as the key byte itself and so shows where the key
 * stands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/music.h"
#include "sound/scramble_keys.h"
#include "sound/sound_test_machine.h"

namespace gubbos::sound {
namespace {

using soundtest::SoundTestMachine;

// Key byte for key position k, counting from 1 and wrapping after 30.
std::uint8_t KeyAt(std::size_t zeroBasedIndex) { return MusicKey[zeroBasedIndex % 30 + 1]; }

// A music file put together field by field; the test decides what is stored scrambled.
struct ModuleFile {
  // Describes one instrument as it stands in the file. The fields are given in this order when a
  // test fills them from a braced list, with the loop end before the loop start.
  struct Header {
    std::string name;
    std::uint16_t rate = 8000;
    std::uint8_t volume = 64;
    std::uint16_t loopEnd = 0xFFFF;
    std::uint16_t loopStart = 0;
    std::uint16_t length = 0;
  };
  std::array<std::uint8_t, 18> identification{};
  std::uint8_t titleLength = 0;
  std::array<std::uint8_t, 20> titleStored{};
  std::uint8_t tempo = 96;
  std::uint8_t patternCount = 0;
  std::uint8_t masterVolume = 64;
  std::array<Header, 31> headers{};
  std::array<std::uint8_t, 128> order{};
  std::vector<std::uint8_t> patternArea;  // as stored
  std::vector<std::uint8_t> sampleArea;   // as stored

  // The identification is 18 bytes, the text and a closing 1Ah. An order list full of 255 holds
  // only end marks, so a test sets just the entries it needs.
  ModuleFile() {
    const std::string id = "Flumox music file\x1A";
    std::copy(id.begin(), id.end(), identification.begin());
    order.fill(255);
  }

  // The length byte is passed separately from the text so that a test can store one that does not
  // fit, such as 200. All 20 places are scrambled, including the zeros behind a short title.
  void setTitle(const std::string& text, std::uint8_t lengthByte) {
    titleLength = lengthByte;
    for (std::size_t j = 0; j < 20; ++j) {
      const std::uint8_t c = j < text.size() ? static_cast<std::uint8_t>(text[j]) : 0;
      titleStored[j] = c ^ KeyAt(j);
    }
  }

  // The offsets follow from the field sizes: 18 + 1 + 20 + 3 = 42 bytes come before the instrument
  // headers, 31 headers of 21 bytes reach 693, and the order list of 128 ends at 821, where the
  // patterns begin.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(identification.begin(), identification.end());
    out.push_back(titleLength);
    out.insert(out.end(), titleStored.begin(), titleStored.end());
    out.push_back(tempo);
    out.push_back(patternCount);
    out.push_back(masterVolume);
    // Words are stored low byte first: 8000 is 1F40h and becomes 40h, 1Fh.
    const auto word = [&out](std::uint16_t w) {
      out.push_back(static_cast<std::uint8_t>(w));
      out.push_back(static_cast<std::uint8_t>(w >> 8));
    };
    for (const Header& h : headers) {
      std::array<std::uint8_t, 12> name{};
      // A name must have at most 12 characters, because nothing here cuts a longer one. Shorter
      // names are filled up with zeros.
      std::copy(h.name.begin(), h.name.end(), name.begin());
      out.insert(out.end(), name.begin(), name.end());
      word(h.rate);
      out.push_back(h.volume);
      word(h.loopEnd);
      word(h.loopStart);
      word(h.length);
    }
    out.insert(out.end(), order.begin(), order.end());
    out.insert(out.end(), patternArea.begin(), patternArea.end());
    out.insert(out.end(), sampleArea.begin(), sampleArea.end());
    return out;
  }
};

class MusicReaderTest : public ::testing::Test {
 protected:
  MusicReaderTest() : voice(machine), music(machine, voice) { music.InitMusic(); }

  // Stores the file under a fixed name, replacing the one before, and loads it through the
  // machine's own file access.
  bool Load(const ModuleFile& file) {
    machine.files["have_fun.fmf"] = file.bytes();
    return music.LoadMusic("have_fun.fmf");
  }

  SoundTestMachine machine;
  Voice voice;
  Music music;
};

TEST_F(MusicReaderTest, InitMusicEmptiesTheModule) {
  EXPECT_TRUE(std::all_of(music.Module.OrderList.begin(), music.Module.OrderList.end(),
                          [](auto e) { return e == 255; }));
  EXPECT_EQ(music.Module.MasterVolume, 64);
  EXPECT_TRUE(music.Module.Patterns.empty());
  for (std::size_t c = 1; c <= 4; ++c) {
    EXPECT_EQ(music.Channels[c].instrument, 255);
    EXPECT_EQ(music.Channels[c].volume, 64);
  }
}

TEST_F(MusicReaderTest, ReadsTheHeaderFields) {
  ModuleFile f;
  f.setTitle("Have fun", 8);
  f.tempo = 77;
  f.masterVolume = 50;
  f.patternCount = 1;
  f.patternArea.assign(1024, 0);
  // Each number differs from the others, so two fields read in the wrong order would show. The
  // third instrument is used so that its header has to be found behind two empty ones.
  f.headers[2] = {"bassline", 16000, 40, 300, 100, 400};
  f.sampleArea.assign(400, 0);
  f.order[0] = 0;
  f.order[1] = 0;
  ASSERT_TRUE(Load(f));
  const MusicModule& m = music.Module;
  EXPECT_EQ(m.MusicTitle, "Have fun");
  EXPECT_EQ(m.Tempo, 77);
  EXPECT_EQ(m.PatternCount, 1);
  EXPECT_EQ(m.MasterVolume, 50);
  EXPECT_EQ(m.OrderList[1], 0);
  EXPECT_EQ(m.OrderList[2], 255);
  const Instrument& in = m.Instruments[2];
  EXPECT_EQ(in.name, "bassline");
  EXPECT_EQ(in.rate, 16000);
  EXPECT_EQ(in.volume, 40);
  EXPECT_EQ(in.loopEnd, 300);
  EXPECT_EQ(in.loopStart, 100);
  EXPECT_EQ(in.length, 400);
  ASSERT_EQ(in.data.size(), 400u);
  ASSERT_EQ(m.Patterns.size(), 1u);
  // Pattern byte m was stored as 0, so it reads as key byte (m mod 30) + 1.
  for (std::size_t b = 0; b < 1024; ++b) ASSERT_EQ(m.Patterns[0][b], KeyAt(b)) << b;
}

TEST_F(MusicReaderTest, TheTitleIsCutToTwentyCharacters) {
  ModuleFile f;
  // The length byte claims 200 characters, but the field holds only 20, and the title must end
  // there.
  f.setTitle("ABCDEFGHIJKLMNOPQRST", 200);
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(music.Module.MusicTitle, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(MusicReaderTest, TheIdentificationIsNotChecked) {
  ModuleFile f;
  f.identification.fill('x');
  EXPECT_TRUE(Load(f));
}

// Where the key stream stands at the first byte of each sample.
TEST_F(MusicReaderTest, SamplesContinueThePatternKeyStream) {
  struct Case {
    const char* what;
    std::uint8_t patterns;
    std::vector<std::uint16_t> lengths;      // header length of instruments 1, 2, ...
    std::vector<std::size_t> firstKeyIndex;  // 0-based key index of each first byte;
                                             // npos: stored plain
  };
  constexpr std::size_t kPlain = std::string::npos;
  // The index counts stored bytes since the first pattern, leaving out plain samples: two patterns
  // make 2048, and 2048 mod 30 = 8 is key byte 9. Sizes 32768 and 32769 sit on either side of the
  // limit for scrambling. For an instrument of length 0 or FFFFh the index is never compared.
  const Case cases[] = {
      {"no patterns: the samples start at key byte 1", 0, {5, 3}, {0, 5}},
      {"two patterns: key byte 9", 2, {1}, {2048}},
      {"FFFFh is an empty instrument", 0, {0xFFFF, 4}, {0, 0}},
      {"a 40000-byte sample is plain and leaves the key", 0, {7, 40000, 2}, {0, kPlain, 7}},
      {"32768 bytes are still scrambled", 0, {32768, 1}, {0, 32768}},
      {"32769 bytes are plain", 1, {32769, 1}, {kPlain, 1024}},
      {"an empty sample takes no key", 0, {3, 0, 2}, {0, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleFile f;
    f.patternCount = c.patterns;
    f.patternArea.assign(c.patterns * 1024u, 0);
    for (std::size_t n = 0; n < c.lengths.size(); ++n) {
      f.headers[n].length = c.lengths[n];
      // A header length of FFFFh has no bytes in the file, so the next sample follows directly.
      const std::size_t stored = c.lengths[n] == 0xFFFF ? 0 : c.lengths[n];
      // Scrambled samples are stored as zeros, plain ones as 0xA5.
      f.sampleArea.insert(f.sampleArea.end(), stored, c.firstKeyIndex[n] == kPlain ? 0xA5 : 0);
    }
    ASSERT_TRUE(Load(f));
    for (std::size_t n = 0; n < c.lengths.size(); ++n) {
      const Instrument& in = music.Module.Instruments[n];
      const std::size_t length = c.lengths[n] == 0xFFFF ? 0 : c.lengths[n];
      ASSERT_EQ(in.length, length);
      ASSERT_EQ(in.data.size(), length);
      // 64 bytes are enough to see the 30-byte key come round twice.
      for (std::size_t b = 0; b < std::min<std::size_t>(length, 64); ++b) {
        const std::uint8_t want =
            c.firstKeyIndex[n] == kPlain ? 0xA5 : KeyAt(c.firstKeyIndex[n] + b);
        ASSERT_EQ(in.data[b], want) << "instrument " << n + 1 << " byte " << b;
      }
    }
  }
}

TEST_F(MusicReaderTest, PatternsPastSixtyFourAreReadButNotKept) {
  constexpr unsigned kDeclared = 70;
  ModuleFile f;
  f.patternCount = kDeclared;
  for (unsigned p = 0; p < kDeclared; ++p) {
    for (unsigned b = 0; b < 1024; ++b) {
      // Each pattern decodes to its own number in all 1024 bytes, so a pattern kept in the wrong
      // place shows at once.
      f.patternArea.push_back(static_cast<std::uint8_t>(p) ^ KeyAt(p * 1024 + b));
    }
  }
  f.headers[0].length = 3;
  f.sampleArea.assign(3, 0);
  ASSERT_TRUE(Load(f));
  ASSERT_EQ(music.Module.Patterns.size(), 64u);
  for (unsigned p = 0; p < 64; ++p) {
    ASSERT_TRUE(std::all_of(music.Module.Patterns[p].begin(), music.Module.Patterns[p].end(),
                            [p](auto b) { return b == p; }))
        << p;
  }
  // The samples are where the file has them, and so is the key.
  const Instrument& in = music.Module.Instruments[0];
  ASSERT_EQ(in.data.size(), 3u);
  // The six patterns that are dropped still use up key: 70 x 1024 = 71680 puts the sample at key
  // byte 11. Counting only the 64 kept ones would give key byte 17.
  for (unsigned b = 0; b < 3; ++b) EXPECT_EQ(in.data[b], KeyAt(kDeclared * 1024 + b));
}

TEST_F(MusicReaderTest, AFileThatEndsEarlyOrCannotBeReadIsRefused) {
  ModuleFile f;
  f.setTitle("x", 1);
  f.patternCount = 1;
  f.patternArea.assign(1024, 0);
  f.headers[0].length = 10;
  // Using the last instrument as well puts a sample at the very end of the file, so the final cuts
  // fall into different samples.
  f.headers[30].length = 10;
  f.sampleArea.assign(20, 0);
  const std::vector<std::uint8_t> whole = f.bytes();
  // The whole file must load first, so that a refusal below can come only from the cut or the read
  // error.
  ASSERT_TRUE(Load(f));
  // The cuts fall inside each part and on the borders between them. 38 leaves 19 title characters,
  // 692 and 820 lack one byte of the headers and of the order list, and 1844 lacks one pattern
  // byte. With 1865 bytes in all, the last two cuts take one byte from the first sample and one
  // from the last.
  const std::size_t cuts[] = {0,
                              10,
                              18,
                              19,
                              38,
                              39,
                              41,
                              42,
                              42 + 21 * 31 - 1,
                              693,
                              820,
                              821,
                              821 + 1023,
                              821 + 1024,
                              whole.size() - 11,
                              whole.size() - 1};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    music.InitMusic();
    machine.files["have_fun.fmf"].assign(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_FALSE(music.LoadMusic("have_fun.fmf"));
  }
  music.InitMusic();
  machine.files["have_fun.fmf"] = whole;
  // The file is complete here, but reading fails at byte 900, in the middle of the pattern, which
  // must be refused like a short file.
  machine.faults["have_fun.fmf"].errorAt = 900;
  EXPECT_FALSE(music.LoadMusic("have_fun.fmf"));
  EXPECT_FALSE(music.LoadMusic("missing.fmf"));
}

TEST_F(MusicReaderTest, LoadingAgainReplacesThePatterns) {
  ModuleFile f;
  f.patternCount = 3;
  f.patternArea.assign(3 * 1024, 0);
  ASSERT_TRUE(Load(f));
  // No InitMusic comes between the two loads, so LoadMusic itself has to drop the three old
  // patterns and not add to them.
  f.patternCount = 1;
  f.patternArea.assign(1024, 0);
  ASSERT_TRUE(Load(f));
  EXPECT_EQ(music.Module.Patterns.size(), 1u);
}

}  // namespace
}  // namespace gubbos::sound

// The headless machine's devices: DAC, keyboard BIOS, mouse driver and its cursor, voice,
// files, display answer.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/headless/headless_machine.h"
#include "support/headless_run.h"

namespace gubbos::platform {
namespace {

// Exercises the simulated devices through direct calls on a HeadlessMachine and checks what each
// one gives back. The tests build their own machines, so the clock and device state start fresh.
// Scripted input goes in through addEvents and takes effect when a later waitRetrace reaches its
// retrace. Polls such as voiceBusy move the virtual clock by kPollQuantumUs, so the times in the
// voice tests depend on the number and order of calls. Two fixtures prepare a patterned screen
// with cursor masks, and a scratch directory with options from which the tests build their
// machines.
TEST(HeadlessDac, KeepsSixBitsAndAdvancesAfterEachBlue) {
  HeadlessMachine m;
  m.dacWriteIndex(254);
  // Entries 254, 255, then the index wraps to 0; top bits of each value are dropped.
  const std::uint8_t values[] = {0xFF, 0x40, 0x3F, 1, 2, 3, 0x7E, 0x81, 0xC2};
  // Three writes make one entry, so these nine carry the index from 254 round to 1, where the
  // later write of 9 lands at dac[3].
  for (std::uint8_t v : values) m.dacWriteData(v);
  std::array<std::uint8_t, kDacBytes> dac{};
  m.dacReadAll(dac);
  EXPECT_EQ(dac[254 * 3 + 0], 0x3F);
  EXPECT_EQ(dac[254 * 3 + 1], 0x00);
  EXPECT_EQ(dac[254 * 3 + 2], 0x3F);
  EXPECT_EQ(dac[255 * 3 + 0], 1);
  EXPECT_EQ(dac[255 * 3 + 2], 3);
  EXPECT_EQ(dac[0], 0x3E);
  EXPECT_EQ(dac[1], 0x01);
  EXPECT_EQ(dac[2], 0x02);
  // A new index starts again at red.
  m.dacWriteData(9);
  // Entry 1 has just its red so far. If setting the index kept the colour position, 10 would land
  // on a green; it goes to 7 * 3 = 21, the red of entry 7.
  m.dacWriteIndex(7);
  m.dacWriteData(10);
  m.dacReadAll(dac);
  EXPECT_EQ(dac[3], 9);
  EXPECT_EQ(dac[7 * 3], 10);
  EXPECT_EQ(m.dac(), dac);
}

TEST(HeadlessVideo, ModesClearTheScreenAndTheDisplayAnswerFollowsTheOption) {
  HeadlessMachine m;
  EXPECT_EQ(m.videoMode(), kModeText);
  for (std::uint8_t mode : {kModeGraphics, kModeText}) {
    // The byte is made dirty again on each pass, so each mode has to do its own clearing.
    m.screen()[123] = 9;
    m.setVideoMode(mode);
    EXPECT_EQ(m.videoMode(), mode);
    EXPECT_EQ(m.screen()[123], 0);
  }
  EXPECT_EQ(m.readDisplayCombination().al, 0x1A);
  EXPECT_EQ(m.readDisplayCombination().activeCode, 0x08);
  HeadlessOptions ega;
  ega.vga = false;
  EXPECT_EQ(HeadlessMachine(ega).readDisplayCombination().activeCode, 0x04);
}

TEST(HeadlessKeyboard, TypeAheadHoldsFifteenKeysInOrder) {
  HeadlessMachine m;
  // Twenty keys are offered and fifteen fit. The newest five are dropped, and the older ones keep
  // their order.
  for (int i = 0; i < 20; ++i)
    m.typeKey(static_cast<std::uint8_t>(i + 2), static_cast<std::uint8_t>('a' + i));
  EXPECT_EQ(m.keysQueued(), kKeyQueueUsable);
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(m.keyWaiting());
    // The scan code is the high byte and the character the low byte: for i = 0, 2 << 8 | 'a' is
    // 0x0261.
    EXPECT_EQ(m.readKey(), (i + 2) << 8 | ('a' + i));
  }
  EXPECT_FALSE(m.keyWaiting());
  // Room again after reading: the ring wraps.
  m.typeKey(1, 27);
  EXPECT_EQ(m.readKey(), 0x011B);
}

TEST(HeadlessKeyboard, FlushEmptiesAtOnceAndShiftBitsAreTheBiosByte) {
  HeadlessMachine m;
  m.typeKey(28, 13);
  m.typeKey(57, 32);
  std::int64_t before = m.nowUs();
  m.flushKeys();
  // Compared before keyWaiting is called, because that poll moves the clock by itself.
  EXPECT_EQ(m.nowUs(), before);
  EXPECT_FALSE(m.keyWaiting());
  m.flushKeys();  // empty: still returns at once
  m.addEvents(
      ParseInputScript("1 hold lshift ctrl\n2 hold rshift\n3 release lshift\n4 hold alt\n"));
  std::vector<std::uint8_t> seen;
  for (int r = 1; r <= 4; ++r) {
    m.waitRetrace();
    seen.push_back(m.shiftFlags());
  }
  // Right shift is 1, left shift 2, ctrl 4 and alt 8. So 2 + 4 = 6, adding 1 gives 7, releasing 2
  // leaves 5, and adding 8 gives 0x0D.
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x06, 0x07, 0x05, 0x0D}));
}

TEST(HeadlessMouse, ResetAnswerFollowsTheOption) {
  HeadlessMachine with;
  // The narrow range and the visible cursor give the reset something to undo; a range left at 0 to
  // 10 would hold x at 10.
  with.mouseSetRangeX(0, 10);
  with.mouseShow();
  EXPECT_EQ(with.mouseReset(), 0xFFFF);
  EXPECT_FALSE(with.cursorVisible());
  MouseDriverState s = with.mouseState();
  EXPECT_EQ(s.x, 320);  // the middle, whatever the range was
  EXPECT_EQ(s.y, 100);
  HeadlessOptions o;
  o.mouse = false;
  EXPECT_EQ(HeadlessMachine(o).mouseReset(), 0);
}

TEST(HeadlessMouse, PositionsAreDriverUnitsClampedToTheRanges) {
  HeadlessMachine m;
  m.mouseReset();
  // moveMouse takes screen pixels. The driver counts two units per pixel across and one down, so x
  // is 319 * 2 = 638 and y stays 199.
  m.moveMouse(319, 199);
  EXPECT_EQ(m.mouseState().x, 638);
  EXPECT_EQ(m.mouseState().y, 199);
  // Narrowing a range moves the pointer at once, without any mouse movement: x drops from 638 to
  // 300 here, and y from 199 to 50 on the next line.
  m.mouseSetRangeX(100, 300);
  m.mouseSetRangeY(10, 50);
  MouseDriverState s = m.mouseState();
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(s.y, 50);
  // Where the hand has the pointer, in screen pixels, is the driver's place.
  EXPECT_EQ(m.mouseScreenX(), 150);
  EXPECT_EQ(m.mouseScreenY(), 50);
  // Zero lies below both ranges, so the position is raised to their low ends, 100 and 10.
  m.mouseSetPosition(0, 0);
  s = m.mouseState();
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 10);
  // Widened before the next position is set, since the old range would stop x = 320 at 300.
  m.mouseSetRangeX(0, 639);
  m.mouseSetRangeY(0, 199);
  m.mouseSetPosition(320, 50);
  s = m.mouseState();
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 50);
  // Script positions are pixels too, so x = 10 reads back as 20 units. Both events of retrace 1
  // are applied by the single wait that follows.
  m.addEvents(ParseInputScript("1 mouse 10 20\n1 down\n2 up\n"));
  m.waitRetrace();
  s = m.mouseState();
  EXPECT_EQ(s.x, 20);
  EXPECT_EQ(s.y, 20);
  EXPECT_EQ(m.mouseScreenX(), 10);
  EXPECT_EQ(m.mouseScreenY(), 20);
  EXPECT_EQ(s.buttons, 1);
  m.waitRetrace();
  EXPECT_EQ(m.mouseState().buttons, 0);
}

// The calls act as a count with a ceiling, not as a flag. Taking 0 as visible, the cursor starts
// at -1 and the calls give 0, 0, -1, -2, -1, 0; the second show is lost at the ceiling.
TEST(HeadlessMouse, ShowAndHideCountLikeTheDriver) {
  HeadlessMachine m;
  EXPECT_FALSE(m.cursorVisible());
  m.mouseShow();
  EXPECT_TRUE(m.cursorVisible());
  m.mouseShow();  // never above shown
  m.mouseHide();
  EXPECT_FALSE(m.cursorVisible());
  m.mouseHide();  // two hides need two shows
  m.mouseShow();
  EXPECT_FALSE(m.cursorVisible());
  m.mouseShow();
  EXPECT_TRUE(m.cursorVisible());
}

// Sets up a machine in graphics mode with a cursor that has one pixel of each kind. The member
// initialisers have run before SetUp, so the hot spot is ready when the cursor is handed over.
class HeadlessCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mode has to come first: setting it clears the screen and would wipe the pattern written
    // next.
    m.setVideoMode(kModeGraphics);
    for (std::size_t i = 0; i < kScreenBytes; ++i) m.screen()[i] = static_cast<std::uint8_t>(i * 7);
    // Row 0: leftmost pixel cleared (screen 0, cursor 0), next set (0, 1), next inverted (1, 1),
    // the rest transparent. Other rows transparent.
    masks.fill(0xFFFF);
    std::fill(masks.begin() + 16, masks.end(), 0);
    // Bit 15 is the leftmost pixel. 0x3FFF against 0x6000 gives the (screen, cursor) pairs 0,0
    // then 0,1 then 1,1, and 1,0 for the rest of the row.
    masks[0] = 0x3FFF & ~0x0000;  // bits 15, 14 cleared
    masks[16] = 0x6000;           // bits 14, 13
    m.mouseSetGraphicsCursor(hotX, hotY, masks);
  }
  // Reads a picture returned by presentedPixels, while frame() reads the machine's own screen.
  // Neither checks its coordinates, so they must lie on the screen.
  std::uint8_t at(const std::array<std::uint8_t, kScreenBytes>& p, int x, int y) {
    return p[static_cast<std::size_t>(y) * kScreenWidth + x];
  }
  std::uint8_t frame(int x, int y) {
    return m.screen()[static_cast<std::size_t>(y) * kScreenWidth + x];
  }

  HeadlessMachine m;
  // One word per row: 0 to 15 are the screen mask, 16 to 31 the cursor mask.
  std::array<std::uint16_t, 32> masks{};
  std::int16_t hotX = 1, hotY = 0;
};

TEST_F(HeadlessCursor, IsComposedOverTheFrameAtTheHotSpotNeverIntoIt) {
  // A copy is needed, because screen() gives access to the live bytes and would show any change on
  // both sides of the comparison.
  auto before = std::vector<std::uint8_t>(m.screen().begin(), m.screen().end());
  m.moveMouse(100, 50);
  m.mouseShow();
  auto shown = m.presentedPixels();
  // Drawn from x = 100 - hotX = 99.
  EXPECT_EQ(at(shown, 99, 50), 0x00);                                         // cleared
  EXPECT_EQ(at(shown, 100, 50), 0xFF);                                        // set
  EXPECT_EQ(at(shown, 101, 50), static_cast<std::uint8_t>(~frame(101, 50)));  // inverted
  EXPECT_EQ(at(shown, 102, 50), frame(102, 50));                              // transparent
  EXPECT_EQ(at(shown, 98, 50), frame(98, 50));
  EXPECT_EQ(std::vector<std::uint8_t>(m.screen().begin(), m.screen().end()), before);
  // The count relies on the pattern not already holding the drawn values: pixel (99, 50) is 16099
  // * 7 mod 256 = 53, not 0, and its right neighbour is 60, not 0xFF.
  int changed = 0;
  for (std::size_t i = 0; i < kScreenBytes; ++i) changed += shown[i] != m.screen()[i];
  EXPECT_EQ(changed, 3);
}

TEST_F(HeadlessCursor, HiddenOrInTextModeLeavesTheFrameAlone) {
  m.moveMouse(100, 50);
  auto frameNow = std::vector<std::uint8_t>(m.screen().begin(), m.screen().end());
  auto hidden = m.presentedPixels();
  EXPECT_TRUE(std::equal(hidden.begin(), hidden.end(), frameNow.begin()));
  m.mouseShow();
  m.setVideoMode(kModeText);
  // Written after the mode change, which clears the screen. The cursor's leftmost pixel would turn
  // this byte to 0, so reading 5 shows that it was not drawn.
  m.screen()[50 * 320 + 99] = 5;
  EXPECT_EQ(m.presentedPixels()[50 * 320 + 99], 5);
}

TEST_F(HeadlessCursor, IsClippedAtEveryEdge) {
  // A fully opaque 16 x 16 block so that every covered pixel shows.
  masks.fill(0);
  // Screen bit 0 with cursor bit 1 gives 0xFF, which differs from the 0x10 background used below.
  std::fill(masks.begin() + 16, masks.end(), 0xFFFF);
  struct Case {
    int x, y;
    std::int16_t hotX, hotY;
    int expectChanged;
  };
  // The counts are the parts of the block left on screen: 1 x 1 in the bottom right corner, 8 x 8
  // = 64 with hot spot 8, 8 at the origin, 8 x 16 = 128 from x = 312, and 16 x 5 = 80 from y =
  // 195.
  for (const Case& c : {Case{0, 0, 0, 0, 256}, Case{319, 199, 0, 0, 1}, Case{0, 0, 8, 8, 64},
                        Case{312, 100, 0, 0, 128}, Case{5, 195, 0, 0, 80}}) {
    m.mouseSetGraphicsCursor(c.hotX, c.hotY, masks);
    m.moveMouse(c.x, c.y);
    m.mouseShow();
    for (std::size_t i = 0; i < kScreenBytes; ++i) m.screen()[i] = 0x10;
    auto shown = m.presentedPixels();
    int changed = 0;
    for (std::size_t i = 0; i < kScreenBytes; ++i) changed += shown[i] != 0x10;
    EXPECT_EQ(changed, c.expectChanged) << c.x << "," << c.y << " hot " << c.hotX << "," << c.hotY;
  }
}

TEST(HeadlessVoice, RecordsBlocksAndCutsWhatIsReplacedOrStopped) {
  HeadlessMachine m;
  ASSERT_TRUE(m.voiceOpen());
  // The three values differ from each other and from the silence value 128, so each rendered
  // sample tells which block it came from.
  std::vector<std::uint8_t> a(1000, 200), b(300, 50), c(100, 10);
  m.voicePlay(a);
  m.delayMs(50);  // 400 samples of a, and the 401st under way
  EXPECT_TRUE(m.voiceBusy());
  // The poll just above has moved the clock to 50 050 us. At 125 us a sample that lies inside
  // sample 400, so a is cut after 401 samples and b starts here.
  m.voicePlay(b);
  m.delayMs(100);  // b (300 samples) is over after 37.5 ms
  EXPECT_FALSE(m.voiceBusy());
  m.voicePlay(c);  // at 150 100 us: its first sample is timeline sample 1201
  m.delayMs(5);    // at 155 100 us sample 1240 is playing: 39 are over, the 40th is heard
  m.voiceStop();
  m.voiceStop();  // harmless
  m.delayMs(20);

  const auto& blocks = m.playedBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].startUs, 0);
  EXPECT_EQ(blocks[0].cutAtSample, 401u);
  EXPECT_EQ(blocks[1].startUs, 50000 + kPollQuantumUs);
  EXPECT_FALSE(blocks[1].cutAtSample);  // ran out by itself
  EXPECT_EQ(blocks[2].cutAtSample.value_or(0), 40u);

  auto audio = m.renderAudio();
  ASSERT_EQ(audio.size(), static_cast<std::size_t>(m.nowUs() / 125));
  // Rounded up to the first whole sample at or after the start: 50 050 us gives 401, and 150 100
  // us gives 1201.
  std::size_t bStart = (blocks[1].startUs + 124) / 125, cStart = (blocks[2].startUs + 124) / 125;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    // The spans do not overlap: a fills samples 0 to 400, b 401 to 700, c 1201 to 1240, and the
    // rest stays silent.
    std::uint8_t want = 128;
    if (i < 401) want = 200;
    if (i >= bStart && i < bStart + 300) want = 50;
    if (i >= cStart && i < cStart + 40) want = 10;
    ASSERT_EQ(audio[i], want) << i;
  }
}

TEST(HeadlessVoice, BusyCountsTheSamplesStillToPlay) {
  HeadlessMachine m;
  m.voiceOpen();
  std::vector<std::uint8_t> block(8, 1);  // one millisecond
  m.voicePlay(block);
  int polls = 0;
  while (m.voiceBusy()) ++polls;
  EXPECT_EQ(m.nowUs(), 1000);  // the eighth sample ends at 1 ms
  // The poll that reaches 1000 us already finds the block over and is not counted, hence one
  // fewer.
  EXPECT_EQ(polls, 1000 / kPollQuantumUs - 1);
}

TEST(HeadlessVoice, WithoutASoundCardNothingOpensAndNothingIsHeard) {
  HeadlessOptions o;
  o.sound = false;
  HeadlessMachine m(o);
  EXPECT_FALSE(m.voiceOpen());
  std::vector<std::uint8_t> block(100, 0);
  m.voicePlay(block);
  EXPECT_FALSE(m.voiceBusy());
  EXPECT_TRUE(m.playedBlocks().empty());
  m.delayMs(10);
  auto audio = m.renderAudio();
  // The 10 ms delay makes 80 samples of 125 us. The voiceBusy poll before it adds less than one
  // whole sample, which is not rendered.
  EXPECT_EQ(audio.size(), 80u);
  EXPECT_TRUE(std::all_of(audio.begin(), audio.end(), [](std::uint8_t s) { return s == 128; }));
}

// Provides a directory holding names in different cases. Faults have to be put into options before
// a test builds its machine from them.
class HeadlessFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("gubbos.grf", "lower-case name");
    dir.write("GUB1-1.GRF", "upper-case name");
    dir.write("Mixed.Smp", std::string(100, 'x'));
    options.dataDir = dir.path().string();
  }
  // Folds opening and one read into a string that tests can compare. The buffer has the file's
  // stated size and is cut to the bytes that came, so a short read gives a shorter text.
  std::string readAll(HeadlessMachine& m, const std::string& name) {
    auto file = m.openFile(name);
    if (!file) return "<none>";
    std::string out(file->size(), '\0');
    auto got = file->read(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    return got < 0 ? "<error>" : out.substr(0, static_cast<std::size_t>(got));
  }
  testing::ScratchDir dir;
  HeadlessOptions options;
};

TEST_F(HeadlessFiles, OpensByExactNameOrIgnoringCase) {
  HeadlessMachine m(options);
  EXPECT_EQ(readAll(m, "gubbos.grf"), "lower-case name");
  EXPECT_EQ(readAll(m, "GUBBOS.GRF"), "lower-case name");
  EXPECT_EQ(readAll(m, "gub1-1.grf"), "upper-case name");
  EXPECT_EQ(readAll(m, "MIXED.SMP"), std::string(100, 'x'));
  EXPECT_EQ(readAll(m, "missing.smp"), "<none>");
  EXPECT_EQ(readAll(m, "../gubbos.grf"), "<none>");
  EXPECT_EQ(readAll(m, ""), "<none>");
  // Names are logged as the caller spelled them and in call order, including those that could not
  // be opened.
  EXPECT_EQ(m.openedFiles(),
            (std::vector<std::string>{"gubbos.grf", "GUBBOS.GRF", "gub1-1.grf", "MIXED.SMP",
                                      "missing.smp", "../gubbos.grf", ""}));
}

TEST_F(HeadlessFiles, ReadsInPiecesAndStopAtTheEnd) {
  HeadlessMachine m(options);
  auto file = m.openFile("mixed.smp");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 100u);
  std::array<std::uint8_t, 64> buffer{};
  EXPECT_EQ(file->read(buffer), 64);
  EXPECT_EQ(file->read(buffer), 36);
  // The end of the file gives 0, which sets it apart from the -1 of a failed read.
  EXPECT_EQ(file->read(buffer), 0);
}

TEST_F(HeadlessFiles, ChosenFilesFailOrComeUpShort) {
  // The number is how many bytes can be read before the fault shows, and names match whatever
  // their case.
  options.fileFaults = {{"MIXED.SMP", FileFault::Kind::IoError, 50},
                        {"gubbos.grf", FileFault::Kind::Short, 5}};
  HeadlessMachine m(options);
  auto broken = m.openFile("mixed.smp");
  std::array<std::uint8_t, 40> buffer{};
  EXPECT_EQ(broken->read(buffer), 40);
  EXPECT_EQ(broken->read(buffer), -1);  // would reach byte 80
  // The failed read left the position at 40, so ten bytes up to 50 still succeed and the next byte
  // fails.
  EXPECT_EQ(broken->read(std::span(buffer).first(10)), 10);
  EXPECT_EQ(broken->read(std::span(buffer).first(1)), -1);
  auto shortFile = m.openFile("GUBBOS.GRF");
  EXPECT_EQ(shortFile->size(), 15u);  // the size still says the whole file
  EXPECT_EQ(shortFile->read(buffer), 5);
  EXPECT_EQ(shortFile->read(buffer), 0);
  EXPECT_EQ(readAll(m, "GUB1-1.GRF"), "upper-case name");  // others are untouched
}

TEST(HeadlessConsole, KeepsEverythingWritten) {
  HeadlessMachine m;
  m.consoleWrite("one\n");
  // The mode changes clear the screen but not the console text, so the two writes join up.
  m.setVideoMode(kModeGraphics);
  m.setVideoMode(kModeText);
  m.consoleWrite("two");
  EXPECT_EQ(m.console(), "one\ntwo");
}

}  // namespace
}  // namespace gubbos::platform

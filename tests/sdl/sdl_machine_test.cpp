/*
 * Runs the SDL machine on an offscreen window and a dummy sound driver and checks what a PC game
 * would get from it: video, palette, retraces, keys, mouse, sound, files and the closing message.
 * Most tests use a fixture whose machine has a virtual clock, so exact microseconds can be
 * compared. Input is pushed onto SDL's event queue and takes effect when a later machine call
 * collects it. Drivers are chosen through environment variables, which belong to the whole process
 * and outlast a test, so they are set before the machine opens a device and put back where a test
 * changes them.
 */
#include "platform/sdl/sdl_machine.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/window_icon.h"
#include "support/bios_key_cases.h"
#include "support/scratch_dir.h"
#include "virtual_clock.h"

namespace gubbos::platform::sdl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Taken from the retrace clock, so the cases at the limit and one microsecond past it follow any
// change of the rule.
constexpr std::int64_t kLateFrameUs = RetraceClock::kLateFrameUs;

// Gives each test a new machine and helpers that build SDL events by hand. A pushed event does
// nothing by itself; a call such as keyWaiting, mouseState or waitRetrace has to follow.
class SdlMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument says whether to overwrite: the video driver is forced, while a sound
    // driver already named in the environment is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto clock = std::make_unique<VirtualClock>();
    // The plain pointer has to be taken before the move, which leaves the local unique_ptr empty.
    // The machine owns the clock from then on, so the pointer must not be used once that machine
    // is gone.
    time = clock.get();
    machine = std::make_unique<SdlMachine>(std::move(clock));
  }
  void TearDown() override { machine.reset(); }

  // A window of the given size in mode 13h.
  void openGraphics(int width = 640, int height = 480) {
    // A failed ASSERT leaves this helper but not the test that called it; the mode and the size
    // are then not set.
    ASSERT_TRUE(machine->openDisplay());
    machine->setVideoMode(kModeGraphics);
    machine->setWindowSize(width, height);
  }

  // Writes one palette entry: the index goes first, then red, green and blue in that order, each
  // from 0 to 63.
  void setDac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    machine->dacWriteIndex(index);
    machine->dacWriteData(r);
    machine->dacWriteData(g);
    machine->dacWriteData(b);
  }

  // The modifier state is whatever the caller passes and is not worked out from earlier pushes, so
  // a shifted letter needs KMOD_LSHIFT on its own event as well.
  static void pushKey(SDL_Scancode scancode, SDL_Keycode sym, bool down, Uint16 mod = 0,
                      bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }
  // Stands for the separate event in which SDL reports the text a key press typed, so it is pushed
  // after the key. Text too long for the event's buffer is cut.
  static void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
  }
  // The position is in window pixels, not in the mouse driver's units.
  static void pushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }
  static void pushButton(Uint8 button, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  // Waits for retraces until one is met at its deadline: any frames owed are served.
  void catchUp() {
    // A retrace met on time leaves the clock exactly at the retrace's time, while an owed frame
    // returns with the clock already past it. The limit of twenty turns makes a machine that never
    // catches up fail instead of looping for ever.
    for (int i = 0; i < 20; ++i) {
      machine->waitRetrace();
      if (machine->nowUs() == machine->lastRetraceUs()) return;
    }
    FAIL() << "the retraces never caught up";
  }

  // The machine's time: it passes only while the machine waits or when a test moves it.
  VirtualClock* time = nullptr;
  std::unique_ptr<SdlMachine> machine;
};

// The window's icon is the forge's 64 x 64 gubbo: a figure on transparent ground.
TEST(WindowIcon, IsTheForgesGubbo) {
  SDL_Surface* icon = MakeWindowIcon();
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->w, 64);
  ASSERT_EQ(icon->h, 64);
  const auto alpha = [](SDL_Surface* s, int x, int y) {
    Uint32 pixel = 0;
    // Rows are pitch bytes apart, which may be more than the width needs, and a pixel is taken to
    // be four bytes. Copying it out avoids reading the byte buffer through a pointer of another
    // type.
    std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return a;
  };
  int opaque = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) opaque += alpha(icon, x, y) == 255;
  EXPECT_EQ(alpha(icon, 0, 0), 0);
  EXPECT_EQ(alpha(icon, 63, 63), 0);
  // More than 1024 of the 4096 pixels must be solid, so an almost empty icon fails even if its
  // corners are right.
  EXPECT_GT(opaque, 64 * 64 / 4);
  SDL_FreeSurface(icon);
}

TEST(FitAspectView, ShowsTheScreenAsFourToThreeCentred) {
  struct Case {
    int w, h;
    ViewRect view;
  };
  // The largest 4:3 rectangle is centred and the rest becomes bars. For 1000 x 600 the height
  // decides: 600 * 4 / 3 = 800, and the 200 columns left over give 100 on each side. For 320 x 200
  // the width 266.7 becomes 267, and half of the remaining 53 is rounded down to 26. A window
  // without width gives an empty view.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {960, 720, {0, 0, 960, 720}},
      {1000, 600, {100, 0, 800, 600}},
      {640, 800, {0, 160, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {320, 200, {26, 0, 267, 200}},
      {0, 100, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitAspectView(c.w, c.h), c.view) << c.w << "x" << c.h;
}

TEST_F(SdlMachineTest, TheDisplayTestFindsAVgaWhenAWindowOpens) {
  const DisplayCombination answer = machine->readDisplayCombination();
  // This value is the same with and without a display; the active code tells the two apart, 0x08
  // here and 0x04 in the test without a display.
  EXPECT_EQ(answer.al, 0x1A);
  EXPECT_EQ(answer.activeCode, 0x08);
  EXPECT_TRUE(machine->windowOpen());
  // The offscreen driver does open a window, but one nobody can see, so it must not count as a
  // real display.
  EXPECT_FALSE(machine->realDisplay());
  EXPECT_EQ(machine->videoDriver(), "offscreen");
  EXPECT_EQ(machine->rendererName(), "software");
}

TEST_F(SdlMachineTest, DacKeepsSixBitsAndAdvancesAfterBlue) {
  // Seven bytes written from entry 254 on: the first three fill it, masked to six bits (0x7F gives
  // 0x3F and 0x40 gives 0), the next three fill entry 255, and the seventh lands in the red of
  // entry 0.
  machine->dacWriteIndex(254);
  for (std::uint8_t v : {0x7F, 0x40, 0x3F, 1, 2, 3, 9}) machine->dacWriteData(v);
  std::array<std::uint8_t, kDacBytes> dac{};
  machine->dacReadAll(dac);
  EXPECT_EQ(dac[254 * 3], 0x3F);
  EXPECT_EQ(dac[254 * 3 + 1], 0x00);
  EXPECT_EQ(dac[254 * 3 + 2], 0x3F);
  EXPECT_EQ(dac[255 * 3], 1);
  EXPECT_EQ(dac[255 * 3 + 2], 3);
  EXPECT_EQ(dac[0], 9);  // the index wraps from 255 to 0
}

TEST_F(SdlMachineTest, PresentsTheFrameThroughTheDacLetterboxedAtFourToThree) {
  openGraphics(1000, 600);  // the picture is 800 x 600, with 100-pixel bars left and right
  setDac(1, 63, 0, 0);
  setDac(2, 0, 32, 0);
  setDac(3, 10, 20, 63);
  auto screen = machine->screen();
  // The left half gets colour 1, the right half colour 2 and the bottom row colour 3, so edges in
  // both directions can be found in the output.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      screen[y * kScreenWidth + x] = y == 199 ? 3 : (x < 160 ? 1 : 2);
  const auto picture = machine->capture();
  ASSERT_EQ(picture.width, 1000);
  ASSERT_EQ(picture.height, 600);
  using Rgb = std::array<std::uint8_t, 3>;
  // These are the palette's six-bit values widened to eight: 63 becomes 255, 32 becomes 130, 10
  // becomes 40 and 20 becomes 81.
  const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 130, 0}, blue{40, 81, 255};
  EXPECT_EQ(picture.at(50, 300), black);
  EXPECT_EQ(picture.at(99, 300), black);
  EXPECT_EQ(picture.at(100, 300), red);
  // 2.5 output pixels a column: prescaled by 2, then linear, so only the output pixels at a
  // boundary of two columns blend them.
  EXPECT_EQ(picture.at(498, 300), red);
  EXPECT_EQ(picture.at(501, 300), green);
  // Screen column 160 starts at output pixel 100 + 160 * 2.5 = 500, so these two pixels lie on
  // either side of the colour change. Both may be mixed, but the left one has to stay mostly red
  // and the right one mostly green.
  const auto left = picture.at(499, 300), right = picture.at(500, 300);
  EXPECT_GT(left[0], right[0]);
  EXPECT_LT(left[1], right[1]);
  EXPECT_GT(left[0], 128);
  EXPECT_GT(right[1], 65);
  EXPECT_EQ(picture.at(899, 300), green);
  EXPECT_EQ(picture.at(900, 300), black);
  // Each of the 200 rows is three output rows high: row 199 is the last three.
  EXPECT_EQ(picture.at(700, 596), green);
  EXPECT_EQ(picture.at(700, 597), blue);
  EXPECT_EQ(picture.at(700, 599), blue);

  // A tall window puts the bars above and below.
  machine->setWindowSize(640, 800);
  // The picture is now 640 x 480 with 800 - 480 = 320 rows left over, 160 above and 160 below, so
  // it covers rows 160 to 639.
  const auto tall = machine->capture();
  ASSERT_EQ(tall.height, 800);
  EXPECT_EQ(tall.at(10, 159), black);
  EXPECT_EQ(tall.at(10, 160), red);
  EXPECT_EQ(tall.at(10, 639), blue);
  EXPECT_EQ(tall.at(10, 640), black);
}

// Tells the machine of a window change without a window manager having made it; the real window
// keeps its state.
void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  SDL_PushEvent(&event);
}

// While the window has lost the focus or is minimised, the game's time stands still: no
// retrace, no tick, and its clock leaves the time out; it goes on when the window is back.
TEST_F(SdlMachineTest, TheGameIsHeldWhileItsWindowIsAway) {
  struct Case {
    SDL_WindowEventID away, back;
  };
  for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                       Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
    // The old machine goes before the new one is made, so two never exist at once, and each case
    // starts with a hold count of zero. The clock went with the old machine, so its pointer has to
    // be renewed too.
    machine.reset();
    auto clock = std::make_unique<VirtualClock>();
    time = clock.get();
    machine = std::make_unique<SdlMachine>(std::move(clock));
    openGraphics();
    struct Ticks : TickSink {
      // Atomic because the ticks are counted on the timer's thread while the test reads the count
      // on its own.
      std::atomic<int> count{0};
      void onTimerTick() override { ++count; }
    } ticks;
    machine->timerInstall(&ticks);
    // Losing the focus holds the game only if the window had it before, so it is given first.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    machine->waitRetrace();
    const std::int64_t before = machine->nowUs();
    const std::int64_t retraces = machine->retracesPassed();
    // Away for 600 ms of the real clock (the ticks') and 5 s of the machine's.
    std::thread player([this, back = c.back] {
      // The main thread is stuck inside mouseState meanwhile, so the window has to be brought back
      // from a second thread. The sleep is real time because the ticks run on the real clock, and
      // 600 ms would have room for about ten of them.
      std::this_thread::sleep_for(600ms);
      time->advance(5'000'000);
      PushWindowEvent(back);
    });
    PushWindowEvent(c.away);
    const int ticksBefore = ticks.count.load();
    machine->mouseState();  // held in here until the window is back
    const int ticksHeld = ticks.count.load() - ticksBefore;
    player.join();
    EXPECT_EQ(machine->holds(), 1) << c.away;
    // One tick is allowed, as it may already be under way when the hold begins.
    EXPECT_LE(ticksHeld, 1) << c.away;
    // The five seconds added to the virtual clock during the hold must not show in the machine's
    // own time.
    EXPECT_EQ(machine->nowUs(), before) << c.away;
    EXPECT_EQ(machine->retracesPassed(), retraces) << c.away;
    machine->waitRetrace();
    // The schedule goes on with the very next retrace; five seconds that were not left out would
    // have brought about 350.
    EXPECT_EQ(machine->retracesPassed(), retraces + 1) << c.away;
    // The sink is a local of this loop turn, so the timer must let go of it before the turn ends.
    machine->timerRemove();
  }
}

// A window that never had the focus (no window manager) is not held when told it has not.
TEST_F(SdlMachineTest, AFocusNeverGivenIsNotLost) {
  // No focus is given first here, unlike in the test above, and that is the difference that
  // prevents the hold.
  openGraphics();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  machine->mouseState();
  machine->waitRetrace();
  EXPECT_EQ(machine->holds(), 0);
}

// The picture goes to the display only when the frame, the DAC or the cursor changed.
TEST_F(SdlMachineTest, ShowsAFrameOnlyWhenSomethingChanged) {
  openGraphics(640, 480);
  // A few retraces let the picture from opening the window be shown before the counting starts.
  for (int i = 0; i < 5; ++i) machine->waitRetrace();
  auto drawn = machine->framesDrawn();
  for (int i = 0; i < 20; ++i) machine->waitRetrace();
  EXPECT_EQ(machine->framesDrawn(), drawn) << "nothing changed";
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The order matters: the cursor is shown before it is moved, since moving a hidden cursor
  // changes nothing on the screen.
  const Change changes[] = {
      {"a pixel", [&] { machine->screen()[12345] ^= 1; }},
      {"the DAC", [&] { setDac(7, 1, 2, 3); }},
      {"the cursor shown", [&] { machine->mouseShow(); }},
      {"the cursor moved", [&] { machine->mouseSetPosition(300, 120); }},
  };
  for (const Change& change : changes) {
    change.make();
    // Five retraces follow one change, but the count may rise by just one: the change is shown
    // once and not drawn again.
    for (int i = 0; i < 5; ++i) machine->waitRetrace();
    EXPECT_EQ(machine->framesDrawn(), drawn + 1) << change.what;
    drawn = machine->framesDrawn();
  }
}

TEST_F(SdlMachineTest, TheCursorIsDrawnOverThePictureNotIntoTheFrame) {
  openGraphics(640, 480);
  setDac(5, 0, 0, 63);
  std::fill(machine->screen().begin(), machine->screen().end(), 5);
  std::array<std::uint16_t, 32> masks{};  // a solid 16 x 16 square: cleared, then all bits set
  for (int i = 16; i < 32; ++i) masks[i] = 0xFFFF;
  // The masks clear each pixel to 0 and then flip all its bits, which gives colour 255; making
  // that entry white lets the cursor stand out from the blue picture.
  setDac(255, 63, 63, 63);
  machine->mouseSetGraphicsCursor(0, 0, masks);
  machine->mouseSetPosition(200, 100);  // screen column 100, row 100
  machine->mouseShow();
  const auto picture = machine->capture();
  using Rgb = std::array<std::uint8_t, 3>;
  // Output pixels are 2 x 2.4 per screen pixel.
  EXPECT_EQ(picture.at(2 * 100 + 1, 241), (Rgb{255, 255, 255}));
  // The square covers 16 columns, 100 to 115, so 115 is still white while 116 and 99 are blue.
  // Output row 241 lies in screen row 100, which starts at 100 * 2.4 = 240.
  EXPECT_EQ(picture.at(2 * 115 + 1, 241), (Rgb{255, 255, 255}));
  EXPECT_EQ(picture.at(2 * 116 + 1, 241), (Rgb{0, 0, 255}));
  EXPECT_EQ(picture.at(2 * 99, 241), (Rgb{0, 0, 255}));
  // The frame belongs to the game, which may read it back, so the cursor must not have left a
  // pixel in it.
  for (auto pixel : machine->screen()) ASSERT_EQ(pixel, 5);
  machine->mouseHide();
  EXPECT_EQ(machine->capture().at(2 * 100 + 1, 241), (Rgb{0, 0, 255}));
}

TEST_F(SdlMachineTest, RetracesComeAtSeventyHertzOnAFixedSchedule) {
  openGraphics();
  machine->waitRetrace();
  const std::int64_t first = machine->lastRetraceUs();
  EXPECT_EQ(machine->nowUs(), first);
  const auto drawn = machine->framesDrawn();
  std::vector<std::int64_t> ideal;
  for (int i = 0; i < 70; ++i) {
    machine->screen()[i] = static_cast<std::uint8_t>(i + 1);  // something new every frame
    time->advance(5000);                                      // the frame's work
    machine->waitRetrace();
    ideal.push_back(machine->lastRetraceUs());
    // A frame done early waits for its deadline and returns right at it.
    EXPECT_EQ(machine->nowUs(), machine->lastRetraceUs()) << i;
  }
  // Seventy periods make exactly one second although a single one is 14285.7 microseconds. The
  // spacing therefore switches between 14285 and 14286, and the rounding must not add up.
  EXPECT_EQ(ideal.back() - first, 1'000'000);
  for (std::size_t i = 1; i < ideal.size(); ++i) {
    const auto spacing = ideal[i] - ideal[i - 1];
    EXPECT_TRUE(spacing == 14285 || spacing == 14286) << spacing;
  }
  // Each of the 70 frames changed a pixel, so each retrace has to draw.
  EXPECT_EQ(machine->framesDrawn() - drawn, 70);
}

// A frame that overruns its retrace by up to the late-frame rule is owed: it starts at once
// and counts as that retrace, and so does the sound it starts. Later than that, the frame and
// its sound belong to the last deadline gone by, on the same schedule.
TEST_F(SdlMachineTest, ALateFrameIsServedAsOwedUpToTheRuleAndItsSoundCarriesTheSameTime) {
  openGraphics();
  ASSERT_TRUE(machine->voiceOpen());
  const std::vector<std::uint8_t> block(1000, 200);
  struct Case {
    std::int64_t lateUs;
    bool owed;
  };
  const Case cases[] = {
      {0, true},
      {1'000, true},
      {30'000, true},  // between one and the next retrace after it
      {kLateFrameUs, true},
      {kLateFrameUs + 1, false},
      {66'000, false},
      {500'000, false},
  };
  for (const Case& c : cases) {
    // Frames still owed from the case before would make the next retrace late as well, so they are
    // served first.
    catchUp();
    const std::int64_t due = machine->nextRetraceUs();
    // The clock is set past the coming deadline before the machine looks at it, as if the frame's
    // work had taken that long.
    time->advanceTo(due + c.lateUs);
    const std::int64_t now = machine->nowUs();
    machine->waitRetrace();
    EXPECT_EQ(machine->nowUs(), now) << "a late frame waits for nothing; late by " << c.lateUs;
    RetraceClock grid(0);  // the machine's schedule, from its start
    grid.pass(now);
    // An owed frame counts as the retrace it missed, however many deadlines have gone by since. At
    // 30,000 microseconds late two more have passed, yet the time reported is still the one that
    // was due; past the rule it is the latest deadline on the grid.
    EXPECT_EQ(machine->lastRetraceUs(), c.owed ? due : grid.last()) << c.lateUs;
    // An owed frame may lag by the whole rule, the limit itself included; one that was given up
    // may lag by less than one period.
    EXPECT_LT(now - machine->lastRetraceUs(), c.owed ? kLateFrameUs + 1 : 14'286) << c.lateUs;
    machine->voicePlay(block);
    EXPECT_EQ(machine->voiceStats().lastStampUs, machine->lastRetraceUs()) << c.lateUs;
    machine->voiceStop();
  }
}

TEST_F(SdlMachineTest, SoundStartedLaterInAFrameCarriesItsRetraceUpToTheRule) {
  openGraphics();
  ASSERT_TRUE(machine->voiceOpen());
  const std::vector<std::uint8_t> block(1000, 200);
  for (const std::int64_t workUs : {std::int64_t{0}, std::int64_t{2 * 14'286}, kLateFrameUs,
                                    kLateFrameUs + 1, std::int64_t{400'000}}) {
    catchUp();
    const std::int64_t retrace = machine->lastRetraceUs();
    time->advance(workUs);
    machine->voicePlay(block);
    // Work of two periods, 28,572 microseconds, still keeps the retrace's time as the stamp, while
    // 400,000 is past the rule and the sound is stamped with the moment it was started.
    const std::int64_t expected = workUs <= kLateFrameUs ? retrace : machine->nowUs();
    EXPECT_EQ(machine->voiceStats().lastStampUs, expected) << workUs;
    machine->voiceStop();
  }
}

TEST_F(SdlMachineTest, SoundBeforeTheFirstRetraceCarriesTheTimeItWasStarted) {
  // A game closed in its first moments stops the voice before any retrace has come.
  ASSERT_TRUE(machine->voiceOpen());
  const std::vector<std::uint8_t> block(1000, 200);
  machine->voiceStop();
  time->advance(3'000);
  machine->voicePlay(block);
  // With no retrace yet the stamp falls back on the clock, which stands at the 3,000 microseconds
  // it was just moved by.
  EXPECT_EQ(machine->voiceStats().lastStampUs, 3'000);
  EXPECT_TRUE(machine->voiceBusy());
  machine->voiceStop();
  EXPECT_FALSE(machine->voiceBusy());
  machine->voiceClose();
}

TEST_F(SdlMachineTest, ScreensThatNeverWaitForTheRetraceStillShowAndIdlePollsSleep) {
  openGraphics();
  const auto drawnBefore = machine->framesDrawn();
  const std::int64_t start = machine->nowUs();
  int polls = 0;
  // Nothing in this loop moves the virtual clock, so it ends only because idle polls sleep inside
  // the machine. Half a second holds 35 retraces, and the limit below allows 22 polls for each,
  // 770 in all.
  while (machine->nowUs() - start < 500'000) {
    // Each turn changes a pixel, since an unchanged picture would not be drawn; the remainder
    // keeps the index inside the 320 x 200 frame.
    machine->screen()[polls % 64000] ^= 0x55;
    machine->keyWaiting();
    machine->mouseState();
    ++polls;
  }
  // Every one of the 35 retraces in the half second shows the changed screen.
  EXPECT_NEAR(static_cast<double>(machine->framesDrawn() - drawnBefore), 35.0, 1.0);
  // Polls that find nothing new soon sleep: a millisecond each, after a few free ones per
  // frame, instead of spinning.
  EXPECT_LT(polls, 35 * (14 + 8));
}

TEST_F(SdlMachineTest, DelayWaitsAndGoesOnShowing) {
  openGraphics();
  const auto retraces = machine->retracesPassed();
  const std::int64_t start = machine->nowUs();
  machine->delayMs(100);
  const std::int64_t took = machine->nowUs() - start;
  EXPECT_GE(took, 100'000);
  // The wait may run over by up to 5 ms, but it must never end early.
  EXPECT_LE(took, 100'000 + 5'000);
  // At 70 Hz, 100 ms hold seven retraces; one more or less depends on where in a period the wait
  // began.
  EXPECT_GE(machine->retracesPassed() - retraces, 6);
  EXPECT_LE(machine->retracesPassed() - retraces, 8);
}

// One way of asking the game to end. The name labels the test and the function brings the event or
// signal about.
struct ShutdownCase {
  const char* what;
  // A plain function pointer is enough because the lambdas used below capture nothing.
  void (*cause)();
};
// GoogleTest finds this overload by the parameter's type and prints the name where it would
// otherwise print the raw bytes.
void PrintTo(const ShutdownCase& c, std::ostream* out) { *out << c.what; }

class ShutdownTest : public SdlMachineTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, ThrowsOnceFromWhateverCallRunsThenLetsTheShutdownThrough) {
  openGraphics();
  machine->waitRetrace();
  GetParam().cause();
  // The request is just noted when it comes in; the next machine call turns it into an exception,
  // which unwinds the game from wherever it is.
  EXPECT_THROW(machine->waitRetrace(), ShutdownRequest);
  EXPECT_TRUE(machine->shutdownRequested());
  // Afterwards nothing throws and nothing waits: the program's own shutdown runs through.
  const std::int64_t start = machine->nowUs();
  // These are calls that would normally wait or block. With no key typed, readKey hands out
  // Escape's word, 0x011B, so a prompt during the shutdown cannot hang.
  EXPECT_NO_THROW({
    for (int i = 0; i < 126; ++i) machine->waitRetrace();
    machine->delayMs(1000);
    EXPECT_EQ(machine->readKey(), 0x011B);
    machine->keyWaiting();
    machine->setVideoMode(kModeText);
    machine->consoleWrite("closing line\n\n");
  });
  // Without the shutdown, 126 retraces and the delay would take 1.8 + 1 seconds of the machine's
  // time; here all of it together must stay under 20 ms.
  EXPECT_LT(machine->nowUs() - start, 20'000);
  // A requested end is no error, so the closing line written above must not come back as a
  // message.
  EXPECT_EQ(machine->exitMessage(0), "");
}

INSTANTIATE_TEST_SUITE_P(Causes, ShutdownTest,
                         ::testing::Values(ShutdownCase{"quit event",
                                                        [] {
                                                          SDL_Event event{};
                                                          event.type = SDL_QUIT;
                                                          SDL_PushEvent(&event);
                                                        }},
                                           ShutdownCase{"window closed",
                                                        [] {
                                                          SDL_Event event{};
                                                          event.type = SDL_WINDOWEVENT;
                                                          event.window.event =
                                                              SDL_WINDOWEVENT_CLOSE;
                                                          SDL_PushEvent(&event);
                                                        }},
                                           ShutdownCase{"Ctrl+C", [] { std::raise(SIGINT); }}),
                         [](const auto& info) {
                           // GoogleTest accepts just letters, digits and underscores in a test's
                           // name, so "Ctrl+C" becomes "Ctrl_C".
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(SdlMachineTest, AShutdownReachesABlockingKeyRead) {
  openGraphics();
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  // No key is waiting, so this read would block; the quit event has to break the wait.
  EXPECT_THROW(machine->readKey(), ShutdownRequest);
}

TEST_F(SdlMachineTest, KeysArriveAsBiosScanCodesAndCharacters) {
  openGraphics();
  pushKey(SDL_SCANCODE_F1, SDLK_F1, true);
  pushKey(SDL_SCANCODE_F1, SDLK_F1, false);
  pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
  pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  pushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, KMOD_LSHIFT);
  pushKey(SDL_SCANCODE_A, SDLK_a, true, KMOD_LSHIFT);
  pushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  pushKey(SDL_SCANCODE_A, SDLK_a, true, KMOD_CAPS);
  pushKey(SDL_SCANCODE_A, SDLK_a, true, KMOD_CAPS, true);  // held: the typematic repeat
  // The layout decides what Shift+2 types; its text says so.
  pushKey(SDL_SCANCODE_2, SDLK_2, true, KMOD_RSHIFT);
  pushText("\"");
  pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
  ASSERT_TRUE(machine->keyWaiting());
  // The high byte is the scan code and the low byte the character: 0x0322 is key 2, scan code
  // 0x03, with the quote mark 0x22 that its text event gave. Eight words come from eleven key
  // events, as the releases and the Shift press add none.
  const std::uint16_t expected[] = {0x3B00, 0x011B, 0x1C0D, 0x1E41, 0x1E41, 0x1E41, 0x0322, 0x4B00};
  for (std::uint16_t key : expected) EXPECT_EQ(machine->readKey(), key);
  EXPECT_FALSE(machine->keyWaiting());
}

// The SDL scan code at each position the shared key table names.
SDL_Scancode ScancodeOf(std::string_view code) {
  static const std::pair<std::string_view, SDL_Scancode> kCodes[] = {
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Enter", SDL_SCANCODE_RETURN},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},
      {"Space", SDL_SCANCODE_SPACE},
      {"KeyA", SDL_SCANCODE_A},
      {"KeyC", SDL_SCANCODE_C},
      {"KeyQ", SDL_SCANCODE_Q},
      {"KeyX", SDL_SCANCODE_X},
      {"Digit0", SDL_SCANCODE_0},
      {"Digit1", SDL_SCANCODE_1},
      {"Digit2", SDL_SCANCODE_2},
      {"Digit6", SDL_SCANCODE_6},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Slash", SDL_SCANCODE_SLASH},
      {"F1", SDL_SCANCODE_F1},
      {"F2", SDL_SCANCODE_F2},
      {"F10", SDL_SCANCODE_F10},
      {"F11", SDL_SCANCODE_F11},
      {"F12", SDL_SCANCODE_F12},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"Home", SDL_SCANCODE_HOME},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
      {"Numpad4", SDL_SCANCODE_KP_4},
      {"Numpad5", SDL_SCANCODE_KP_5},
      {"Numpad6", SDL_SCANCODE_KP_6},
      {"Numpad7", SDL_SCANCODE_KP_7},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltLeft", SDL_SCANCODE_LALT},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
      {"MetaLeft", SDL_SCANCODE_LGUI},
      {"ContextMenu", SDL_SCANCODE_APPLICATION},
  };
  // The table has to cover each position that the shared key cases name; one without an entry
  // falls through to the failure below.
  for (const auto& [name, scancode] : kCodes)
    if (name == code) return scancode;
  // ADD_FAILURE because an ASSERT cannot be used in a function that returns a value; the caller
  // goes on with the unknown key.
  ADD_FAILURE() << "no SDL scan code for " << code;
  return SDL_SCANCODE_UNKNOWN;
}

TEST_F(SdlMachineTest, KeysGiveTheBiosWordsOfTheSharedKeyTable) {
  openGraphics();
  for (const testing::BiosKeyCase& c : testing::kBiosKeyCases) {
    const SDL_Scancode scancode = ScancodeOf(c.code);
    // A case may name the keycode its layout puts on the key; with 0, SDL's current layout
    // decides.
    const SDL_Keycode keycode =
        c.base != 0 ? static_cast<SDL_Keycode>(c.base) : SDL_GetKeyFromScancode(scancode);
    Uint16 mod = 0;
    if (c.mods.shift) mod |= KMOD_LSHIFT;
    if (c.mods.ctrl) mod |= KMOD_LCTRL;
    if (c.mods.alt) mod |= KMOD_LALT;
    if (c.mods.capsLock) mod |= KMOD_CAPS;
    if (c.mods.numLock) mod |= KMOD_NUM;
    // With the text the system types and without it: a layout's text only refines.
    for (const bool withText : {true, false}) {
      pushKey(scancode, keycode, true, mod);
      if (withText && *c.text != 0 && !c.mods.ctrl && !c.mods.alt) pushText(c.text);
      pushKey(scancode, keycode, false, mod);
      // Zero stands for no key at all. Asking keyWaiting first matters, since readKey on an empty
      // buffer would block.
      const std::uint16_t got = machine->keyWaiting() ? machine->readKey() : 0;
      EXPECT_EQ(got, c.word) << c.code << " \"" << c.text << "\" text " << withText << " shift "
                             << c.mods.shift << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt
                             << " caps " << c.mods.capsLock << " num " << c.mods.numLock;
      // One press gives at most one word, whether or not its text came along; a second one would
      // also spill into the next case.
      EXPECT_FALSE(machine->keyWaiting()) << c.code;
    }
  }
}

TEST_F(SdlMachineTest, TheTypeAheadBufferLosesKeysWhenFullAndFlushEmptiesIt) {
  openGraphics();
  // The first event is the press and the other nineteen are repeats of the held key, so repeats
  // fill the buffer as presses do.
  for (int i = 0; i < 20; ++i) pushKey(SDL_SCANCODE_B, SDLK_b, true, 0, i > 0);
  int keys = 0;
  while (machine->keyWaiting()) {
    EXPECT_EQ(machine->readKey(), 0x3062);
    ++keys;
  }
  // The buffer takes fifteen keys and the last five are dropped.
  EXPECT_EQ(keys, 15);
  pushKey(SDL_SCANCODE_C, SDLK_c, true);
  // The C is still in SDL's event queue and not yet in the buffer, so flushing has to collect
  // pending events before it empties the buffer.
  machine->flushKeys();
  EXPECT_FALSE(machine->keyWaiting());
}

TEST_F(SdlMachineTest, ShiftByteFollowsHeldKeysLocksAndInsert) {
  openGraphics();
  struct Step {
    SDL_Scancode key;
    bool down;
    // The modifier state SDL would report with this event; the locks are given through it.
    Uint16 mod;
    std::uint8_t flags;
  };
  // The bits from the lowest up are right Shift, left Shift, Ctrl, Alt, Scroll Lock, Num Lock,
  // Caps Lock and Insert. Insert is a toggle: its first press adds 0x80 to the locks' 0x70, and
  // the second takes it away again while the event's empty modifiers clear the locks.
  const Step steps[] = {
      {SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT, 0x01},
      {SDL_SCANCODE_LSHIFT, true, KMOD_SHIFT, 0x03},
      {SDL_SCANCODE_LCTRL, true, KMOD_SHIFT | KMOD_LCTRL, 0x07},
      {SDL_SCANCODE_RSHIFT, false, KMOD_LSHIFT | KMOD_LCTRL, 0x06},
      {SDL_SCANCODE_LSHIFT, false, KMOD_LCTRL, 0x04},
      {SDL_SCANCODE_LCTRL, false, 0, 0x00},
      {SDL_SCANCODE_RALT, true, KMOD_RALT, 0x08},
      {SDL_SCANCODE_RALT, false, 0, 0x00},
      {SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS, 0x40},
      {SDL_SCANCODE_NUMLOCKCLEAR, true, KMOD_CAPS | KMOD_NUM, 0x60},
      {SDL_SCANCODE_SCROLLLOCK, true, KMOD_CAPS | KMOD_NUM | KMOD_SCROLL, 0x70},
      {SDL_SCANCODE_INSERT, true, KMOD_CAPS | KMOD_NUM | KMOD_SCROLL, 0xF0},
      {SDL_SCANCODE_INSERT, true, 0, 0x00},
  };
  for (const auto& step : steps) {
    pushKey(step.key, SDL_GetKeyFromScancode(step.key), step.down, step.mod);
    EXPECT_EQ(machine->shiftFlags(), step.flags) << SDL_GetScancodeName(step.key);
  }
  // Shift keys and locks are not keys of the type-ahead buffer; Insert is.
  EXPECT_EQ(machine->readKey(), 0x5200);
  // Each Insert press was buffered as well as switching its bit, so there are two words to read.
  EXPECT_EQ(machine->readKey(), 0x5200);
  EXPECT_FALSE(machine->keyWaiting());
}

TEST_F(SdlMachineTest, AltEnterTogglesFullscreenAndTypesNothing) {
  openGraphics();
  EXPECT_FALSE(machine->fullscreen());
  pushKey(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LALT);
  pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, false, KMOD_LALT);
  pushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
  // This call also collects the pushed events, so it has to come before the check that the window
  // went fullscreen.
  EXPECT_FALSE(machine->keyWaiting());
  EXPECT_TRUE(machine->fullscreen());
  machine->toggleFullscreen();
  EXPECT_FALSE(machine->fullscreen());
}

TEST_F(SdlMachineTest, ThePointerMapsOntoDriverUnitsThroughThePicture) {
  openGraphics(1000, 600);  // picture at x 100-899
  struct Case {
    int x, y;
    std::uint16_t ux, uy;
  };
  // The picture's 800 x 600 pixels map onto 640 x 200 units. The middle of a pixel gives the
  // values here: x 102 is 2.5 * 0.8 = 2 and y 3 is 3.5 / 3, rounded down to 1. Points in the bars,
  // such as x 20 and x 990, stick to the nearest edge, 0 or 639.
  const Case cases[] = {
      {100, 0, 0, 0},    {899, 599, 639, 199}, {500, 300, 320, 100}, {20, 300, 0, 100},
      {990, 10, 639, 3}, {101, 2, 1, 0},       {102, 3, 2, 1},
  };
  for (const auto& c : cases) {
    pushMotion(c.x, c.y);
    const auto state = machine->mouseState();
    EXPECT_EQ(state.x, c.ux) << c.x << "," << c.y;
    EXPECT_EQ(state.y, c.uy) << c.x << "," << c.y;
  }
  // Ranges hold the position in.
  machine->mouseSetRangeX(100, 200);
  machine->mouseSetRangeY(50, 60);
  // Unlimited, this corner would be 639, 199, so both ranges have to act.
  pushMotion(899, 599);
  auto state = machine->mouseState();
  EXPECT_EQ(state.x, 200);
  EXPECT_EQ(state.y, 60);
  // A position set is polled back as set.
  machine->mouseSetRangeX(0, 639);
  machine->mouseSetRangeY(0, 199);
  // A screen column is two units wide, so the odd 321 shows that a position set is not rounded to
  // a column.
  machine->mouseSetPosition(321, 77);
  state = machine->mouseState();
  EXPECT_EQ(state.x, 321);
  EXPECT_EQ(state.y, 77);
}

TEST_F(SdlMachineTest, AClickBetweenTwoPollsIsStillSeen) {
  openGraphics();
  EXPECT_EQ(machine->mouseReset(), 0xFFFF);
  pushButton(SDL_BUTTON_LEFT, true, 10, 10);
  pushButton(SDL_BUTTON_LEFT, false, 10, 10);
  // Press and release have both arrived before this poll, yet it reports the button once; the next
  // poll sees it up.
  EXPECT_EQ(machine->mouseState().buttons, 1);
  EXPECT_EQ(machine->mouseState().buttons, 0);
  pushButton(SDL_BUTTON_RIGHT, true, 10, 10);
  pushButton(SDL_BUTTON_MIDDLE, true, 10, 10);
  // The left button is bit 1, the right 2 and the middle 4, so two held buttons give 2 + 4 = 6.
  // Polling again does not clear them, unlike the short click above.
  EXPECT_EQ(machine->mouseState().buttons, 6);
  EXPECT_EQ(machine->mouseState().buttons, 6);
  pushButton(SDL_BUTTON_RIGHT, false, 10, 10);
  EXPECT_EQ(machine->mouseState().buttons, 4);
}

// Restores an environment variable when the test is over.
class EnvironmentGuard {
 public:
  // The name is kept as a pointer, so it must outlive the guard, as a string literal does. The
  // value is copied, since a later setenv may invalidate what getenv returned.
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentGuard() {
    // A variable that was not set is removed again, which is not the same as setting it to an
    // empty value.
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class NoDisplayTest : public SdlMachineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoDisplayTest, TheTestSaysNoVgaAndKeysComeFromTheTerminal) {
  // The display variables are guarded because nothing else puts them back; the video driver needs
  // no guard, as the fixtures and the tick test overwrite it before they make a machine.
  EnvironmentGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  if (*GetParam()) {
    setenv("SDL_VIDEODRIVER", GetParam(), 1);
  } else {
    // Left to itself SDL would fall back on an invisible window; that is no display.
    unsetenv("SDL_VIDEODRIVER");
  }
  const DisplayCombination answer = machine->readDisplayCombination();
  EXPECT_EQ(answer.al, 0x1A);
  EXPECT_EQ(answer.activeCode, 0x04);
  EXPECT_FALSE(machine->windowOpen());

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The test's own standard input is replaced by the pipe, so a copy is kept to put back at the
  // end.
  const int savedStdin = dup(STDIN_FILENO);
  dup2(pipeFds[0], STDIN_FILENO);
  ASSERT_EQ(write(pipeFds[1], "xY\n", 3), 3);
  // The keyboard position is worked out from the character: x gives 0x2D with 0x78. The capital Y
  // on the next line keeps its key's ordinary scan code, 0x15, with the character 0x59.
  EXPECT_EQ(machine->readKey(), 0x2D78);
  EXPECT_EQ(machine->readKey(), 0x1559);
  // The game goes on: on an invisible screen.
  machine->setVideoMode(kModeGraphics);
  EXPECT_TRUE(machine->windowOpen());
  EXPECT_EQ(machine->videoDriver(), "offscreen");
  // Keys typed before the end of the input still count; a read after them ends the game.
  ASSERT_EQ(write(pipeFds[1], "q", 1), 1);
  // Closing the pipe's one write end is what lets the reader meet the end of the input; while it
  // is open a read would wait for more.
  close(pipeFds[1]);
  // These calls take no key, but they let the machine look at its input, and so perhaps reach the
  // end of it, before the keys are read.
  machine->shiftFlags();
  machine->shiftFlags();
  // This is the newline written first with "xY", still waiting and read as Enter; the q comes
  // after it, and then nothing is left.
  EXPECT_EQ(machine->readKey(), 0x1C0D);
  EXPECT_EQ(machine->readKey(), 0x1071);
  EXPECT_THROW(machine->readKey(), ShutdownRequest);
  dup2(savedStdin, STDIN_FILENO);
  close(savedStdin);
  close(pipeFds[0]);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoDisplayTest, ::testing::Values("no-such-driver", ""),
                         [](const auto& info) {
                           return std::string(*info.param ? "UnknownDriver" : "NoneAsked");
                         });

TEST_F(SdlMachineTest, VoiceDevicePlaysStopsAndTellsWhenBusy) {
  openGraphics();
  ASSERT_TRUE(machine->voiceOpen());
  // Opening a voice that is already open succeeds again.
  EXPECT_TRUE(machine->voiceOpen());
  EXPECT_FALSE(machine->voiceBusy());
  std::vector<std::uint8_t> block(1000, 200);
  machine->waitRetrace();
  machine->voicePlay(block);
  EXPECT_TRUE(machine->voiceBusy());
  // Started by the main flow in a frame: stamped with the retrace's ideal time.
  EXPECT_EQ(machine->voiceStats().lastStampUs, machine->lastRetraceUs());
  machine->voiceStop();
  EXPECT_FALSE(machine->voiceBusy());
  // Busy for the block's 125 ms from its stamp, then no longer.
  machine->waitRetrace();
  machine->voicePlay(block);
  // The end is exact: one millisecond before the 125 the voice is still busy, and at 125 it no
  // longer is.
  time->advanceTo(machine->lastRetraceUs() + 124'000);
  EXPECT_TRUE(machine->voiceBusy());
  time->advance(1'000);
  EXPECT_FALSE(machine->voiceBusy());
  machine->voiceClose();
  EXPECT_FALSE(machine->voiceBusy());
  machine->voicePlay(block);  // closed: harmless
}

// Calls voicePlay from inside its first ticks and keeps the stamps they carried.
class TickPlayer : public TickSink {
 public:
  explicit TickPlayer(SdlMachine& machine) : machine_(machine) {}
  void onTimerTick() override {
    const int n = calls.load();
    // There are three stamps to fill, so later ticks must return before they write past the array.
    if (n >= 3) return;
    machine_.voiceStop();
    machine_.voicePlay(block_);
    stamps[n] = machine_.voiceStats().lastStampUs;
    // The count goes up after the stamp is written, so a test that reads 3 here finds all three
    // stamps in place.
    calls.store(n + 1);
  }
  std::atomic<int> calls{0};
  std::array<std::int64_t, 3> stamps{};

 private:
  SdlMachine& machine_;
  std::array<std::uint8_t, 1000> block_{};
};

TEST(SdlMachineTicks, BlocksStartedInATickCarryTheTicksIdealTime) {
  // The tick thread runs on the real clock; only what it stamps is checked, never how soon.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Made without a virtual clock, unlike the fixture's machine.
  SdlMachine machine;
  ASSERT_TRUE(machine.voiceOpen());
  TickPlayer player(machine);
  machine.timerInstall(&player);
  const auto limit = Clock::now() + 60s;
  while (player.calls.load() < 3 && Clock::now() < limit) std::this_thread::sleep_for(1ms);
  // The timer must let go of the player before the function ends: the player was declared after
  // the machine and so is destroyed before it.
  machine.timerRemove();
  ASSERT_EQ(player.calls.load(), 3);
  // The first three ticks, on the PC tick schedule of the machine's clock, whenever they ran.
  EXPECT_EQ(player.stamps[1] - player.stamps[0], kTickSchedule.timeUs(2) - kTickSchedule.timeUs(1));
  // Differences are compared because they do not depend on when the timer was installed. The exact
  // period is no whole number of microseconds: the first spacing is 109,851 - 54,926 = 54,925 and
  // this one 54,926.
  EXPECT_EQ(player.stamps[2] - player.stamps[1], kTickSchedule.timeUs(3) - kTickSchedule.timeUs(2));
}

TEST_F(SdlMachineTest, WithoutASoundDeviceTheGameRunsSilentAndTheWindowStays) {
  // The name has to be in place before voiceOpen, which is where the missing driver shows.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  openGraphics();
  EXPECT_FALSE(machine->voiceOpen());
  std::vector<std::uint8_t> block(1000, 100);
  machine->voicePlay(block);
  EXPECT_FALSE(machine->voiceBusy());
  machine->voiceStop();
  machine->voiceClose();
  machine->waitRetrace();
  EXPECT_TRUE(machine->windowOpen());
  // The fixture does not overwrite this variable, so the bad name would stay for the rest of the
  // process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // the tests after this one play sound again
}

// Runs the machine inside a scratch folder holding one small picture file and a subfolder, since
// files are looked for in the current directory.
class FileTest : public SdlMachineTest {
 protected:
  void SetUp() override {
    SdlMachineTest::SetUp();
    // The current directory belongs to the whole process, so the old one is remembered here and
    // restored in TearDown, before the scratch folder is destroyed.
    saved = std::filesystem::current_path();
    dir = scratch.path();
    std::filesystem::create_directories(dir / "subdir");
    std::ofstream(dir / "gub1-1.grf") << "picture";
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(saved);
    SdlMachineTest::TearDown();
  }
  gubbos::testing::ScratchDir scratch;
  std::filesystem::path saved, dir;
};

TEST_F(FileTest, OpensInTheCurrentDirectoryIgnoringCaseWhenNotFound) {
  for (const char* name : {"gub1-1.grf", "GUB1-1.GRF", "Gub1-1.Grf"}) {
    auto file = machine->openFile(name);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(file->size(), 7u);
    // The buffer is larger than the seven bytes of the file, so the first read comes back short
    // and the next gives 0 for the end.
    std::array<std::uint8_t, 16> buffer{};
    EXPECT_EQ(file->read(buffer), 7);
    EXPECT_EQ(buffer[0], 'p');
    EXPECT_EQ(file->read(buffer), 0);
  }
  // A missing file, a folder, an empty name and names that lead out of the folder give null, not
  // an exception.
  for (const char* name : {"missing.grf", "subdir", "", "../gub1-1.grf", "."})
    EXPECT_EQ(machine->openFile(name), nullptr) << name;
  EXPECT_EQ(machine->fileFolder(), dir.string());
}

TEST_F(FileTest, APipeUnderADataFileNameIsRefusedAtOnceNotWaitedOn) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. Asking for
  // the name in capitals sends the request through the search that ignores case as well.
  ASSERT_EQ(mkfifo("knirk.smp", 0644), 0);
  EXPECT_EQ(machine->openFile("KNIRK.SMP"), nullptr);
  EXPECT_EQ(machine->openFileError(), kErrorFileAccessDenied);
  EXPECT_EQ(machine->openFile("missing.smp"), nullptr);
  // The error belongs to the latest failed open, so the pipe's code must have been replaced.
  EXPECT_EQ(machine->openFileError(), kErrorFileNotFound);
}

TEST_F(FileTest, AShutdownAskedForEndsTheLoadInsteadOfOpeningMore) {
  ASSERT_TRUE(machine->openDisplay());
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  EXPECT_THROW(machine->openFile("gub1-1.grf"), ShutdownRequest);
  // Thrown once: the shutdown that follows may still read what it needs.
  EXPECT_NE(machine->openFile("gub1-1.grf"), nullptr);
}

TEST_F(FileTest, AReadErrorIsReportedAsMinusOne) {
  // The process's own memory at address 0 is a file whose reading fails.
  std::filesystem::current_path("/proc/self");
  auto file = machine->openFile("mem");
  ASSERT_NE(file, nullptr);
  std::array<std::uint8_t, 16> buffer{};
  // The value -1 keeps a failed read apart from the 0 that marks the end of a file.
  EXPECT_EQ(file->read(buffer), -1);
}

TEST_F(SdlMachineTest, TimeOfDayIsTheLocalClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const TimeOfDay t = machine->timeOfDay();
  EXPECT_EQ(t.hours, local.tm_hour);
  // The two clocks are read one after the other, so a difference of up to two seconds is allowed.
  EXPECT_NEAR(t.minutes * 60 + t.seconds, local.tm_min * 60 + local.tm_sec, 2);
  EXPECT_LT(t.hundredths, 100);
}

TEST_F(SdlMachineTest, AnErrorAfterTheWindowOpenedIsShownAgainAtTheEnd) {
  machine->consoleWrite("before any window\n");
  openGraphics();
  machine->setVideoMode(kModeText);
  machine->consoleWrite("Couldn`t load music.\n");
  machine->consoleWrite("Error in file : have_fun.fmf\n");
  // The lines written after the window opened are joined and the last newline is dropped; the line
  // written before the window is left out. The exit code is 0, so the text alone makes this an
  // error.
  EXPECT_EQ(machine->exitMessage(0), "Couldn`t load music.\nError in file : have_fun.fmf");
  machine->setVideoMode(kModeGraphics);
  machine->setVideoMode(kModeText);
  machine->consoleWrite("Runtime error 101: reading a file\n");
  // Going through graphics mode again dropped the earlier lines, so a message already dealt with
  // is not repeated.
  EXPECT_EQ(machine->exitMessage(101), "Runtime error 101: reading a file");
  // The normal end: the closing line and an empty line.
  machine->setVideoMode(kModeText);
  machine->consoleWrite("Gubbos (c) 2026 the Gubbos team\n\n");
  // What sets the normal end apart is the empty line after its text together with exit code 0.
  EXPECT_EQ(machine->exitMessage(0), "");
}

TEST_F(SdlMachineTest, NoMessageBoxWithoutAWindow) {
  machine->consoleWrite("The Following Error Has Occurred: Not Enough Memory\n");
  // Even with a failing exit code there is no message to show, because no window ever covered the
  // console.
  EXPECT_EQ(machine->exitMessage(1), "");
}

}  // namespace
}  // namespace gubbos::platform::sdl

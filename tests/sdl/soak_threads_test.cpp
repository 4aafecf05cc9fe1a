// The real program on the SDL machine, played with synthetic SDL events through the title, a
// level code and a level with its sound effects: the tick thread, the audio callback and the
// main flow all run at once, which is what the thread sanitizer build is for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_machine.h"
#include "shell/program.h"

namespace gubbos::platform::sdl {
namespace {

using Clock = std::chrono::steady_clock;

// The SDL machine with a player looking over its shoulder: at every retrace that passes, on
// the main flow's own thread, the player looks at the program and pushes SDL events, which
// the machine takes in as it would a person's.
class PlayedMachine final : public Machine {
 public:
  // Keeps only a reference to the inner machine, so that machine must outlive this one. The step
  // is copied in, and whatever it captures by reference must outlive this object too.
  PlayedMachine(SdlMachine& inner, std::function<void()> step)
      : inner_(inner), step_(std::move(step)) {}

  std::span<std::uint8_t, kScreenBytes> screen() override { return inner_.screen(); }
  void setVideoMode(std::uint8_t mode) override { inner_.setVideoMode(mode); }
  std::uint8_t videoMode() const override { return inner_.videoMode(); }
  DisplayCombination readDisplayCombination() override { return inner_.readDisplayCombination(); }
  void dacWriteIndex(std::uint8_t index) override { inner_.dacWriteIndex(index); }
  void dacWriteData(std::uint8_t value) override { inner_.dacWriteData(value); }
  void dacReadAll(std::span<std::uint8_t, kDacBytes> out) override { inner_.dacReadAll(out); }
  // The inner wait comes first, so the retrace count has already moved on when Step compares it.
  void waitRetrace() override {
    inner_.waitRetrace();
    Step();
  }
  std::uint16_t mouseReset() override { return inner_.mouseReset(); }
  void mouseShow() override { inner_.mouseShow(); }
  void mouseHide() override { inner_.mouseHide(); }
  // Calls a program may poll in a loop take a step before they ask the inner machine, so events
  // pushed by the player are already queued when the answer is formed.
  MouseDriverState mouseState() override {
    Step();
    return inner_.mouseState();
  }
  void mouseSetPosition(std::uint16_t x, std::uint16_t y) override {
    inner_.mouseSetPosition(x, y);
  }
  void mouseSetRangeX(std::int16_t min, std::int16_t max) override {
    inner_.mouseSetRangeX(min, max);
  }
  void mouseSetRangeY(std::int16_t min, std::int16_t max) override {
    inner_.mouseSetRangeY(min, max);
  }
  void mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                              std::span<const std::uint16_t, 32> masks) override {
    inner_.mouseSetGraphicsCursor(hotX, hotY, masks);
  }
  void mouseSetTextCursor(std::uint16_t type, std::uint16_t screenMask,
                          std::uint16_t cursorMask) override {
    inner_.mouseSetTextCursor(type, screenMask, cursorMask);
  }
  bool keyWaiting() override {
    Step();
    return inner_.keyWaiting();
  }
  // Asks the inner machine rather than this class's own keyWaiting, which would step a second
  // time. A shutdown request ends the loop with no key waiting and leaves the outcome to the inner
  // readKey.
  std::uint16_t readKey() override {
    // The player must get its turns while the program waits for a key.
    while (!inner_.shutdownRequested() && !inner_.keyWaiting()) Step();
    return inner_.readKey();
  }
  std::uint8_t shiftFlags() override {
    Step();
    return inner_.shiftFlags();
  }
  void flushKeys() override { inner_.flushKeys(); }
  void timerInstall(TickSink* sink) override { inner_.timerInstall(sink); }
  void timerRemove() override { inner_.timerRemove(); }
  void tickLock() override { inner_.tickLock(); }
  void tickUnlock() override { inner_.tickUnlock(); }
  bool voiceOpen() override { return inner_.voiceOpen(); }
  void voicePlay(std::span<const std::uint8_t> samples) override { inner_.voicePlay(samples); }
  void voiceStop() override { inner_.voiceStop(); }
  bool voiceBusy() override {
    Step();
    return inner_.voiceBusy();
  }
  void voiceClose() override { inner_.voiceClose(); }
  std::unique_ptr<File> openFile(std::string_view name) override { return inner_.openFile(name); }
  TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
  void delayMs(std::uint32_t ms) override { inner_.delayMs(ms); }
  void consoleWrite(std::string_view text) override { inner_.consoleWrite(text); }

 private:
  // Once per retrace the machine has passed.
  void Step() {
    // Several calls can come within one retrace, and only the first runs the player. If the count
    // jumps from 10 to 14 the player still runs once and must catch up by itself.
    if (inner_.retracesPassed() == lastStep_) return;
    lastStep_ = inner_.retracesPassed();
    step_();
  }

  SdlMachine& inner_;
  std::function<void()> step_;
  // Starts below any count, so a count of 0 still gives a first step.
  std::int64_t lastStep_ = -1;
};

// The event starts zeroed, so the fields not set here, such as modifiers and repeat, read as none.
// SDL copies it into its queue, so a local is enough.
void PushKey(SDL_Scancode scancode, SDL_Keycode sym, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  SDL_PushEvent(&event);
}

void TapKey(SDL_Scancode scancode, SDL_Keycode sym) {
  PushKey(scancode, sym, true);
  PushKey(scancode, sym, false);
}

// Takes 'a' to 'z' only: SDL numbers the letter scancodes in a row, so 'c' is two past
// SDL_SCANCODE_A, and its keycode for a lowercase letter is the character itself. The text event
// goes between press and release, and its zeroed buffer ends the string.
void TapLetter(char c) {
  const auto sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
  PushKey(sc, c, true);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = c;
  SDL_PushEvent(&text);
  PushKey(sc, c, false);
}

// The screens the player tells apart by a few pixels.
bool CodeScreenShown(std::span<const std::uint8_t, kScreenBytes> p) {
  // One pixel of colour 10 on row 42 is enough; the black corner is needed as well.
  int prompt = 0;
  for (int x = 10; x < 200; ++x) prompt += p[42 * kScreenWidth + x] == 10;
  return p[0] == 0 && prompt > 0;
}
bool LevelIntroShown(std::span<const std::uint8_t, kScreenBytes> p) {
  return p[0] == 159 && p[kScreenBytes - 1] == 159;
}
bool ResultShown(std::span<const std::uint8_t, kScreenBytes> p) {
  return p[0] == 0 && p[48 * kScreenWidth] == 9 && p[110 * kScreenWidth + 319] == 9;
}
// Wants two unbroken lines of colour 4, on rows 30 and 44, each 161 pixels long; one differing
// pixel rules the screen out.
bool InspectorShown(std::span<const std::uint8_t, kScreenBytes> p) {
  for (int x = 80; x <= 240; ++x) {
    if (p[30 * kScreenWidth + x] != 4 || p[44 * kScreenWidth + x] != 4) return false;
  }
  return true;
}

class SoakThreadsTest : public ::testing::Test {
 protected:
  // Runs before the test body builds its SdlMachine, so the drivers are chosen before SDL starts.
  // The old audio setting is copied to a string first, since setenv may invalidate what getenv
  // returned.
  void SetUp() override {
    // Another test may have left a driver that does not exist: this one needs sound.
    if (const char* audio = std::getenv("SDL_AUDIODRIVER")) savedAudio_ = audio;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(GUBBOS_DATA_DIR);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    // The optional tells a variable that was unset from one set to an empty text, so each goes
    // back as it was.
    if (savedAudio_) {
      setenv("SDL_AUDIODRIVER", savedAudio_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::filesystem::path saved_;
  std::optional<std::string> savedAudio_;
};

TEST_F(SoakThreadsTest, ALevelWithItsSoundEffectsPlaysOnTheTickAndAudioThreads) {
  if (!std::filesystem::exists("gubbos.grf")) GTEST_SKIP() << "no forged data";
  SdlMachine sdl;
  shell::Program* program = nullptr;
  std::vector<std::pair<int, gameplay::PlayResult>> results;

  // The phases run strictly in this order, each left when the screen or the program's state shows
  // the next. The timeout message prints the number, so 3 means stuck in Play.
  enum class Phase { Title, Code, Intro, Play, Result, Quit };
  Phase phase = Phase::Title;
  // Both count retraces, not milliseconds.
  std::int64_t phaseSince = 0, lastStep = 0;
  std::int64_t blocksAtPlay = 0, blocksAfterPlay = 0;
  std::uint32_t pauseFrame = 0;
  bool soundOpen = false, pausedFrozen = false, inspectorSeen = false, windowSized = false,
       quitPushed = false;
  // Only a limit for a run that went wrong: the play is driven by the retraces that passed,
  // whatever the computer's speed.
  const auto deadline = Clock::now() + std::chrono::seconds(400);

  int pointerX = 0, pointerY = 0;  // window pixels
  // Takes a point on the 320 x 200 screen and aims at the middle of its pixel in the window. In a
  // view 640 wide starting at 0, x = 160 gives 321 * 640 / 640 = 321, inside the pixel's span of
  // 320 to 321. The position is kept for the button events that follow.
  auto moveTo = [&](int x, int y) {
    const ViewRect v = sdl.viewRect();
    pointerX = v.x + (2 * x + 1) * v.w / 640;
    pointerY = v.y + (2 * y + 1) * v.h / 400;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = pointerX;
    e.motion.y = pointerY;
    SDL_PushEvent(&e);
  };
  auto button = [&](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = pointerX;
    e.button.y = pointerY;
    SDL_PushEvent(&e);
  };

  auto step = [&] {
    if (!program) return;
    // Waits for the window to exist, then sizes it once.
    if (!windowSized && sdl.windowOpen()) {
      sdl.setWindowSize(640, 400);
      windowSized = true;
    }
    if (Clock::now() > deadline && !quitPushed) {
      quitPushed = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      return;
    }
    // The program does not call the machine at every retrace (a delay, a long frame), so a
    // step acts on everything that fell due since the last one.
    const std::int64_t now = sdl.retracesPassed();
    const std::int64_t t = now - phaseSince;
    // The step covers the retraces after before, up to and including t; the minimum keeps at least
    // one in it. With before = 18 and t = 22, at(20) and at(21) both fire, in the order they are
    // written, while at(23) waits.
    const std::int64_t before = std::min(lastStep - phaseSince, t - 1);
    lastStep = now;
    auto at = [&](std::int64_t n) { return before < n && n <= t; };
    // Fires on the first step to reach from, then whenever a multiple of period is crossed,
    // counted from the start of the phase. For every(70, 35, ...) that is 35, 70, 140. A jump over
    // several multiples fires once, and to itself is left out.
    auto every = [&](std::int64_t period, std::int64_t from, std::int64_t to) {
      return t >= from && t < to && (before < from || before / period != t / period);
    };
    auto enter = [&](Phase p) {
      phase = p;
      phaseSince = now;
    };
    const auto pixels = sdl.screen();
    auto& play = program->play;
    switch (phase) {
      case Phase::Title:
        // F1 is repeated until the code screen appears, so the run does not hang on a single key
        // press.
        if (program->menu.MusicPlaying && every(70, 35, INT64_MAX))
          TapKey(SDL_SCANCODE_F1, SDLK_F1);
        if (CodeScreenShown(pixels)) enter(Phase::Code);
        break;
      case Phase::Code:
        if (at(10)) {
          for (char c : std::string("revenge")) TapLetter(c);
          TapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
        }
        if (LevelIntroShown(pixels)) enter(Phase::Intro);
        break;
      case Phase::Intro:
        if (at(10)) {
          moveTo(160, 100);
          button(true);
        }
        if (at(14)) button(false);
        // The installed timer marks the start of play, and the block count taken here is the
        // baseline for the final check.
        if (program->timer.Installed) {
          enter(Phase::Play);
          blocksAtPlay = sdl.voiceStats().blocksStarted;
          soundOpen = sdl.voiceDeviceOpen();
        }
        break;
      case Phase::Play: {
        // Once play has ended, the script below stops. The block count is refreshed on each step
        // until the result screen shows, so the last value covers the whole attempt.
        if (play.Result != gameplay::PlayResult::Running || !program->timer.Installed) {
          blocksAfterPlay = sdl.voiceStats().blocksStarted;
          if (ResultShown(pixels)) enter(Phase::Result);
          break;
        }
        if (at(5)) moveTo(18, 167);  // the machine gun
        if (at(6)) button(true);
        if (at(9)) button(false);
        if (at(20)) moveTo(168, 167);  // pause
        if (at(21)) button(true);
        if (at(23)) {
          button(false);
          pauseFrame = play.FrameCount;
        }
        // The frame count must stand still for the 37 retraces since 23. The pointer has not moved
        // since 20, so the click at 65 lands on the same spot and ends the pause.
        if (at(60)) pausedFrozen = play.FrameCount == pauseFrame;
        if (at(65)) button(true);
        if (at(67)) button(false);
        // The three keys stay down together for four retraces, giving the program time to see them
        // all held at once.
        if (at(80)) {
          PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
          PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
          PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
        }
        if (at(84)) {
          PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
          PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
          PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
        }
        // One sighting is enough, and looking stops where Escape is pressed at 110.
        if (t > 84 && t < 110 && InspectorShown(pixels)) inspectorSeen = true;
        if (at(90)) {
          TapKey(SDL_SCANCODE_DOWN, SDLK_DOWN);
          TapLetter('s');
          TapKey(SDL_SCANCODE_1, SDLK_1);
          TapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
        }
        if (at(110)) TapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        if (at(120) || at(122)) TapKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
        if (every(2, 140, 900)) {
          // Hold the trigger on the first gubbo in view.
          std::optional<std::pair<int, int>> aim;
          // Records are numbered from 1. X is a place in the level, so the scroll is taken off: X
          // = 200 with ScrollX = 100 aims at 109. Keeping y below 150 stays clear of the controls
          // clicked at 167.
          for (int n = 1; n <= gameplay::kGubboCount && !aim; ++n) {
            const gameplay::Gubbo& g = play.gubbos.Record(n);
            const int x = g.X + 9 - play.ScrollX, y = g.Y + 9;
            if (g.InLevel() && g.Job != gameplay::Dying && x > 0 && x < 319 && y < 150)
              aim = std::make_pair(x, y);
          }
          if (aim) {
            moveTo(aim->first, aim->second);
            button(true);
          } else {
            button(false);
          }
        }
        // The aiming ends before 900 and may have left the button down, so it is released here.
        if (at(900)) button(false);
        // Escape goes out at 900, then at 910, 980 and so on, until the play is over.
        if (every(70, 900, INT64_MAX)) TapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        break;
      }
      case Phase::Result:
        if (at(20)) TapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        if (program->menu.MusicPlaying) enter(Phase::Quit);
        break;
      // Nothing leaves this phase; Escape repeats until RunProgram returns.
      case Phase::Quit:
        if (every(70, 20, INT64_MAX)) TapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        break;
    }
  };

  // The machine gets a copy of step, but its captures are references, so both work on the same
  // local state.
  PlayedMachine machine(sdl, step);
  shell::ProgramHooks hooks;
  // Until this hook runs, step has no program to look at and returns at once.
  hooks.onStart = [&](shell::Program& p) { program = &p; };
  hooks.onResult = [&](std::uint8_t level, gameplay::PlayResult result) {
    results.emplace_back(level, result);
  };
  // Stays -1 if a shutdown request cuts the run short, so the check for 0 fails then too.
  int code = -1;
  try {
    code = shell::RunProgram(machine, hooks);
  } catch (const ShutdownRequest&) {
  }
  // The run that handed out the pointer is over, and step does nothing without it.
  program = nullptr;

  EXPECT_FALSE(quitPushed) << "the play did not get through in time (phase "
                           << static_cast<int>(phase) << ")";
  EXPECT_EQ(code, 0);
  // Stops the test here if the count is wrong, because the next line reads the first entry.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].first, 2);  // "REVENGE"
  EXPECT_TRUE(pausedFrozen);
  EXPECT_TRUE(inspectorSeen);
  // The tick mixed and started effect blocks through the whole attempt (18.2 a second).
  EXPECT_TRUE(soundOpen);
  EXPECT_GT(blocksAfterPlay - blocksAtPlay, 40);
}

}  // namespace
}  // namespace gubbos::platform::sdl

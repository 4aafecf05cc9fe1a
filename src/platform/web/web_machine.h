// The machine of the browser build: the frame on a canvas, the pointer and the keys from the
// page's events, Web Audio for the voice device. The browser has one thread, so every wait of
// the game yields to it (Asyncify), and the timer tick runs from the machine calls themselves,
// at its own fixed schedule.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/common/dac_port.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/pc_clocks.h"
#include "platform/common/retrace_clock.h"
#include "platform/machine.h"
#include "platform/web/web_keys.h"

namespace gubbos::platform::web {

// The timer tick's clock on the browser's (the retraces keep the retrace clock): a fixed
// schedule of deadlines, so the rate does not drift with the time each step takes.
class Schedule {
 public:
  Schedule(double originUs, EventSchedule events) : origin_(originUs), events_(events) {}
  double next() const { return origin_ + static_cast<double>(events_.timeUs(count_)); }
  double last() const { return origin_ + static_cast<double>(events_.timeUs(count_ - 1)); }
  double period() const { return events_.periodUs(); }
  // Takes the next deadline as passed.
  void pass(double nowUs, double farBehindUs) {
    ++count_;
    if (nowUs - next() > farBehindUs) restart(nowUs);
  }
  // The first deadline after nowUs becomes the next one, the schedule kept.
  void skipTo(double nowUs) {
    while (next() <= nowUs) ++count_;
  }
  void restart(double nowUs) {
    origin_ = nowUs;
    count_ = 1;
  }

 private:
  double origin_;
  EventSchedule events_;
  std::int64_t count_ = 1;
};

class WebMachine : public Machine {
 public:
  // The data files lie in dataDir of the page's file system.
  explicit WebMachine(std::string dataDir);
  ~WebMachine() override;
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  // Shows the last state of the screen once the program has ended with this code.
  void finish(int exitCode);

  // ---- the page's events (called from the browser's event handlers)
  bool onKeyDown(const char* code, const char* key, bool shift, bool ctrl, bool alt, bool meta);
  void onKeyUp(const char* code);
  void onPointer(double clientX, double clientY, int buttonsHeld);
  bool onButtonDown(int button, double clientX, double clientY);
  void onButtonUp(int button);
  // A finger put down, moved or lifted (lifted also when the browser takes it away).
  enum class TouchPhase { Down, Move, Up };
  void onTouch(TouchPhase phase, long id, double clientX, double clientY);
  void onBlur();

  // ---- Machine
  std::span<std::uint8_t, kScreenBytes> screen() override { return screen_; }
  void setVideoMode(std::uint8_t mode) override;
  std::uint8_t videoMode() const override { return mode_; }
  DisplayCombination readDisplayCombination() override { return {0x1A, 0x08}; }
  void dacWriteIndex(std::uint8_t index) override;
  void dacWriteData(std::uint8_t value) override;
  void dacReadAll(std::span<std::uint8_t, kDacBytes> out) override;
  void waitRetrace() override;
  std::uint16_t mouseReset() override;
  void mouseShow() override;
  void mouseHide() override;
  MouseDriverState mouseState() override;
  void mouseSetPosition(std::uint16_t x, std::uint16_t y) override;
  void mouseSetRangeX(std::int16_t min, std::int16_t max) override;
  void mouseSetRangeY(std::int16_t min, std::int16_t max) override;
  void mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                              std::span<const std::uint16_t, 32> masks) override;
  void mouseSetTextCursor(std::uint16_t type, std::uint16_t screenMask,
                          std::uint16_t cursorMask) override;
  bool keyWaiting() override;
  std::uint16_t readKey() override;
  std::uint8_t shiftFlags() override;
  void flushKeys() override;
  void timerInstall(TickSink* sink) override;
  void timerRemove() override;
  void tickLock() override;
  void tickUnlock() override;
  bool voiceOpen() override;
  void voicePlay(std::span<const std::uint8_t> samples) override;
  void voiceStop() override;
  bool voiceBusy() override;
  void voiceClose() override;
  std::unique_ptr<File> openFile(std::string_view name) override;
  int openFileError() const override { return openError_; }
  TimeOfDay timeOfDay() override;
  void delayMs(std::uint32_t ms) override;
  void consoleWrite(std::string_view text) override;

 private:
  static double nowUs();
  // Runs the ticks that are due and shows the frame when a retrace deadline has passed;
  // gives the browser a turn when the game has kept it waiting too long.
  void pump();
  void runDueTicks(double now);
  // Ticks that are due, and the frame when a retrace deadline has passed.
  void serve(double now);
  // Lets the browser run until the time has come, serving retraces and ticks on the way.
  void yieldUntil(double untilUs);
  // A poll that found nothing new: a busy wait yields briefly, a frame loop is not slowed.
  void idlePoll();
  void present(bool force);
  // The ideal time of what the main flow or the tick is doing now, for the voice device.
  double stampUs(double now) const;

  std::string dataDir_;
  int openError_ = kErrorFileNotFound;
  std::array<std::uint8_t, kScreenBytes> screen_{};
  std::array<std::uint8_t, kDacBytes> dac_{};
  DacWritePort dacPort_;
  std::uint8_t mode_ = kModeText;

  // What was shown last, to skip frames that did not change.
  std::array<std::uint8_t, kScreenBytes> shown_{};
  std::array<std::uint8_t, kDacBytes> shownDac_{};
  bool shownValid_ = false;
  std::uint32_t shownCursorKey_ = 0;
  std::array<std::uint32_t, kScreenBytes> rgba_{};
  std::array<std::uint8_t, kScreenBytes> composed_{};  // the shown frame with the cursor

  RetraceClock retrace_;
  double lastYieldUs_ = 0;
  int emptyPolls_ = 0;

  // Mouse driver, in driver units.
  MouseDriver mouse_;
  std::uint16_t buttons_ = 0;
  std::uint16_t pressedSincePoll_ = 0;
  bool cursorChanged_ = false;
  MouseDriverState lastPoll_{};

  // Touch: the newest finger is the pointer. On the picture it holds the left button down;
  // beside it, it rests the pointer on the nearer edge column of the view, which scrolls.
  enum class TouchRole { None, Press, Scroll };
  TouchRole touchRole_ = TouchRole::None;
  long touchId_ = 0;
  void touchPointer(double clientX, double clientY);

  // Keyboard BIOS.
  TypeAheadQueue keys_;
  std::uint8_t heldBits_ = 0;
  std::uint8_t insertOn_ = 0;
  std::uint8_t lastShift_ = 0;

  // Timer tick.
  Schedule ticks_;
  TickSink* tickSink_ = nullptr;
  int tickLockDepth_ = 0;
  bool inTick_ = false;
  double tickStampUs_ = 0;

  // Voice device.
  bool voiceOpen_ = false;
  double busyUntilUs_ = 0;
};

}  // namespace gubbos::platform::web

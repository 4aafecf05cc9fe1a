// A machine without a window or a sound card: virtual time, scripted input, captured frames
// and sound. Runs are exactly repeatable.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/dac_port.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/type_ahead_queue.h"
#include "platform/machine.h"

namespace gubbos::platform {

// A poll (mouse, key waiting, shift byte, voice busy) lets this much virtual time pass, so the
// game's busy loops move on.
inline constexpr std::int64_t kPollQuantumUs = 50;
// A run that waits with nothing left that could ever wake it ends after this much virtual time
// past the last input (see HeadlessOptions::idleLimitUs).
inline constexpr std::int64_t kDefaultIdleLimitUs = 10LL * 60 * 1000000;

inline constexpr int kVoiceRateHz = 8000;
// The BIOS type-ahead buffer holds 16 entries, one of which always stays free.
inline constexpr std::size_t kKeyQueueUsable = TypeAheadQueue::kUsable;

// A file whose reads go wrong, to reach the run-time error path.
struct FileFault {
  enum class Kind {
    IoError,  // a read that reaches past `afterBytes` bytes returns -1
    Short,    // the file ends after `afterBytes` bytes, although size() says more
  };
  std::string name;  // matched ignoring case
  Kind kind = Kind::IoError;
  std::uint64_t afterBytes = 0;
};

struct HeadlessOptions {
  std::string dataDir = ".";          // the run's current directory
  bool mouse = true;                  // a mouse driver answers the reset
  bool vga = true;                    // the display test finds a VGA card
  bool sound = true;                  // a sound device opens
  std::optional<std::uint32_t> seed;  // time of day made to give this random seed
  // End the run (ShutdownRequest) when this retrace is reached.
  std::optional<std::int64_t> endAtRetrace;
  // When no script event is left, no onRetrace is set and no end is set, nothing can change
  // what the game waits for: the run ends with ShutdownRequest once virtual time passes the
  // last input by this much.
  std::int64_t idleLimitUs = kDefaultIdleLimitUs;
  std::vector<FileFault> fileFaults;
};

// One event of an input script, at a retrace.
struct InputEvent {
  enum class Kind { Mouse, Down, Up, Key, Hold, Release };
  std::int64_t retrace = 0;
  Kind kind = Kind::Mouse;
  int x = 0, y = 0;            // Mouse: screen pixel
  std::uint8_t scan = 0;       // Key
  std::uint8_t ascii = 0;      // Key
  std::uint8_t shiftBits = 0;  // Hold / Release: bits of the BIOS shift byte
};

// Parses the input-script format; throws std::runtime_error with the line number on a bad line.
//
// One event a line, `#` starts a comment, N is the retrace (1/70 s of virtual time) at which the
// event happens; several events may share a retrace and happen in file order:
//   N mouse X Y        pointer at screen pixel (X, Y), 0-319 and 0-199
//   N down | N up      left button pressed / released
//   N key NAME         a key pressed and released: esc enter backspace space f1 f2 left right
//                      up down, a letter a-z (upper case: with shift), a digit
//   N type TEXT        the characters of TEXT, one key per retrace from N on
//   N hold NAME...     hold lshift rshift ctrl alt; N release NAME... lets them go
// The events come back ordered by retrace, file order kept within a retrace.
std::vector<InputEvent> ParseInputScript(const std::string& text);

// The BIOS (scan code, character) of one character as typed on a PC keyboard, if it has one.
std::optional<std::pair<std::uint8_t, std::uint8_t>> KeyForChar(char c);

struct PlayedBlock {
  std::int64_t startUs = 0;                // virtual time the block started
  std::vector<std::uint8_t> samples;       // the block as handed to the device
  std::optional<std::size_t> cutAtSample;  // where it was stopped or replaced
};

class HeadlessMachine : public Machine {
 public:
  explicit HeadlessMachine(HeadlessOptions options = {});
  ~HeadlessMachine() override;

  const HeadlessOptions& options() const { return options_; }

  // ---- virtual time
  std::int64_t nowUs() const { return nowUs_; }
  // Number of retraces that have begun since the start (retrace n begins at n / 70 s).
  std::int64_t retraceCount() const;
  static std::int64_t retraceStartUs(std::int64_t retrace);
  static std::int64_t tickTimeUs(std::int64_t tick);
  // Lets virtual time pass as a machine call would: ticks, retraces and script events on the
  // way.
  void advanceTo(std::int64_t us);
  void advanceBy(std::int64_t us);

  // ---- input, effective at once
  void addEvents(const std::vector<InputEvent>& events);  // applied when their retrace comes
  void moveMouse(int screenX, int screenY);               // screen pixels, driver units 2x, y
  void setButtons(std::uint16_t buttons);
  void typeKey(std::uint8_t scan, std::uint8_t ascii);  // into the type-ahead queue
  void setShiftBits(std::uint8_t bits);
  // Called at the start of every retrace, after that retrace's script events.
  std::function<void(std::int64_t retrace)> onRetrace;
  // Called right after onRetrace; it only looks (screenshots), so unlike onRetrace it does not
  // keep a waiting run alive.
  std::function<void(std::int64_t retrace)> onCapture;

  // ---- what came out
  const std::string& console() const { return console_; }
  // How many times the program has waited for a retrace: a program that draws in step with
  // the display shows one new picture per wait, so this counts the frames a watcher sees.
  std::int64_t framesShown() const { return framesShown_; }
  // Where the pointer is, in screen pixels: what the hand on the mouse knows.
  int mouseScreenX() const { return mouse_.x() / 2; }
  int mouseScreenY() const { return mouse_.y(); }
  // The screen as shown: frame buffer with the mouse cursor combined in, and the DAC.
  std::array<std::uint8_t, kScreenBytes> presentedPixels() const;
  std::array<std::uint8_t, kDacBytes> dac() const { return dac_; }
  // 320 x 200 RGB24 of the presented screen.
  std::vector<std::uint8_t> presentedRgb() const;
  // The presented screen as a PNG, each pixel repeated to fill width x height.
  bool writePng(const std::string& path, int width = kScreenWidth,
                int height = kScreenHeight) const;
  // The frame buffer (64 000 bytes) then the DAC (768 bytes of 6-bit components).
  bool writeDump(const std::string& path) const;
  const std::vector<PlayedBlock>& playedBlocks() const { return blocks_; }
  // What a listener heard from the start to now, 8000 Hz unsigned 8-bit.
  std::vector<std::uint8_t> renderAudio() const;
  bool writeWav(const std::string& path) const;
  const std::vector<std::string>& openedFiles() const { return openedFiles_; }
  bool cursorVisible() const { return mouse_.visible(); }
  int timerInstalls() const { return timerInstalls_; }
  bool timerInstalled() const { return tickSink_ != nullptr; }
  std::int64_t ticksFired() const { return ticksFired_; }
  std::size_t keysQueued() const;
  std::uint16_t textCursorScreenMask() const { return textScreenMask_; }
  std::uint16_t textCursorCursorMask() const { return textCursorMask_; }
  std::int16_t cursorHotX() const { return static_cast<std::int16_t>(mouse_.hotX()); }
  std::int16_t cursorHotY() const { return static_cast<std::int16_t>(mouse_.hotY()); }
  const std::array<std::uint16_t, 32>& cursorMasks() const { return mouse_.masks(); }
  bool shutdownThrown() const { return shutdownThrown_; }
  bool voiceIsOpen() const { return soundOpen_; }

  // ---- Machine
  std::span<std::uint8_t, kScreenBytes> screen() override { return screen_; }
  void setVideoMode(std::uint8_t mode) override;
  std::uint8_t videoMode() const override { return mode_; }
  DisplayCombination readDisplayCombination() override;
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
  std::string fileFolder() const override;
  TimeOfDay timeOfDay() override;
  void delayMs(std::uint32_t ms) override;
  void consoleWrite(std::string_view text) override;

 private:
  void beginRetrace(std::int64_t retrace);
  void fireTick();
  void applyEvent(const InputEvent& event);
  bool idleGuardActive() const;
  [[noreturn]] void throwShutdown();
  std::int64_t sampleNow() const;
  std::size_t samplesPlayed(const PlayedBlock& block) const;
  void cutCurrentBlock();

  HeadlessOptions options_;
  std::int64_t nowUs_ = 0;
  std::array<std::uint8_t, kScreenBytes> screen_{};
  std::array<std::uint8_t, kDacBytes> dac_{};
  DacWritePort dacPort_;
  std::uint8_t mode_ = kModeText;
  std::string console_;
  MouseDriver mouse_;
  std::uint16_t buttons_ = 0;
  std::uint16_t textScreenMask_ = 0xFFFF, textCursorMask_ = 0x7700;
  // Ring buffer as the BIOS keeps it: empty when head == tail, full one entry earlier.
  TypeAheadQueue keys_;
  std::uint8_t shiftBits_ = 0;
  TickSink* tickSink_ = nullptr;
  std::int64_t nextTick_ = 1;
  std::int64_t ticksFired_ = 0;
  int tickLockDepth_ = 0;
  int timerInstalls_ = 0;
  bool soundOpen_ = false;
  std::vector<PlayedBlock> blocks_;
  std::vector<InputEvent> events_;
  std::size_t nextEvent_ = 0;
  std::int64_t nextRetrace_ = 0;  // the first retrace whose start has not been handled
  std::int64_t framesShown_ = 0;
  std::int64_t lastInputUs_ = 0;
  bool dispatching_ = false;  // inside a tick or a retrace callback
  std::vector<std::string> openedFiles_;
  int openError_ = kErrorFileNotFound;
  bool shutdownThrown_ = false;
};

}  // namespace gubbos::platform

// The one boundary between the game and the world it runs on. Everything the DOS program got
// from the VGA card, the BIOS, DOS, the mouse driver, the timer interrupt and the sound card
// comes through here. The game never includes a platform header other than this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace gubbos::platform {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenBytes = 64000;
inline constexpr std::size_t kDacBytes = 768;

inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kModeGraphics = 0x13;

// PC timer: 1 193 182 / 65 536 ticks per second.
inline constexpr double kTickRateHz = 1193182.0 / 65536.0;
inline constexpr double kRetraceRateHz = 70.0;

// Thrown out of whatever machine call is running when the player closes the window, presses
// Ctrl+C, or a headless run reaches its last frame. The entry point catches it and runs the
// normal shutdown; after it has been thrown once, machine calls no longer throw it.
struct ShutdownRequest {};

// Ends the program with an exit code; thrown by game code, caught by the entry point.
struct ProgramExit {
  int code;
};

// Answer of the video BIOS "read display combination" service: AL = 1Ah when the service
// exists, BL = the active display code.
struct DisplayCombination {
  std::uint8_t al;
  std::uint8_t activeCode;
};

// Mouse driver function 3: buttons (bit 0 left), position in driver units (640 x 200).
struct MouseDriverState {
  std::uint16_t buttons;
  std::uint16_t x;
  std::uint16_t y;
};

struct TimeOfDay {
  std::uint8_t hours;
  std::uint8_t minutes;
  std::uint8_t seconds;
  std::uint8_t hundredths;
};

// Why a file could not be opened, as DOS numbers it.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorFileAccessDenied = 5;
inline constexpr int kErrorDriveNotReady = 152;

// A file opened for reading in the data folder.
class File {
 public:
  virtual ~File() = default;
  virtual std::uint64_t size() const = 0;
  // Reads up to out.size() bytes at the current position. Returns the number of bytes read,
  // which is less than asked only at the end of the file, or -1 when the system reports an
  // I/O error.
  virtual std::int64_t read(std::span<std::uint8_t> out) = 0;
};

// What the timer calls at the PC's tick rate. Calls never overlap, and never run while the
// main flow holds the tick lock.
class TickSink {
 public:
  virtual ~TickSink() = default;
  virtual void onTimerTick() = 0;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // ---- video (VGA and video BIOS)
  // The 320 x 200 frame buffer, one colour index per pixel, row-major.
  virtual std::span<std::uint8_t, kScreenBytes> screen() = 0;
  // 0x13 switches to 320 x 200 x 256 (screen cleared to 0); 0x03 to 80 x 25 text (console
  // cleared).
  virtual void setVideoMode(std::uint8_t mode) = 0;
  virtual std::uint8_t videoMode() const = 0;
  virtual DisplayCombination readDisplayCombination() = 0;
  // DAC ports: write index (3C8h), then data (3C9h) red, green, blue, the index advancing
  // after each blue. Only the low six bits of a component are kept.
  virtual void dacWriteIndex(std::uint8_t index) = 0;
  virtual void dacWriteData(std::uint8_t value) = 0;
  // Video BIOS 1017h: all 256 entries, red, green, blue, 6-bit components.
  virtual void dacReadAll(std::span<std::uint8_t, kDacBytes> out) = 0;
  // Returns at the start of the next vertical retrace (70 Hz).
  virtual void waitRetrace() = 0;

  // ---- mouse driver (INT 33h); positions in driver units, 640 x 200 in mode 13h
  virtual std::uint16_t mouseReset() = 0;  // FFFFh when a driver is present
  virtual void mouseShow() = 0;
  virtual void mouseHide() = 0;
  virtual MouseDriverState mouseState() = 0;
  virtual void mouseSetPosition(std::uint16_t x, std::uint16_t y) = 0;
  virtual void mouseSetRangeX(std::int16_t min, std::int16_t max) = 0;
  virtual void mouseSetRangeY(std::int16_t min, std::int16_t max) = 0;
  // Words 0-15 screen mask, 16-31 cursor mask; bit 15 is the leftmost pixel of a row.
  // Drawn over the frame at presentation: new := (old AND screen) XOR cursor.
  virtual void mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                                      std::span<const std::uint16_t, 32> masks) = 0;
  virtual void mouseSetTextCursor(std::uint16_t type, std::uint16_t screenMask,
                                  std::uint16_t cursorMask) = 0;

  // ---- keyboard BIOS (INT 16h) and the DOS flush
  virtual bool keyWaiting() = 0;
  // Blocks until a key is in the type-ahead queue and removes it: high byte scan code, low
  // byte character code.
  virtual std::uint16_t readKey() = 0;
  // Bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock,
  // 7 Insert.
  virtual std::uint8_t shiftFlags() = 0;
  // Empties the type-ahead queue; never waits.
  virtual void flushKeys() = 0;

  // ---- timer tick (INT 1Ch)
  // Starts calling sink at the tick rate. Installing again replaces the sink.
  virtual void timerInstall(TickSink* sink) = 0;
  // Stops the calls; when it returns, no call is running and none will follow.
  virtual void timerRemove() = 0;
  // Keeps the tick out while the main flow touches data it shares with the tick.
  virtual void tickLock() = 0;
  virtual void tickUnlock() = 0;

  // ---- voice device (8000 Hz, mono, unsigned 8-bit, 128 = silence)
  // Opens the output; false when there is no sound device.
  virtual bool voiceOpen() = 0;
  // Starts the samples at once, replacing whatever plays; after the last sample, silence.
  virtual void voicePlay(std::span<const std::uint8_t> samples) = 0;
  // Stops at the current sample; harmless when nothing plays.
  virtual void voiceStop() = 0;
  // True while samples of the last block are still being played.
  virtual bool voiceBusy() = 0;
  virtual void voiceClose() = 0;

  // ---- DOS
  // Opens a file of the data folder by its DOS name, whatever the case of the name on disk;
  // never a path. Null when it cannot be opened; openFileError then says why.
  virtual std::unique_ptr<File> openFile(std::string_view name) = 0;
  // The DOS error number of the last openFile that gave null (kErrorFileNotFound, ...).
  virtual int openFileError() const { return kErrorFileNotFound; }
  // The folder openFile looks in, as a player would find it; empty when it has no name.
  virtual std::string fileFolder() const { return {}; }
  virtual TimeOfDay timeOfDay() = 0;
  virtual void delayMs(std::uint32_t ms) = 0;
  // Text console output (standard output); "\n" ends a line.
  virtual void consoleWrite(std::string_view text) = 0;
};

// Holds the tick lock for a scope.
class TickLockGuard {
 public:
  explicit TickLockGuard(Machine& machine) : machine_(machine) { machine_.tickLock(); }
  ~TickLockGuard() { machine_.tickUnlock(); }
  TickLockGuard(const TickLockGuard&) = delete;
  TickLockGuard& operator=(const TickLockGuard&) = delete;

 private:
  Machine& machine_;
};

}  // namespace gubbos::platform

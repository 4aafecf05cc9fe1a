// The machine a player runs: an SDL window, the pointer, the keys, an audio device and a
// timer thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/dac_port.h"
#include "platform/common/mouse_driver.h"
#include "platform/common/retrace_clock.h"
#include "platform/machine.h"
#include "platform/sdl/gl_probe.h"
#include "platform/sdl/host_system.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/sharp_scale.h"
#include "platform/sdl/tick_timer.h"
#include "platform/sdl/voice_scheduler.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;
union SDL_Event;

namespace gubbos::platform {

std::unique_ptr<Machine> MakeSdlMachine();

// After the program has ended: when it ended with an error message after the window was
// open, shows the same lines in a message box, for a player who has no terminal.
void ReportSdlExit(Machine& machine, int exitCode);

namespace sdl {

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// Where the 320 x 200 picture goes in a w x h output: shown as 4:3, like a CRT, as large as
// fits, centred, the rest black.
ViewRect FitAspectView(int width, int height);

// The time of the main flow, in microseconds from the machine's start, and its waits. The
// game runs on the steady clock; tests put in a virtual one, so that what they check of a
// schedule is exact however busy the computer is. The audio callback reads it too.
class MachineClock {
 public:
  virtual ~MachineClock() = default;
  virtual std::int64_t nowUs() const = 0;
  virtual void sleepUs(std::int64_t us) = 0;
};

class SdlMachine final : public Machine {
 public:
  explicit SdlMachine(std::unique_ptr<MachineClock> clock = nullptr);
  ~SdlMachine() override;
  SdlMachine(const SdlMachine&) = delete;
  SdlMachine& operator=(const SdlMachine&) = delete;

  // ---- video
  std::span<std::uint8_t, kScreenBytes> screen() override { return screen_; }
  void setVideoMode(std::uint8_t mode) override;
  std::uint8_t videoMode() const override { return mode_; }
  DisplayCombination readDisplayCombination() override;
  void dacWriteIndex(std::uint8_t index) override;
  void dacWriteData(std::uint8_t value) override;
  void dacReadAll(std::span<std::uint8_t, kDacBytes> out) override;
  void waitRetrace() override;

  // ---- mouse driver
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

  // ---- keyboard BIOS
  bool keyWaiting() override;
  std::uint16_t readKey() override;
  std::uint8_t shiftFlags() override;
  void flushKeys() override;

  // ---- timer
  void timerInstall(TickSink* sink) override;
  void timerRemove() override;
  void tickLock() override;
  void tickUnlock() override;

  // ---- voice device
  bool voiceOpen() override;
  void voicePlay(std::span<const std::uint8_t> samples) override;
  void voiceStop() override;
  bool voiceBusy() override;
  void voiceClose() override;

  // ---- DOS
  std::unique_ptr<File> openFile(std::string_view name) override;
  int openFileError() const override { return openError_; }
  std::string fileFolder() const override;
  TimeOfDay timeOfDay() override;
  void delayMs(std::uint32_t ms) override;
  void consoleWrite(std::string_view text) override;

  // ---- what the entry point and the tests see of it
  // Opens the display now, as the display test does; false when no video works.
  bool openDisplay();
  bool windowOpen() const { return window_ != nullptr; }
  // A display a player can see (not the offscreen or dummy driver).
  bool realDisplay() const { return videoReal_; }
  std::string videoDriver() const;
  std::string rendererName() const;
  // The part of the window's output that shows the picture, in output pixels.
  ViewRect viewRect() const;
  void setWindowSize(int width, int height);
  void toggleFullscreen();
  bool fullscreen() const;

  // Draws what the screen shows now and reads it back from the renderer.
  struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
    std::array<std::uint8_t, 3> at(int x, int y) const;
  };
  Picture capture();

  std::int64_t retracesPassed() const { return retracesPassed_; }
  std::int64_t framesDrawn() const { return framesDrawn_; }
  // Ideal time of the retrace the last waitRetrace returned at, on the machine clock
  // (microseconds).
  std::int64_t lastRetraceUs() const { return retraceStampUs_.load(); }
  // Ideal time of the next retrace deadline.
  std::int64_t nextRetraceUs() const { return clock_.next(); }
  std::int64_t nowUs() const;
  bool voiceDeviceOpen() const { return audioDevice_.load() != 0; }
  VoiceScheduler::Stats voiceStats() const { return voice_.stats(); }
  std::int64_t voiceLatencySamples() const { return voice_.latencySamples(); }
  bool shutdownRequested() const { return shutdownPending_; }
  // Times the game's time was held because its window was away, and whether the pointer is
  // confined to the picture now.
  int holds() const { return holds_; }
  bool pointerConfined() const { return confined_; }
  // The lines a message box shows at the end, or nothing when the end was a normal one.
  std::string exitMessage(int exitCode) const;
  void reportExit(int exitCode);

 private:
  // How long a poll that finds nothing new sleeps once it has done so for a while.
  static constexpr std::int64_t kIdleSleepUs = 1000;

  bool openVideo(bool offscreen);
  void closeVideo();
  bool createRenderer();
  bool videoReady() const { return renderer_ != nullptr || surfacePath_; }
  // The window's size in output pixels.
  bool outputSize(int& width, int& height) const;
  void makeColours(const SDL_PixelFormat* format);
  void presentToSurface(bool full, Picture* picture);
  void presentWithRenderer(Picture* picture);
  void service();
  void pumpEvents();
  void handleEvent(const SDL_Event& event);
  void handleKey(const SDL_Event& event, bool down);
  void handleText(const SDL_Event& event);
  void requestShutdown();
  void passRetrace(std::int64_t nowUs);
  void present(bool capture, Picture* picture);
  void idlePoll();
  void updatePointerConfinement();
  // In play: the tick running and frames drawn (not a pause, which only polls the mouse).
  bool inPlay() const;
  // The pointer onto the game's mouse position, confined or not.
  void warpPointer();
  bool away() const;
  void holdWhileAway();
  void pointerToUnits(int windowX, int windowY);
  bool viewInWindow(float& x, float& y, float& w, float& h) const;
  bool readStdinKey();
  void sleepUs(std::int64_t us);
  std::int64_t voiceStampUs();
  static void AudioCallback(void* self, std::uint8_t* stream, int length);

  const std::thread::id mainThread_;
  const std::chrono::steady_clock::time_point epoch_;
  const host::FineTimers fineTimers_;
  const std::unique_ptr<MachineClock> time_;

  // video
  std::array<std::uint8_t, kScreenBytes> screen_{};
  std::array<std::uint8_t, kDacBytes> dac_{};
  DacWritePort dacPort_;
  std::uint8_t mode_ = kModeText;
  bool videoTried_ = false;
  bool videoReal_ = false;
  bool windowEverOpened_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The picture repeated a whole number of times, for the linear step to the view's size.
  SDL_Texture* prescaled_ = nullptr;
  int prescaleX_ = 0, prescaleY_ = 0;
  // Without a graphics card: our own scaling straight into the window's surface, and only
  // the rows that changed sent to the display.
  bool surfacePath_ = false;
  SharpScaler scaler_;
  std::uint32_t colourFormat_ = 0;
  const void* shownSurface_ = nullptr;
  int shownSurfaceW_ = 0, shownSurfaceH_ = 0;
  GlProbe glProbe_;
  bool hasFocus_ = false;
  bool focusAway_ = false;  // the window had the focus and lost it
  bool minimised_ = false;
  bool confined_ = false;
  std::int64_t lastFrameUs_ = INT64_MIN;
  bool redraw_ = true;
  std::array<std::uint8_t, kScreenBytes> composed_{};
  std::array<std::uint8_t, kScreenBytes> shownFrame_{};
  std::array<std::uint8_t, kDacBytes> shownDac_{};
  std::uint8_t shownMode_ = 0xFF;
  std::array<std::uint32_t, 256> colours_{};
  RetraceClock clock_;
  std::int64_t waited_ = 0;  // the retrace the last waitRetrace returned at
  std::int64_t retracesPassed_ = 0;
  std::int64_t framesDrawn_ = 0;
  int emptyPolls_ = 0;

  // mouse
  MouseDriver mouse_;
  std::uint16_t buttonsHeld_ = 0;
  std::uint16_t buttonsPressed_ = 0;  // pressed since the last poll, shown once even if let go
  MouseDriverState lastMouse_{};
  bool warpPending_ = false;
  int warpX_ = 0, warpY_ = 0;

  // keyboard
  TypeAheadQueue keys_;
  bool textForLastKey_ = false;  // the key pushed last waits for the text it types
  std::uint8_t textScan_ = 0;    // and this is its position
  bool leftShift_ = false, rightShift_ = false;
  bool leftCtrl_ = false, rightCtrl_ = false;
  bool leftAlt_ = false, rightAlt_ = false;
  bool capsLock_ = false, numLock_ = false, scrollLock_ = false, insert_ = false;
  std::uint8_t lastShift_ = 0;
  bool keysFromStdin_ = false;
  bool stdinEnded_ = false;

  // shutdown
  bool shutdownPending_ = false;
  bool shutdownThrown_ = false;

  // timer and sound
  TickTimer timer_;
  std::atomic<std::int64_t> retraceStampUs_{INT64_MIN};
  // The game's time leaves out the time it was held.
  static constexpr std::int64_t kNotHeld = INT64_MIN;
  std::atomic<std::int64_t> heldUs_{0};
  std::atomic<std::int64_t> holdSinceUs_{kNotHeld};
  int holds_ = 0;
  bool audioInit_ = false;
  std::atomic<std::uint32_t> audioDevice_{0};
  VoiceScheduler voice_;

  // DOS
  int openError_ = kErrorFileNotFound;

  // console
  std::string exitText_;
};

}  // namespace sdl
}  // namespace gubbos::platform

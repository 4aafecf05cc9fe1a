#include "platform/web/web_machine.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/common/dos_files.h"

// Our own JavaScript (web_machine.js): canvas, Web Audio, the page's text screen and clock.
extern "C" {
void gubbos_web_init();
void gubbos_present(const std::uint32_t* rgba, int textMode);
int gubbos_pointer(double clientX, double clientY);
int gubbos_beside_picture(double clientX);
int gubbos_lock_bits();
int gubbos_audio_available();
void gubbos_audio_play(const std::uint8_t* samples, int count, double startMs);
void gubbos_audio_stop(double atMs);
void gubbos_console(const char* text, int length);
void gubbos_text_mode(int on);
double gubbos_time_of_day();
void gubbos_ended(int exitCode);
}

namespace gubbos::platform::web {
namespace {

constexpr double kTickPeriodUs = kTickSchedule.periodUs();
// A deadline this close counts as reached: the browser's timers wake a little late, never
// to the microsecond.
constexpr double kEarlyUs = 300;
constexpr double kTicksFarBehindUs = 250'000;
// Work that keeps the browser waiting longer than this gets a turn in between.
constexpr double kMaxBusyUs = 50'000;
// Polls that find nothing new before each further one yields: a frame loop polls a few times
// per frame and must not be slowed, a busy wait polls on and on.
constexpr int kPollsBeforeYield = 4;
constexpr double kIdleYieldUs = 1000;
constexpr int kVoiceRateHz = 8000;
// The game scrolls at the edge columns of its view, the rows above its panel.
constexpr int kScrollingRows = 150;

// Keeps `flag` set for a scope, also when a callback throws.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Retrace deadlines passed since the start, for the page to measure the pace by.
double RetracesPassed = 0;

WebMachine* Of(void* userData) { return static_cast<WebMachine*>(userData); }

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
  return Of(user)->onKeyDown(e->code, e->key, e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
}

EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* user) {
  Of(user)->onKeyUp(e->code);
  return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
  Of(user)->onPointer(e->clientX, e->clientY, e->buttons);
  return EM_FALSE;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* user) {
  return Of(user)->onButtonDown(e->button, e->clientX, e->clientY);
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* user) {
  Of(user)->onButtonUp(e->button);
  return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  using Phase = WebMachine::TouchPhase;
  const Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Phase::Down
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Phase::Move
                                                           : Phase::Up;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) Of(user)->onTouch(phase, t.identifier, t.clientX, t.clientY);
  }
  // No mouse events made up from the touch, no scrolling or zooming of the page.
  return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  Of(user)->onBlur();
  return EM_FALSE;
}

// Browser buttons 0 left, 1 middle, 2 right; driver bits 0 left, 1 right, 2 middle.
std::uint16_t DriverBit(int button) {
  switch (button) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 0;
  }
}

constexpr const char* kStage = "#stage";
// The picture and the room beside it; the page's buttons there keep their touches.
constexpr const char* kPlayArea = "#play";

void SetCallbacks(void* user, bool on) {
  auto* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  auto* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(window, user, EM_TRUE, on ? OnKeyDown : nullptr);
  emscripten_set_keyup_callback(window, user, EM_TRUE, on ? OnKeyUp : nullptr);
  emscripten_set_mousemove_callback(document, user, EM_TRUE, on ? OnMouseMove : nullptr);
  // Leaving the page in a fast move: the way out tells which edge the pointer is beyond.
  emscripten_set_mouseout_callback(document, user, EM_TRUE, on ? OnMouseMove : nullptr);
  emscripten_set_mousedown_callback(kStage, user, EM_TRUE, on ? OnMouseDown : nullptr);
  emscripten_set_mouseup_callback(document, user, EM_TRUE, on ? OnMouseUp : nullptr);
  emscripten_set_blur_callback(window, user, EM_TRUE, on ? OnBlur : nullptr);
  // Bubbling, so that a button on the way can take its touch for itself.
  emscripten_set_touchstart_callback(kPlayArea, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(kPlayArea, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(kPlayArea, user, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(kPlayArea, user, EM_FALSE, on ? OnTouch : nullptr);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double gubbos_retraces() { return RetracesPassed; }

WebMachine::WebMachine(std::string dataDir)
    : dataDir_(std::move(dataDir)),
      retrace_(std::llround(nowUs())),
      ticks_(nowUs(), kTickSchedule) {
  gubbos_web_init();
  SetCallbacks(this, true);
  lastYieldUs_ = nowUs();
}

WebMachine::~WebMachine() { SetCallbacks(this, false); }

void WebMachine::finish(int exitCode) {
  SetCallbacks(this, false);
  present(true);
  gubbos_ended(exitCode);
}

double WebMachine::nowUs() { return emscripten_get_now() * 1000.0; }

// ---------------------------------------------------------------- time

void WebMachine::runDueTicks(double now) {
  while (tickSink_ && tickLockDepth_ == 0 && !inTick_ && ticks_.next() <= now) {
    // Ticks missed in a long stall are dropped rather than fired in a burst.
    if (now - ticks_.next() > kTicksFarBehindUs) ticks_.skipTo(now - kTickPeriodUs);
    tickStampUs_ = ticks_.next();
    ticks_.pass(now, std::numeric_limits<double>::infinity());
    FlagScope scope(inTick_);
    tickSink_->onTimerTick();
  }
}

void WebMachine::serve(double now) {
  runDueTicks(now);
  if (now >= static_cast<double>(retrace_.next()) - kEarlyUs) {
    present(false);
    // Every deadline gone by is passed (a deadline a little ahead counts as reached), so the
    // schedule holds through a hidden tab or a long stall.
    RetracesPassed += static_cast<double>(
        retrace_.pass(std::max<std::int64_t>(std::llround(now), retrace_.next())));
  }
}

void WebMachine::pump() {
  if (inTick_) return;
  const double now = nowUs();
  serve(now);
  if (now - lastYieldUs_ > kMaxBusyUs) yieldUntil(now);
}

void WebMachine::yieldUntil(double untilUs) {
  if (inTick_) return;
  emptyPolls_ = 0;
  for (bool slept = false;;) {
    const double now = nowUs();
    serve(now);
    if (slept && now >= untilUs - kEarlyUs) return;
    double wake = std::min(untilUs, static_cast<double>(retrace_.next()));
    if (tickSink_ && tickLockDepth_ == 0) wake = std::min(wake, ticks_.next());
    // Even a wait that is already over hands the browser one turn.
    const double ms = std::max(0.0, std::ceil((wake - now) / 1000.0));
    emscripten_sleep(static_cast<unsigned>(ms));
    lastYieldUs_ = nowUs();
    slept = true;
  }
}

void WebMachine::idlePoll() {
  if (++emptyPolls_ > kPollsBeforeYield) yieldUntil(nowUs() + kIdleYieldUs);
}

double WebMachine::stampUs(double now) const {
  if (inTick_) return tickStampUs_;
  // A block started by a frame on time carries its retrace's ideal time, as on the desktop.
  const std::int64_t last = retrace_.last();
  return RetraceClock::StillOnTime(last, std::llround(now)) ? static_cast<double>(last) : now;
}

void WebMachine::waitRetrace() {
  if (inTick_) return;
  pump();
  yieldUntil(static_cast<double>(retrace_.next()));
}

void WebMachine::delayMs(std::uint32_t ms) {
  if (inTick_) return;
  yieldUntil(nowUs() + ms * 1000.0);
}

TimeOfDay WebMachine::timeOfDay() {
  const auto packed = static_cast<std::uint32_t>(gubbos_time_of_day());
  return {static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
          static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)};
}

// ---------------------------------------------------------------- video

void WebMachine::setVideoMode(std::uint8_t mode) {
  mode_ = mode;
  screen_.fill(0);
  gubbos_text_mode(mode == kModeText ? 1 : 0);
  shownValid_ = false;
}

void WebMachine::dacWriteIndex(std::uint8_t index) { dacPort_.setIndex(index); }

void WebMachine::dacWriteData(std::uint8_t value) { dacPort_.write(dac_, value); }

void WebMachine::dacReadAll(std::span<std::uint8_t, kDacBytes> out) {
  std::copy(dac_.begin(), dac_.end(), out.begin());
}

void WebMachine::present(bool force) {
  if (mode_ != kModeGraphics) {
    if (force || shownValid_) gubbos_present(nullptr, 1);
    shownValid_ = false;
    return;
  }
  const std::uint32_t cursorKey =
      mouse_.visible() ? (0x80000000u | std::uint32_t{mouse_.x()} << 12 | mouse_.y()) : 0;
  if (!force && shownValid_ && cursorKey == shownCursorKey_ && !cursorChanged_ &&
      std::memcmp(screen_.data(), shown_.data(), kScreenBytes) == 0 &&
      std::memcmp(dac_.data(), shownDac_.data(), kDacBytes) == 0) {
    return;
  }
  shown_ = screen_;
  shownDac_ = dac_;
  shownCursorKey_ = cursorKey;
  shownValid_ = true;
  cursorChanged_ = false;

  // The cursor goes over the frame as the driver drew it, never into the frame buffer.
  composed_ = shown_;
  if (mouse_.visible()) mouse_.drawCursor(composed_);
  std::array<std::uint32_t, 256> colour{};
  for (std::size_t i = 0; i < 256; ++i) {
    auto eight = [&](std::size_t c) { return std::uint32_t{WidenDac(dac_[i * 3 + c])}; };
    colour[i] = 0xFF000000u | eight(2) << 16 | eight(1) << 8 | eight(0);
  }
  for (std::size_t i = 0; i < kScreenBytes; ++i) rgba_[i] = colour[composed_[i]];
  gubbos_present(rgba_.data(), 0);
}

// ---------------------------------------------------------------- mouse driver

std::uint16_t WebMachine::mouseReset() {
  mouse_.reset();
  return 0xFFFF;
}

void WebMachine::mouseShow() { mouse_.show(); }
void WebMachine::mouseHide() { mouse_.hide(); }

MouseDriverState WebMachine::mouseState() {
  pump();
  // A press shorter than the time between two polls (a touchpad tap) still counts once.
  const auto buttons = static_cast<std::uint16_t>(buttons_ | pressedSincePoll_);
  pressedSincePoll_ = 0;
  const MouseDriverState state{buttons, mouse_.x(), mouse_.y()};
  const bool same =
      state.buttons == lastPoll_.buttons && state.x == lastPoll_.x && state.y == lastPoll_.y;
  lastPoll_ = state;
  if (same) {
    idlePoll();
  } else {
    emptyPolls_ = 0;
  }
  return state;
}

void WebMachine::mouseSetPosition(std::uint16_t x, std::uint16_t y) { mouse_.moveTo(x, y); }

void WebMachine::mouseSetRangeX(std::int16_t min, std::int16_t max) { mouse_.setRangeX(min, max); }

void WebMachine::mouseSetRangeY(std::int16_t min, std::int16_t max) { mouse_.setRangeY(min, max); }

void WebMachine::mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                                        std::span<const std::uint16_t, 32> masks) {
  mouse_.setGraphicsCursor(hotX, hotY, masks);
  cursorChanged_ = true;
}

// Text mode has no pointer on the page: the text screen is only there for the closing lines.
void WebMachine::mouseSetTextCursor(std::uint16_t, std::uint16_t, std::uint16_t) {}

void WebMachine::onPointer(double clientX, double clientY, int buttonsHeld) {
  const int packed = gubbos_pointer(clientX, clientY);
  mouse_.moveTo(packed >> 16, packed & 0xFFFF);
  // A button let go outside the page sends no release; the next move tells.
  std::uint16_t held = 0;
  if (buttonsHeld & 1) held |= 1;
  if (buttonsHeld & 2) held |= 2;
  if (buttonsHeld & 4) held |= 4;
  buttons_ &= held;
}

bool WebMachine::onButtonDown(int button, double clientX, double clientY) {
  onPointer(clientX, clientY, 7);
  buttons_ |= DriverBit(button);
  pressedSincePoll_ |= DriverBit(button);
  return EM_TRUE;
}

void WebMachine::onButtonUp(int button) {
  buttons_ &= static_cast<std::uint16_t>(~DriverBit(button));
}

// ---------------------------------------------------------------- keyboard BIOS

bool WebMachine::onKeyDown(const char* code, const char* key, bool shift, bool ctrl, bool alt,
                           bool meta) {
  const std::string_view codeView(code);
  heldBits_ |= HeldShiftBit(codeView);
  if (codeView == "Insert") insertOn_ ^= 0x80;
  const std::uint16_t bios = BiosKey(codeView, key, {shift, ctrl, alt});
  if (bios != 0) keys_.push(bios);
  // The browser keeps its own shortcuts (reload, fullscreen, developer tools, Ctrl or Cmd
  // with a key); every other key the game knows is the game's.
  if (meta || (ctrl && !IsShiftKey(codeView))) return EM_FALSE;
  if (codeView == "F5" || codeView == "F11" || codeView == "F12") return EM_FALSE;
  return IsPcKey(codeView) ? EM_TRUE : EM_FALSE;
}

void WebMachine::onKeyUp(const char* code) {
  heldBits_ &= static_cast<std::uint8_t>(~HeldShiftBit(code));
}

void WebMachine::touchPointer(double clientX, double clientY) {
  const int packed = gubbos_pointer(clientX, clientY);
  int x = packed >> 16;
  int y = packed & 0xFFFF;
  // Beside the picture a resting finger scrolls the view, whatever its height.
  if (touchRole_ == TouchRole::Scroll && gubbos_beside_picture(clientX) != 0) {
    y = std::min(y, kScrollingRows - 1);
  }
  mouse_.moveTo(x, y);
}

void WebMachine::onTouch(TouchPhase phase, long id, double clientX, double clientY) {
  if (phase == TouchPhase::Down) {
    if (touchRole_ == TouchRole::Press) buttons_ &= static_cast<std::uint16_t>(~1u);
    touchId_ = id;
    touchRole_ = gubbos_beside_picture(clientX) != 0 ? TouchRole::Scroll : TouchRole::Press;
    touchPointer(clientX, clientY);
    if (touchRole_ == TouchRole::Press) {
      buttons_ |= 1;
      // Seen by the next poll however short the tap.
      pressedSincePoll_ |= 1;
    }
    return;
  }
  if (touchRole_ == TouchRole::None || id != touchId_) return;
  touchPointer(clientX, clientY);
  if (phase != TouchPhase::Up) return;
  if (touchRole_ == TouchRole::Press) buttons_ &= static_cast<std::uint16_t>(~1u);
  touchRole_ = TouchRole::None;
  // A lifted finger rests nowhere: off the edge column, so the view stops scrolling.
  const int column = mouse_.x() / 2;
  if (column == 0) mouse_.moveTo(2, mouse_.y());
  if (column == kScreenWidth - 1) mouse_.moveTo(2 * (kScreenWidth - 2), mouse_.y());
}

void WebMachine::onBlur() {
  // Keys and buttons held while the page loses the focus are never seen going up.
  heldBits_ = 0;
  buttons_ = 0;
  touchRole_ = TouchRole::None;
}

bool WebMachine::keyWaiting() {
  pump();
  if (!keys_.empty()) {
    emptyPolls_ = 0;
    return true;
  }
  idlePoll();
  return !keys_.empty();
}

std::uint16_t WebMachine::readKey() {
  while (keys_.empty()) {
    if (inTick_) return 0;
    yieldUntil(static_cast<double>(retrace_.next()));
  }
  return keys_.pop();
}

std::uint8_t WebMachine::shiftFlags() {
  pump();
  const auto bits = static_cast<std::uint8_t>(heldBits_ | gubbos_lock_bits() | insertOn_);
  if (bits == lastShift_) {
    idlePoll();
  } else {
    emptyPolls_ = 0;
  }
  lastShift_ = bits;
  return bits;
}

void WebMachine::flushKeys() { keys_.clear(); }

// ---------------------------------------------------------------- timer

void WebMachine::timerInstall(TickSink* sink) {
  // Ticks keep the PC's own clock; the first one after now is the first call.
  if (!tickSink_) ticks_.skipTo(nowUs());
  tickSink_ = sink;
}

void WebMachine::timerRemove() { tickSink_ = nullptr; }

void WebMachine::tickLock() { ++tickLockDepth_; }

void WebMachine::tickUnlock() {
  // A tick that fell inside the locked stretch is served late, not lost.
  if (tickLockDepth_ > 0 && --tickLockDepth_ == 0) runDueTicks(nowUs());
}

// ---------------------------------------------------------------- voice

bool WebMachine::voiceOpen() {
  voiceOpen_ = gubbos_audio_available() != 0;
  return voiceOpen_;
}

void WebMachine::voicePlay(std::span<const std::uint8_t> samples) {
  if (!voiceOpen_) return;
  const double now = nowUs();
  const double stamp = stampUs(now);
  gubbos_audio_play(samples.data(), static_cast<int>(samples.size()), stamp / 1000.0);
  busyUntilUs_ = stamp + static_cast<double>(samples.size()) * 1e6 / kVoiceRateHz;
}

void WebMachine::voiceStop() {
  if (!voiceOpen_) return;
  const double stamp = stampUs(nowUs());
  if (busyUntilUs_ > stamp) {
    gubbos_audio_stop(stamp / 1000.0);
    busyUntilUs_ = stamp;
  }
}

bool WebMachine::voiceBusy() {
  if (inTick_) return nowUs() < busyUntilUs_;
  pump();
  const bool busy = nowUs() < busyUntilUs_;
  if (busy) idlePoll();
  return busy;
}

void WebMachine::voiceClose() {
  voiceStop();
  voiceOpen_ = false;
}

// ---------------------------------------------------------------- DOS

std::unique_ptr<File> WebMachine::openFile(std::string_view name) {
  DosOpen opened = OpenDosFile(dataDir_, name);
  if (!opened.file) openError_ = opened.error;
  return std::move(opened.file);
}

void WebMachine::consoleWrite(std::string_view text) {
  gubbos_console(text.data(), static_cast<int>(text.size()));
}

}  // namespace gubbos::platform::web

/*
 * Simulates the machine on a clock, nowUs_, that moves only when a call advances it. Waits, delays
 * and polls all go through advanceTo, which handles retraces, timer ticks and the idle limit in
 * order of time. A retrace first applies its script events, through the same setters that outside
 * callers use, and then runs the callbacks. Sound is kept as blocks with start times and laid out
 * as samples only on request. A run is ended by a thrown ShutdownRequest, so a call that lets time
 * pass can throw; shutdownThrown_ then keeps the machine's own limits from throwing again while
 * the program shuts down.
 */
#include "platform/headless/headless_machine.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/common/dos_files.h"
#include "platform/common/dos_names.h"
#include "platform/common/pc_clocks.h"

namespace gubbos::platform {

namespace {

// Stands for "no tick due", so that the earlier of tick and retrace is then the retrace.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kUsPerSample = 1000000 / kVoiceRateHz;  // 125

// A file of the data folder, with the fault the run injects into its reads.
class HeadlessFile : public File {
 public:
  // The fault is copied, so the file does not depend on the options once it is open. Null means
  // plain reads.
  HeadlessFile(std::unique_ptr<File> file, const FileFault* fault) : file_(std::move(file)) {
    if (fault) fault_ = *fault;
  }

  std::uint64_t size() const override { return file_->size(); }

  std::int64_t read(std::span<std::uint8_t> out) override {
    std::uint64_t want = out.size();
    if (fault_) {
      // The comparison keeps the unsigned subtraction from wrapping once the position is past the
      // limit. With afterBytes 100 and position 80, a read of 50 has 20 left: Short delivers those
      // 20 and then 0, while IoError returns -1 and leaves the position at 80.
      std::uint64_t left = fault_->afterBytes > position_ ? fault_->afterBytes - position_ : 0;
      // A failing read fails whole, as a bad sector does; it never comes back short.
      if (fault_->kind == FileFault::Kind::IoError && want > left) return -1;
      want = std::min(want, left);
    }
    if (want == 0) return 0;
    const std::int64_t got = file_->read(out.first(static_cast<std::size_t>(want)));
    if (got > 0) position_ += static_cast<std::uint64_t>(got);
    return got;
  }

 private:
  std::unique_ptr<File> file_;
  std::uint64_t position_ = 0;
  std::optional<FileFault> fault_;
};

// Keeps `flag` set for a scope, also when a callback throws.
class FlagScope {
 public:
  // The destructor clears the flag instead of restoring its old value, so scopes on one flag must
  // not nest. advanceTo and tickUnlock check dispatching_ before they start a callback for this
  // reason.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

HeadlessMachine::HeadlessMachine(HeadlessOptions options) : options_(std::move(options)) {}
HeadlessMachine::~HeadlessMachine() = default;

// ---------------------------------------------------------------- virtual time

std::int64_t HeadlessMachine::retraceStartUs(std::int64_t retrace) {
  return kRetraceSchedule.timeUs(retrace);
}

std::int64_t HeadlessMachine::tickTimeUs(std::int64_t tick) { return kTickSchedule.timeUs(tick); }

std::int64_t HeadlessMachine::retraceCount() const { return kRetraceSchedule.eventsBy(nowUs_); }

// False once the shutdown has been thrown, so that the program's shutdown path can wait without
// being interrupted again.
bool HeadlessMachine::idleGuardActive() const {
  return !shutdownThrown_ && nextEvent_ >= events_.size() && !onRetrace && !options_.endAtRetrace;
}

void HeadlessMachine::throwShutdown() {
  // Set before the throw, because the code that catches it may wait on this machine again.
  shutdownThrown_ = true;
  throw ShutdownRequest{};
}

void HeadlessMachine::advanceBy(std::int64_t us) { advanceTo(nowUs_ + us); }

void HeadlessMachine::advanceTo(std::int64_t us) {
  // The clock never runs backwards; a target that is not ahead does nothing.
  if (us <= nowUs_) return;
  // A tick or a retrace callback that calls back into the machine lets time pass, but never
  // starts another tick inside itself.
  if (dispatching_) {
    // Retraces and ticks passed over here are not lost: the outer loop finds them due when the
    // callback returns.
    nowUs_ = us;
    return;
  }
  for (;;) {
    // Counting starts at retrace 0, so script events for it are applied by the first call that
    // lets time pass.
    std::int64_t retraceAt = retraceStartUs(nextRetrace_);
    // While ticks are locked nextTick_ stays where it is, and tickUnlock later serves what was
    // missed.
    std::int64_t tickAt = (tickSink_ && tickLockDepth_ == 0) ? tickTimeUs(nextTick_) : kNever;
    std::int64_t next = std::min(retraceAt, tickAt);
    // Asked again on each round, since a callback may have added events or set onRetrace.
    if (idleGuardActive()) {
      std::int64_t deadline = lastInputUs_ + options_.idleLimitUs;
      // Compares the next stop, be it an event or the target, with the deadline. With the default
      // limit of 600 s and the last input at 2 s, the clock halts at 602 s and the run ends there.
      if (std::min(next, us) > deadline) {
        nowUs_ = std::max(nowUs_, deadline);
        throwShutdown();
      }
    }
    if (next > us) break;
    // A callback may have moved the clock past `next` already, hence the maximum, here and after
    // the loop.
    nowUs_ = std::max(nowUs_, next);
    // On a tie the retrace goes first. Both counters move on before the callback runs, so one that
    // throws is not repeated.
    if (retraceAt <= tickAt) {
      beginRetrace(nextRetrace_++);
    } else {
      ++nextTick_;
      fireTick();
    }
  }
  nowUs_ = std::max(nowUs_, us);
}

void HeadlessMachine::beginRetrace(std::int64_t retrace) {
  // Also takes events whose retrace has already gone by, as when addEvents is called late; they
  // happen at the next retrace.
  while (nextEvent_ < events_.size() && events_[nextEvent_].retrace <= retrace) {
    applyEvent(events_[nextEvent_++]);
    lastInputUs_ = nowUs_;
  }
  try {
    FlagScope scope(dispatching_);
    if (onRetrace) onRetrace(retrace);
    if (onCapture) onCapture(retrace);
  } catch (const ShutdownRequest&) {
    // Recorded here as well, so that a shutdown thrown by a callback counts like one of the
    // machine's own.
    shutdownThrown_ = true;
    throw;
  }
  // Checked after the callbacks, so the last retrace still gets its capture. Later retraces pass
  // without a throw, which leaves the shutdown path free to wait for them.
  if (options_.endAtRetrace && retrace >= *options_.endAtRetrace && !shutdownThrown_) {
    throwShutdown();
  }
}

// The caller must have checked tickSink_ and moved nextTick_ on.
void HeadlessMachine::fireTick() {
  ++ticksFired_;
  FlagScope scope(dispatching_);
  tickSink_->onTimerTick();
}

void HeadlessMachine::applyEvent(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Mouse:
      moveMouse(event.x, event.y);
      break;
    case InputEvent::Kind::Down:
      // Bit 0 is the left button; the other bits are left as they are.
      setButtons(buttons_ | 1);
      break;
    case InputEvent::Kind::Up:
      setButtons(buttons_ & ~1u);
      break;
    case InputEvent::Kind::Key:
      typeKey(event.scan, event.ascii);
      break;
    case InputEvent::Kind::Hold:
      setShiftBits(shiftBits_ | event.shiftBits);
      break;
    case InputEvent::Kind::Release:
      setShiftBits(shiftBits_ & ~event.shiftBits);
      break;
  }
}

void HeadlessMachine::waitRetrace() {
  // Counted before the wait, so a wait that ends the run counts too.
  ++framesShown_;
  advanceTo(retraceStartUs(retraceCount() + 1));
}

// Widened before the product, which would overflow 32 bits from 4294968 ms on.
void HeadlessMachine::delayMs(std::uint32_t ms) { advanceBy(std::int64_t{ms} * 1000); }

// ---------------------------------------------------------------- input from outside

void HeadlessMachine::addEvents(const std::vector<InputEvent>& events) {
  // Events already applied are dropped, which is why nextEvent_ restarts at 0. The waiting ones go
  // in first, and the stable sort keeps them ahead of new ones at the same retrace.
  std::vector<InputEvent> merged(events_.begin() + static_cast<std::ptrdiff_t>(nextEvent_),
                                 events_.end());
  merged.insert(merged.end(), events.begin(), events.end());
  std::stable_sort(merged.begin(), merged.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.retrace < b.retrace; });
  events_ = std::move(merged);
  nextEvent_ = 0;
}

void HeadlessMachine::moveMouse(int screenX, int screenY) {
  // Driver units are twice as fine across: screen x 160 becomes 320, y stays.
  mouse_.moveTo(screenX * 2, screenY);
  lastInputUs_ = nowUs_;
}

void HeadlessMachine::setButtons(std::uint16_t buttons) {
  buttons_ = buttons;
  lastInputUs_ = nowUs_;
}

void HeadlessMachine::typeKey(std::uint8_t scan, std::uint8_t ascii) {
  lastInputUs_ = nowUs_;
  // Scan code in the high byte, character in the low one: Esc, 0x01 and 0x1B, is 0x011B.
  keys_.push(static_cast<std::uint16_t>(scan << 8 | ascii));  // lost when the buffer is full
}

void HeadlessMachine::setShiftBits(std::uint8_t bits) {
  shiftBits_ = bits;
  lastInputUs_ = nowUs_;
}

std::size_t HeadlessMachine::keysQueued() const { return keys_.size(); }

// ---------------------------------------------------------------- video

void HeadlessMachine::setVideoMode(std::uint8_t mode) {
  mode_ = mode;
  // Clears the pixels only; the DAC keeps its colours.
  screen_.fill(0);
}

DisplayCombination HeadlessMachine::readDisplayCombination() {
  return {0x1A, static_cast<std::uint8_t>(options_.vga ? 0x08 : 0x04)};
}

void HeadlessMachine::dacWriteIndex(std::uint8_t index) { dacPort_.setIndex(index); }

void HeadlessMachine::dacWriteData(std::uint8_t value) { dacPort_.write(dac_, value); }

void HeadlessMachine::dacReadAll(std::span<std::uint8_t, kDacBytes> out) {
  std::copy(dac_.begin(), dac_.end(), out.begin());
}

std::array<std::uint8_t, kScreenBytes> HeadlessMachine::presentedPixels() const {
  // Drawn on a copy, so the cursor never ends up in the frame buffer that the program reads and
  // writes.
  std::array<std::uint8_t, kScreenBytes> pixels = screen_;
  if (mouse_.visible() && mode_ == kModeGraphics) mouse_.drawCursor(pixels);
  return pixels;
}

// ---------------------------------------------------------------- mouse driver

std::uint16_t HeadlessMachine::mouseReset() {
  if (!options_.mouse) return 0;
  mouse_.reset();
  return 0xFFFF;
}

void HeadlessMachine::mouseShow() { mouse_.show(); }
void HeadlessMachine::mouseHide() { mouse_.hide(); }

MouseDriverState HeadlessMachine::mouseState() {
  // Time passes before the state is read, so script events on the way already show in the result.
  // At 50 us a poll, 20000 polls make a second.
  advanceBy(kPollQuantumUs);
  return {buttons_, mouse_.x(), mouse_.y()};
}

void HeadlessMachine::mouseSetPosition(std::uint16_t x, std::uint16_t y) { mouse_.moveTo(x, y); }

void HeadlessMachine::mouseSetRangeX(std::int16_t min, std::int16_t max) {
  mouse_.setRangeX(min, max);
}

void HeadlessMachine::mouseSetRangeY(std::int16_t min, std::int16_t max) {
  mouse_.setRangeY(min, max);
}

void HeadlessMachine::mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                                             std::span<const std::uint16_t, 32> masks) {
  mouse_.setGraphicsCursor(hotX, hotY, masks);
}

void HeadlessMachine::mouseSetTextCursor(std::uint16_t, std::uint16_t screenMask,
                                         std::uint16_t cursorMask) {
  textScreenMask_ = screenMask;
  textCursorMask_ = cursorMask;
}

// ---------------------------------------------------------------- keyboard BIOS

bool HeadlessMachine::keyWaiting() {
  advanceBy(kPollQuantumUs);
  return !keys_.empty();
}

// A queued key comes back at once, with no time passing. Otherwise the wait goes from retrace to
// retrace, where script events bring new keys.
std::uint16_t HeadlessMachine::readKey() {
  while (keys_.empty()) {
    // After the run's end has been announced nothing can come any more; Esc lets the game's
    // shutdown path out of any wait instead of hanging.
    if (shutdownThrown_ && nextEvent_ >= events_.size() && !onRetrace) return 0x011B;
    advanceTo(retraceStartUs(retraceCount() + 1));
  }
  return keys_.pop();
}

std::uint8_t HeadlessMachine::shiftFlags() {
  advanceBy(kPollQuantumUs);
  return shiftBits_;
}

void HeadlessMachine::flushKeys() { keys_.clear(); }

// ---------------------------------------------------------------- timer

void HeadlessMachine::timerInstall(TickSink* sink) {
  // Swapping one sink for another keeps the tick count going. After a removal the count jumps to
  // the next tick due, so the ticks in between do not arrive in a burst.
  if (!tickSink_) {
    // Ticks run on the PC's own clock; the first one after now is the first call.
    nextTick_ = 1;
    while (tickTimeUs(nextTick_) <= nowUs_) ++nextTick_;
  }
  tickSink_ = sink;
  ++timerInstalls_;
}

void HeadlessMachine::timerRemove() { tickSink_ = nullptr; }

void HeadlessMachine::tickLock() { ++tickLockDepth_; }

void HeadlessMachine::tickUnlock() {
  // Locks nest, and an unlock without a lock is ignored. Inside a callback the late ticks are left
  // to the loop that is running it.
  if (tickLockDepth_ > 0 && --tickLockDepth_ == 0 && !dispatching_) {
    // A tick that fell inside the locked stretch is served late, not lost.
    while (tickSink_ && tickLockDepth_ == 0 && tickTimeUs(nextTick_) <= nowUs_) {
      // One call for each tick missed. The loop looks at sink and lock again every time, as a tick
      // may remove the one or take the other.
      ++nextTick_;
      fireTick();
    }
  }
}

// ---------------------------------------------------------------- voice

std::int64_t HeadlessMachine::sampleNow() const { return nowUs_ / kUsPerSample; }

std::size_t HeadlessMachine::samplesPlayed(const PlayedBlock& block) const {
  // Rounded up to a whole sample: a block started at 130 us begins with sample 2, at 250 us. At
  // 1000 us sampleNow() is 8, so 6 samples have been played.
  std::int64_t first = (block.startUs + kUsPerSample - 1) / kUsPerSample;
  std::int64_t played = std::max<std::int64_t>(0, sampleNow() - first);
  return std::min(static_cast<std::size_t>(played), block.samples.size());
}

void HeadlessMachine::cutCurrentBlock() {
  if (blocks_.empty() || blocks_.back().cutAtSample) return;
  // The sample under way is heard to its end, and the next block starts with the sample
  // after it (start times round up), so blocks that follow one another leave no hole.
  std::int64_t first = (blocks_.back().startUs + kUsPerSample - 1) / kUsPerSample;
  // For a block begun at 0, a cut at 1010 us gives 9: samples 0 to 8 are heard, and a block
  // started at that moment begins with sample 9.
  std::int64_t now = (nowUs_ + kUsPerSample - 1) / kUsPerSample;
  std::size_t played = std::min(static_cast<std::size_t>(std::max<std::int64_t>(0, now - first)),
                                blocks_.back().samples.size());
  // A block that has played to its end stays unmarked.
  if (played < blocks_.back().samples.size()) blocks_.back().cutAtSample = played;
}

bool HeadlessMachine::voiceOpen() {
  soundOpen_ = options_.sound;
  return soundOpen_;
}

void HeadlessMachine::voicePlay(std::span<const std::uint8_t> samples) {
  // Without a sound device no block is recorded, so voiceBusy reports false.
  if (!options_.sound) return;
  // Must come before the push, as it works on the last block in the list.
  cutCurrentBlock();
  PlayedBlock block;
  block.startUs = nowUs_;
  block.samples.assign(samples.begin(), samples.end());
  blocks_.push_back(std::move(block));
}

void HeadlessMachine::voiceStop() { cutCurrentBlock(); }

bool HeadlessMachine::voiceBusy() {
  advanceBy(kPollQuantumUs);
  if (blocks_.empty()) return false;
  // Only the last block can still sound, because starting it cut the one before.
  const PlayedBlock& last = blocks_.back();
  std::size_t end = last.cutAtSample.value_or(last.samples.size());
  return samplesPlayed(last) < end;
}

void HeadlessMachine::voiceClose() {
  cutCurrentBlock();
  soundOpen_ = false;
}

std::vector<std::uint8_t> HeadlessMachine::renderAudio() const {
  // 128 is silence in unsigned 8-bit sound; it fills the gaps between blocks.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(sampleNow()), 128);
  for (const PlayedBlock& block : blocks_) {
    std::int64_t first = (block.startUs + kUsPerSample - 1) / kUsPerSample;
    std::size_t end = block.cutAtSample.value_or(block.samples.size());
    for (std::size_t i = 0; i < end; ++i) {
      std::int64_t at = first + static_cast<std::int64_t>(i);
      // A block still playing is rendered only as far as the clock has come.
      if (at >= static_cast<std::int64_t>(out.size())) break;
      out[static_cast<std::size_t>(at)] = block.samples[i];
    }
  }
  return out;
}

// ---------------------------------------------------------------- DOS

std::unique_ptr<File> HeadlessMachine::openFile(std::string_view name) {
  // Noted before the open, so names that fail to open are listed too.
  openedFiles_.emplace_back(name);
  DosOpen opened = OpenDosFile(options_.dataDir, name);
  if (!opened.file) {
    openError_ = opened.error;
    return nullptr;
  }
  const FileFault* fault = nullptr;
  for (const FileFault& f : options_.fileFaults) {
    // There is no early exit, so the last matching fault wins.
    if (SameIgnoringCase(f.name, name)) fault = &f;
  }
  return std::make_unique<HeadlessFile>(std::move(opened.file), fault);
}

std::string HeadlessMachine::fileFolder() const { return FolderForPeople(options_.dataDir); }

TimeOfDay HeadlessMachine::timeOfDay() {
  // Without a seed the time is fixed, which keeps runs repeatable.
  if (!options_.seed) return {12, 0, 0, 0};
  std::uint32_t s = *options_.seed;
  // The seed's bytes are spread over the four fields: 0x12345678 gives 0x56, 0x78, 0x12, 0x34.
  // They need not form a time that a clock could show.
  return {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s),
          static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16)};
}

void HeadlessMachine::consoleWrite(std::string_view text) { console_ += text; }

}  // namespace gubbos::platform

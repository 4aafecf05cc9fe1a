// A small machine for module tests: counts the calls the game makes and answers as told.
// Stands in until a test needs the whole headless machine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace gubbos::testing {

struct FakeMachine : platform::Machine {
  // ---- video: enough to satisfy the interface
  std::array<std::uint8_t, platform::kScreenBytes> frame{};
  std::uint8_t mode = platform::kModeText;
  std::span<std::uint8_t, platform::kScreenBytes> screen() override { return frame; }
  void setVideoMode(std::uint8_t m) override { mode = m; }
  std::uint8_t videoMode() const override { return mode; }
  platform::DisplayCombination readDisplayCombination() override { return {0x1A, 0x08}; }
  void dacWriteIndex(std::uint8_t) override {}
  void dacWriteData(std::uint8_t) override {}
  void dacReadAll(std::span<std::uint8_t, platform::kDacBytes>) override {}
  void waitRetrace() override {}

  // ---- mouse driver
  std::uint16_t resetAnswer = 0xFFFF;
  // Returned whole by mouseState. Tests write it to move the pointer or press buttons, and
  // mouseSetPosition changes its x and y too.
  platform::MouseDriverState pointer{};
  std::vector<std::string> mouseCalls;  // in call order
  int shows = 0;
  int hides = 0;
  std::uint16_t posX = 0, posY = 0;
  // Starts at -1, which differs from the ranges 0 to 639 and 0 to 199 that InitMouse sets, so a
  // call that was left out shows up.
  std::int16_t rangeX0 = -1, rangeX1 = -1, rangeY0 = -1, rangeY1 = -1;
  std::uint16_t textType = 0xFFFF, textScreen = 0, textCursor = 0;
  std::array<std::uint16_t, 32> graphicsMasks{};
  std::int16_t hotX = -1, hotY = -1;

  std::uint16_t mouseReset() override {
    mouseCalls.push_back("reset");
    return resetAnswer;
  }
  void mouseShow() override {
    mouseCalls.push_back("show");
    ++shows;
  }
  void mouseHide() override {
    mouseCalls.push_back("hide");
    ++hides;
  }
  platform::MouseDriverState mouseState() override {
    mouseCalls.push_back("state");
    return pointer;
  }
  // posX and posY keep the raw request, while the copy into pointer makes the next mouseState
  // report it, so a set followed by a poll can be tested. Nothing is clamped to the stored ranges.
  void mouseSetPosition(std::uint16_t x, std::uint16_t y) override {
    mouseCalls.push_back("position");
    posX = x;
    posY = y;
    pointer.x = x;
    pointer.y = y;
  }
  void mouseSetRangeX(std::int16_t lo, std::int16_t hi) override {
    mouseCalls.push_back("rangeX");
    rangeX0 = lo;
    rangeX1 = hi;
  }
  void mouseSetRangeY(std::int16_t lo, std::int16_t hi) override {
    mouseCalls.push_back("rangeY");
    rangeY0 = lo;
    rangeY1 = hi;
  }
  // The words are copied out of the span, so a test can still compare them after the caller's
  // array has gone.
  void mouseSetGraphicsCursor(std::int16_t hx, std::int16_t hy,
                              std::span<const std::uint16_t, 32> masks) override {
    mouseCalls.push_back("graphicsCursor");
    hotX = hx;
    hotY = hy;
    std::copy(masks.begin(), masks.end(), graphicsMasks.begin());
  }
  void mouseSetTextCursor(std::uint16_t type, std::uint16_t screenMask,
                          std::uint16_t cursorMask) override {
    mouseCalls.push_back("textCursor");
    textType = type;
    textScreen = screenMask;
    textCursor = cursorMask;
  }

  // ---- keyboard
  std::deque<std::uint16_t> keys;  // scan << 8 | ascii
  std::uint8_t shiftBits = 0;
  int keyWaitingCalls = 0;
  int readKeyCalls = 0;
  int flushes = 0;
  std::function<void()> duringFlush;  // e.g. a key typed while the queue is emptied

  bool keyWaiting() override {
    ++keyWaitingCalls;
    return !keys.empty();
  }
  // The call is counted before the empty check, so an attempt that throws still shows in
  // readKeyCalls.
  std::uint16_t readKey() override {
    ++readKeyCalls;
    // A real machine would block here; a test must never get that far.
    if (keys.empty()) throw std::logic_error("readKey would wait for a key");
    const std::uint16_t key = keys.front();
    keys.pop_front();
    return key;
  }
  std::uint8_t shiftFlags() override { return shiftBits; }
  // The queue is cleared before the callback runs. A key pushed by duringFlush therefore survives
  // the flush, and the caller has to deal with it.
  void flushKeys() override {
    ++flushes;
    keys.clear();
    if (duringFlush) duringFlush();
  }

  // ---- timer: ticks come from fireTick, under the tick lock, as on the SDL machine
  std::mutex tickMutex;
  platform::TickSink* sink = nullptr;
  int installs = 0;
  int removes = 0;

  // A second install replaces the sink instead of adding one, so each tick still reaches a single
  // handler.
  void timerInstall(platform::TickSink* s) override {
    std::lock_guard lock(tickMutex);
    sink = s;
    ++installs;
  }
  // Taking the lock waits for a running onTimerTick to end. Once this returns, fireTick finds a
  // null sink and calls nothing until the next install.
  void timerRemove() override {
    std::lock_guard lock(tickMutex);
    sink = nullptr;
    ++removes;
  }
  // This is the same non-recursive mutex that fireTick, timerInstall and timerRemove take, so a
  // thread must not call those between tickLock and tickUnlock.
  void tickLock() override { tickMutex.lock(); }
  void tickUnlock() override { tickMutex.unlock(); }
  // The sink runs with the lock held, so a handler must not install, remove or lock from inside
  // onTimerTick.
  void fireTick() {
    std::lock_guard lock(tickMutex);
    if (sink != nullptr) sink->onTimerTick();
  }
  void fireTicks(int n) {
    for (int i = 0; i < n; ++i) fireTick();
  }

  // ---- voice device
  bool soundWorks = true;
  bool busy = false;
  int opens = 0;
  int stops = 0;
  int closes = 0;
  int busyQueries = 0;
  std::vector<std::vector<std::uint8_t>> played;

  // The attempt is counted even when soundWorks is false, which plays the part of a machine whose
  // device fails to open.
  bool voiceOpen() override {
    ++opens;
    return soundWorks;
  }
  // Copies the samples because a span does not own them. Playing leaves busy alone: a test sets it
  // by hand, and voiceStop clears it.
  void voicePlay(std::span<const std::uint8_t> samples) override {
    played.emplace_back(samples.begin(), samples.end());
  }
  void voiceStop() override {
    ++stops;
    busy = false;
  }
  bool voiceBusy() override {
    ++busyQueries;
    return busy;
  }
  void voiceClose() override { ++closes; }

  // ---- DOS
  std::string console;
  std::unique_ptr<platform::File> openFile(std::string_view) override { return nullptr; }
  platform::TimeOfDay timeOfDay() override { return {}; }
  void delayMs(std::uint32_t) override {}
  // Text from successive calls is joined with no separator, so expected strings must carry their
  // own line ends.
  void consoleWrite(std::string_view text) override { console += text; }
};

}  // namespace gubbos::testing

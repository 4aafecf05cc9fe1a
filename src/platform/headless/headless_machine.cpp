#include "platform/headless/headless_machine.h"

namespace gubbos::platform {

std::vector<InputEvent> ParseInputScript(const std::string&) { return {}; }
HeadlessMachine::HeadlessMachine(HeadlessOptions options) : options_(std::move(options)) {}
HeadlessMachine::~HeadlessMachine() = default;
std::int64_t HeadlessMachine::retraceCount() const { return nowUs_ * 70 / 1000000; }
void HeadlessMachine::addEvents(const std::vector<InputEvent>&) {}
void HeadlessMachine::moveMouse(int, int) {}
void HeadlessMachine::setButtons(std::uint16_t) {}
void HeadlessMachine::typeKey(std::uint8_t, std::uint8_t) {}
void HeadlessMachine::setShiftBits(std::uint8_t) {}
std::array<std::uint8_t, kScreenBytes> HeadlessMachine::presentedPixels() const { return screen_; }
std::vector<std::uint8_t> HeadlessMachine::presentedRgb() const { return {}; }
bool HeadlessMachine::writePng(const std::string&) const { return false; }
std::vector<std::uint8_t> HeadlessMachine::renderAudio() const { return {}; }
bool HeadlessMachine::writeWav(const std::string&) const { return false; }
void HeadlessMachine::setVideoMode(std::uint8_t mode) { mode_ = mode; }
DisplayCombination HeadlessMachine::readDisplayCombination() { return {0x1A, 0x08}; }
void HeadlessMachine::dacWriteIndex(std::uint8_t) {}
void HeadlessMachine::dacWriteData(std::uint8_t) {}
void HeadlessMachine::dacReadAll(std::span<std::uint8_t, kDacBytes>) {}
void HeadlessMachine::waitRetrace() {}
std::uint16_t HeadlessMachine::mouseReset() { return options_.mouse ? 0xFFFF : 0; }
void HeadlessMachine::mouseShow() {}
void HeadlessMachine::mouseHide() {}
MouseDriverState HeadlessMachine::mouseState() { return {}; }
void HeadlessMachine::mouseSetPosition(std::uint16_t, std::uint16_t) {}
void HeadlessMachine::mouseSetRangeX(std::int16_t, std::int16_t) {}
void HeadlessMachine::mouseSetRangeY(std::int16_t, std::int16_t) {}
void HeadlessMachine::mouseSetGraphicsCursor(std::int16_t, std::int16_t, std::span<const std::uint16_t, 32>) {}
void HeadlessMachine::mouseSetTextCursor(std::uint16_t, std::uint16_t, std::uint16_t) {}
bool HeadlessMachine::keyWaiting() { return false; }
std::uint16_t HeadlessMachine::readKey() { return 0; }
std::uint8_t HeadlessMachine::shiftFlags() { return 0; }
void HeadlessMachine::flushKeys() {}
void HeadlessMachine::timerInstall(TickSink*) {}
void HeadlessMachine::timerRemove() {}
void HeadlessMachine::tickLock() {}
void HeadlessMachine::tickUnlock() {}
bool HeadlessMachine::voiceOpen() { return false; }
void HeadlessMachine::voicePlay(std::span<const std::uint8_t>) {}
void HeadlessMachine::voiceStop() {}
bool HeadlessMachine::voiceBusy() { return false; }
void HeadlessMachine::voiceClose() {}
std::unique_ptr<File> HeadlessMachine::openFile(std::string_view) { return nullptr; }
TimeOfDay HeadlessMachine::timeOfDay() { return {}; }
void HeadlessMachine::delayMs(std::uint32_t) {}
void HeadlessMachine::consoleWrite(std::string_view text) { console_ += text; }
void HeadlessMachine::advanceTo(std::int64_t us) { nowUs_ = us; }
void HeadlessMachine::advanceBy(std::int64_t us) { nowUs_ += us; }

}  // namespace gubbos::platform

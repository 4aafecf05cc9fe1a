// A headless machine that also logs every DAC port write with the retrace it fell into, and
// answers the display-combination call as told.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/grf_bytes.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::graphics::testing {

class RecordingMachine : public platform::HeadlessMachine {
 public:
  struct DacWrite {
    bool index;  // a write to the index port, else to the data port
    std::uint8_t value;
    int retrace;  // retraces waited for before this write
  };

  void dacWriteIndex(std::uint8_t index) override {
    log.push_back({true, index, retraces});
    entry = index;
    component = 0;
  }
  void dacWriteData(std::uint8_t value) override {
    log.push_back({false, value, retraces});
    dacState[static_cast<std::size_t>(entry) * 3 + component] = value & 0x3F;
    if (++component == 3) {
      component = 0;
      ++entry;
    }
  }
  void dacReadAll(std::span<std::uint8_t, platform::kDacBytes> out) override {
    std::copy(dacState.begin(), dacState.end(), out.begin());
  }
  void waitRetrace() override {
    shownAtRetrace.push_back(dacState);
    ++retraces;
  }
  platform::DisplayCombination readDisplayCombination() override { return combination; }
  std::unique_ptr<platform::File> openFile(std::string_view name) override {
    const auto found = files.find(std::string(name));
    if (found == files.end()) return nullptr;
    return std::make_unique<LoggingFile>(found->second, -1, &reads);
  }

  std::vector<DacWrite> log;
  std::array<std::uint8_t, platform::kDacBytes> dacState{};
  int retraces = 0;
  // The DAC as it stood when each retrace began.
  std::vector<std::array<std::uint8_t, platform::kDacBytes>> shownAtRetrace;
  platform::DisplayCombination combination{0x1A, 0x08};
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::size_t> reads;  // sizes of the file reads asked for

 private:
  std::uint8_t entry = 0;
  std::size_t component = 0;
};

}  // namespace gubbos::graphics::testing

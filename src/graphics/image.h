// The reader of the game's GRF pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/display.h"
#include "platform/machine.h"

namespace gubbos::graphics {

struct Image {
  explicit Image(Display& display);

  Display& display;
  // Palette of the last GRF file that carried one.
  Palette LastPalette{};

  // Decodes the picture into display.DrawTarget with its top-left corner at (x, y). A file
  // that cannot be opened or is not a GRF picture is skipped silently.
  void LoadGrf(std::int16_t x, std::int16_t y, std::string_view fileName);
};

// Decodes a GRF picture read from file into a 320 x 200 target raster. Returns false when
// the file is not a GRF picture (nothing drawn). A file that ends early keeps the rows drawn
// so far. An I/O error reported by the file ends the program through the run-time error,
// which names fileName.
bool DecodeGrf(platform::Machine& machine, platform::File& file, std::int16_t x, std::int16_t y,
               std::uint8_t* target, Palette& lastPalette, std::string_view fileName = {});

// A File over bytes in memory, for tests, benchmarks and the fuzzer.
class MemoryFile : public platform::File {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read(std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace gubbos::graphics

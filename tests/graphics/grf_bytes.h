// Builds GRF picture bytes for the reader's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/display.h"
#include "graphics/image.h"

namespace gubbos::graphics::testing {

// Builds an eight-byte header (two letters, version, width, height, marker), then the palette if
// one is given, then row records in call order. Nothing is checked against the width, height or
// version, so tests can also build broken files.
struct GrfBytes {
  std::vector<std::uint8_t> bytes;

  GrfBytes(char version, std::uint16_t width, std::uint16_t height, std::uint8_t marker,
           const Palette* palette = nullptr) {
    bytes = {'B', 'V', static_cast<std::uint8_t>(version)};
    Word(width);
    Word(height);
    bytes.push_back(marker);
    if (palette) bytes.insert(bytes.end(), palette->begin(), palette->end());
  }
  GrfBytes& Raw(std::span<const std::uint8_t> pixels, std::uint8_t type = 0) {
    bytes.push_back(type);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return *this;
  }
  GrfBytes& Raw(std::initializer_list<std::uint8_t> pixels, std::uint8_t type = 0) {
    return Raw(std::span(pixels.begin(), pixels.size()), type);
  }
  struct Run {
    std::uint8_t colour;
    std::uint16_t length;
  };
  // A run takes three bytes after the 'P', so {9, 320} becomes 9, 0x40, 0x01.
  GrfBytes& Packed(std::initializer_list<Run> runs) {
    bytes.push_back('P');
    for (const Run run : runs) {
      bytes.push_back(run.colour);
      Word(run.length);
    }
    return *this;
  }
  void Word(std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
};

// A file over owned bytes that logs the size of every read the system is asked for, and can
// report an I/O error once a given number of bytes has been delivered.
class LoggingFile : public platform::File {
 public:
  // A negative failAfter means no error. `reads` is not owned and must outlive the file.
  explicit LoggingFile(std::vector<std::uint8_t> bytes, std::int64_t failAfter = -1,
                       std::vector<std::size_t>* reads = nullptr)
      : bytes_(std::move(bytes)), failAfter_(failAfter), reads_(reads) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read(std::span<std::uint8_t> out) override {
    // Logged before the error check, so a failing read counts too, with the size asked for and not
    // the size delivered.
    if (reads_) reads_->push_back(out.size());
    // Looks only at what was delivered before this call. With failAfter 8192 and reads of 4096,
    // two reads succeed and the third returns -1.
    if (failAfter_ >= 0 && static_cast<std::int64_t>(pos_) >= failAfter_) return -1;
    MemoryFile inner{std::span<const std::uint8_t>(bytes_).subspan(pos_)};
    const std::int64_t n = inner.read(out);
    pos_ += static_cast<std::size_t>(n);
    return n;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t failAfter_;
  std::vector<std::size_t>* reads_;
  std::size_t pos_ = 0;
};

}  // namespace gubbos::graphics::testing

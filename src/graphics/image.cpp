#include "graphics/image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/runtime_error.h"

namespace gubbos::graphics {

namespace {

constexpr int kTargetWidth = platform::kScreenWidth;
constexpr int kTargetHeight = platform::kScreenHeight;
constexpr std::size_t kBlockBytes = 4096;

// Takes the file's bytes one at a time out of 4096-byte blocks, so the system is asked for
// whole blocks only.
class BlockReader {
 public:
  BlockReader(platform::Machine& machine, platform::File& file, std::string_view fileName)
      : machine_(machine), file_(file), fileName_(fileName) {}

  // False at the end of the file.
  bool Byte(std::uint8_t& value) {
    if (pos_ == len_ && !Refill()) return false;
    value = block_[pos_++];
    return true;
  }

  bool Word(std::uint16_t& value) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    value = static_cast<std::uint16_t>(low | (high << 8));
    return true;
  }

  // Up to `wanted` bytes straight out of the block, without copying; empty at the end.
  std::span<const std::uint8_t> Take(std::size_t wanted) {
    if (pos_ == len_ && !Refill()) return {};
    const std::size_t n = std::min(wanted, len_ - pos_);
    const std::span<const std::uint8_t> bytes(block_.data() + pos_, n);
    pos_ += n;
    return bytes;
  }

 private:
  // After a short block the system is asked once more, so that a read error that follows it
  // is not mistaken for the end of the file.
  bool Refill() {
    const std::int64_t got = file_.read(block_);
    if (got < 0) {
      platform::RunTimeError(
          machine_, platform::kErrorDiskRead, "Disk read error",
          fileName_.empty() ? std::string() : platform::FileWhereLine(machine_, fileName_));
    }
    len_ = static_cast<std::size_t>(std::min<std::int64_t>(got, kBlockBytes));
    pos_ = 0;
    return len_ > 0;
  }

  platform::Machine& machine_;
  platform::File& file_;
  std::string_view fileName_;
  std::array<std::uint8_t, kBlockBytes> block_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Writes columns [from, to] of row r that lie inside the target.
void FillRun(std::uint8_t* target, int r, int from, int to, std::uint8_t colour) {
  if (r < 0 || r >= kTargetHeight) return;
  from = std::max(from, 0);
  to = std::min(to, kTargetWidth - 1);
  if (from > to) return;
  std::memset(target + r * kTargetWidth + from, colour, static_cast<std::size_t>(to - from + 1));
}

void CopyRun(std::uint8_t* target, int r, int col, std::span<const std::uint8_t> bytes) {
  if (r < 0 || r >= kTargetHeight) return;
  const int from = std::max(col, 0);
  const int to = std::min(col + static_cast<int>(bytes.size()) - 1, kTargetWidth - 1);
  if (from > to) return;
  std::memcpy(target + r * kTargetWidth + from, bytes.data() + (from - col),
              static_cast<std::size_t>(to - from + 1));
}

}  // namespace

Image::Image(Display& d) : display(d) {}

void Image::LoadGrf(std::int16_t x, std::int16_t y, std::string_view fileName) {
  const std::unique_ptr<platform::File> file = display.machine.openFile(fileName);
  if (!file) return;
  DecodeGrf(display.machine, *file, x, y, display.DrawTarget, LastPalette, fileName);
}

bool DecodeGrf(platform::Machine& machine, platform::File& file, std::int16_t x, std::int16_t y,
               std::uint8_t* target, Palette& lastPalette, std::string_view fileName) {
  BlockReader in(machine, file, fileName);
  std::uint8_t magic1 = 0, magic2 = 0, version = 0, marker = 0;
  std::uint16_t width = 0, height = 0;
  if (!in.Byte(magic1) || !in.Byte(magic2) || !in.Byte(version)) return false;
  if (magic1 != 'B' || magic2 != 'V' || (version != '1' && version != '2')) return false;
  if (!in.Word(width) || !in.Word(height) || !in.Byte(marker)) return false;
  if (marker != 0x0F && marker != 0xFF) return false;

  if (version == '2' && marker == 0xFF) {
    Palette palette;
    for (auto& component : palette) {
      // A palette cut short is not taken; there are no rows after it either.
      if (!in.Byte(component)) return true;
    }
    lastPalette = palette;
  }

  // The far corner is worked out in full and then taken as a 16-bit coordinate, as the
  // pictures were always placed.
  const int x1 = static_cast<std::int16_t>(x + width - 1);
  const int y1 = static_cast<std::int16_t>(y + height - 1);

  for (int r = y; r <= y1; ++r) {
    std::uint8_t type = 0;
    if (!in.Byte(type)) return true;
    if (type == 'P') {
      // The column is kept wide so that long runs cannot wrap it back into the row.
      int col = x;
      while (col <= x1) {
        std::uint8_t colour = 0;
        std::uint16_t n = 0;
        if (!in.Byte(colour) || !in.Word(n)) return true;
        FillRun(target, r, col, std::min(col + n - 1, x1), colour);
        col += n;
      }
    } else {
      int col = x;
      while (col <= x1) {
        const auto bytes = in.Take(static_cast<std::size_t>(x1 - col + 1));
        if (bytes.empty()) return true;
        CopyRun(target, r, col, bytes);
        col += static_cast<int>(bytes.size());
      }
    }
  }
  return true;
}

std::int64_t MemoryFile::read(std::span<std::uint8_t> out) {
  const std::size_t n = std::min(out.size(), bytes_.size() - pos_);
  if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::int64_t>(n);
}

}  // namespace gubbos::graphics

// What the headless machine shows and plays, written out as files.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/common/dac_port.h"
#include "platform/headless/headless_machine.h"

// The library is C written for many compilers; its own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace gubbos::platform {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Replaces whatever the file held. True means that the open, the write and the close all
// succeeded; after a later failure a partial file can stay behind.
bool WriteAll(const std::string& path, const void* data, std::size_t size) {
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  if (size > 0 && std::fwrite(data, 1, size, f.get()) != size) return false;
  // Buffered bytes may reach the disk only at the close, so its result counts too. release() gives
  // up ownership first, or the deleter would close the file a second time.
  return std::fclose(f.release()) == 0;
}

// Lowest byte first: 8000 is 0x1F40, so four bytes come out as 40 1F 00 00. `bytes` may be at most
// 4, the width of the value.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Callback for the PNG writer; `context` is the vector that writePng passes in. Appending keeps
// the output in order however many pieces arrive.
void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> HeadlessMachine::presentedRgb() const {
  auto pixels = presentedPixels();
  std::vector<std::uint8_t> rgb(kScreenBytes * 3);
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      // 6-bit DAC components widened so that 63 is full intensity.
      std::uint8_t v = dac_[std::size_t{pixels[i]} * 3 + c];
      // A pixel is an index into the DAC, three components per colour: pixel value 5 reads
      // dac_[15] to dac_[17].
      rgb[i * 3 + c] = WidenDac(v);
    }
  }
  return rgb;
}

bool HeadlessMachine::writePng(const std::string& path, int width, int height) const {
  if (width <= 0 || height <= 0) return false;
  auto rgb = presentedRgb();
  if (width != kScreenWidth || height != kScreenHeight) {
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      // The division comes before the last product, so `from` is always the first pixel of a
      // source row. At height 400, y = 301 gives row 150 and so pixel 48000.
      const std::size_t from = static_cast<std::size_t>(y) * kScreenHeight / height * kScreenWidth;
      for (int x = 0; x < width; ++x) {
        const std::size_t i = (from + static_cast<std::size_t>(x) * kScreenWidth / width) * 3;
        std::copy_n(&rgb[i], 3, &scaled[(static_cast<std::size_t>(y) * width + x) * 3]);
      }
    }
    rgb = std::move(scaled);
  }
  std::vector<std::uint8_t> png;
  if (!stbi_write_png_to_func(AppendToVector, &png, width, height, 3, rgb.data(), width * 3)) {
    return false;
  }
  return WriteAll(path, png.data(), png.size());
}

// Takes the raw frame buffer, so the mouse cursor is missing here, unlike in writePng.
bool HeadlessMachine::writeDump(const std::string& path) const {
  std::vector<std::uint8_t> bytes(screen_.begin(), screen_.end());
  bytes.insert(bytes.end(), dac_.begin(), dac_.end());
  return WriteAll(path, bytes.data(), bytes.size());
}

bool HeadlessMachine::writeWav(const std::string& path) const {
  auto samples = renderAudio();
  auto dataSize = static_cast<std::uint32_t>(samples.size());
  // The canonical 44-byte header of an 8-bit mono PCM file.
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + samples.size() + 1);
  for (char c : std::string_view("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
  // Counts all that follows the first 8 bytes, the pad byte included: 5 samples give 42 in a file
  // of 50 bytes.
  PutLe(wav, 36 + dataSize + (dataSize & 1), 4);
  for (char c : std::string_view("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);  // PCM
  PutLe(wav, 1, 2);  // mono
  PutLe(wav, kVoiceRateHz, 4);
  PutLe(wav, kVoiceRateHz, 4);  // bytes per second
  PutLe(wav, 1, 2);             // block align
  PutLe(wav, 8, 2);             // bits per sample
  for (char c : std::string_view("data")) wav.push_back(static_cast<std::uint8_t>(c));
  // The chunk's own length leaves the pad byte out.
  PutLe(wav, dataSize, 4);
  wav.insert(wav.end(), samples.begin(), samples.end());
  if (dataSize & 1) wav.push_back(0);  // chunks are padded to even length
  return WriteAll(path, wav.data(), wav.size());
}

}  // namespace gubbos::platform

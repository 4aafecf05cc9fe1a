// Decoding pictures from memory and drawing text: the graphics work outside and inside a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/image.h"
#include "graphics/world.h"
#include "grf_codec.h"
#include "platform/headless/headless_machine.h"

namespace {

using namespace gubbos;

// A level-like picture: horizontal bands with scattered detail, so packed rows have runs of
// many lengths.
std::vector<std::uint8_t> LevelLikePixels() {
  // 320 by 200 pixels, one byte each, is 64000.
  std::vector<std::uint8_t> pixels(64000);
  // The fixed start value gives the same picture on every run, so timings can be compared. The
  // multiplication wraps at 32 bits, which is well defined for unsigned numbers.
  std::uint32_t state = 12345;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      state = state * 134775813u + 1;
      // Bands 20 rows high: colours run from 240 in row 0 to 249 in row 199.
      std::uint8_t c = static_cast<std::uint8_t>(240 + y / 20);
      // Below a ragged edge the colour changes every 16 columns instead: at x = 40 the edge lies
      // at 100 + 3, so rows from 104 down get 20 + 2 = 22.
      if (y > 100 + (x % 37)) c = static_cast<std::uint8_t>(20 + (x / 16) % 8);
      // A top byte below 8 comes up about 8 times in 256, so some 3 % of the pixels break up the
      // runs.
      if ((state >> 24) < 8) c = static_cast<std::uint8_t>(state >> 16);
      pixels[static_cast<std::size_t>(y * 320 + x)] = c;
    }
  }
  return pixels;
}

// Builds the file by hand, without the encoder: an 8-byte header with the width low byte first
// (320 is 64, 1), then every row as a zero byte and its 320 pixels unchanged. That makes 8 + 200 *
// 321 = 64208 bytes. The pixels must number at least 64000.
std::vector<std::uint8_t> RawGrf(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out = {'B', 'V', '1', 320 & 0xFF, 320 >> 8, 200, 0, 0x0F};
  for (int y = 0; y < 200; ++y) {
    out.push_back(0);
    out.insert(out.end(), pixels.begin() + y * 320, pixels.begin() + (y + 1) * 320);
  }
  return out;
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  platform::HeadlessMachine machine;
  std::array<std::uint8_t, 64000> target{};
  graphics::Palette palette{};
  for (auto _ : state) {
    // Made anew on each pass, so that no reading position carries over from the one before.
    graphics::MemoryFile file(bytes);
    graphics::DecodeGrf(machine, file, 0, 0, target.data(), palette);
    benchmark::DoNotOptimize(target.data());
  }
  // Counts the pixels that come out, not the bytes that go in, so the packed and raw rates compare
  // directly; the file's size is reported beside them.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_DecodePackedPicture(benchmark::State& state) {
  const auto pixels = LevelLikePixels();
  forge::Palette palette{};
  Decode(state, forge::EncodeGrf(320, 200, pixels, palette));
}
BENCHMARK(BM_DecodePackedPicture);

void BM_DecodeRawPicture(benchmark::State& state) { Decode(state, RawGrf(LevelLikePixels())); }
BENCHMARK(BM_DecodeRawPicture);

void BM_DrawText40Characters(benchmark::State& state) {
  platform::HeadlessMachine machine;
  graphics::Display display(machine);
  graphics::Draw draw(display);
  draw.ActiveFont = graphics::InfoFont;
  for (auto _ : state) {
    draw.DrawText(2, 100, "Now let's see if you can do the next!..");
    benchmark::DoNotOptimize(machine.screen().data());
  }
}
BENCHMARK(BM_DrawText40Characters);

// The per-frame copy of the view, for scale.
void BM_CopyViewToScreen(benchmark::State& state) {
  platform::HeadlessMachine machine;
  graphics::Display display(machine);
  graphics::World world(display);
  world.AllocateRows();
  for (auto _ : state) {
    world.CopyViewToScreen(160);
    benchmark::DoNotOptimize(machine.screen().data());
  }
}
BENCHMARK(BM_CopyViewToScreen);

}  // namespace

// What the headless machine writes out: PNG of the presented screen, raw dumps, WAV.
#include <gtest/gtest.h>

#include "platform/headless/headless_machine.h"
#include "support/headless_run.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace gubbos::platform {
namespace {

// Drives a headless machine through its palette, screen, mouse and voice calls, writes the result
// as PNG, raw dump or WAV into a scratch folder, and checks the file's contents. PNGs are decoded
// with stb_image, so the check doesn't rest on the machine's own code; dumps and WAVs are compared
// byte by byte. The mouse cursor belongs to the presented picture but not to the frame buffer, and
// both sides of that rule are tested.
TEST(HeadlessCapture, PngShowsThePaletteColoursAndTheCursor) {
  testing::ScratchDir dir;
  HeadlessMachine m;
  m.setVideoMode(kModeGraphics);
  m.dacWriteIndex(1);
  // Three writes, red, green and blue, fill one palette entry. Values have 6 bits, so 63 is full
  // strength.
  for (std::uint8_t v : {63, 0, 32}) m.dacWriteData(v);  // entry 1: full red, half blue
  m.dacWriteIndex(255);
  for (std::uint8_t v : {1, 2, 3}) m.dacWriteData(v);
  std::fill(m.screen().begin(), m.screen().end(), 1);
  std::array<std::uint16_t, 32> masks{};
  // The first 16 words are ANDed with the screen and the last 16 XORed. All ones followed by all
  // zeros leaves each pixel as it was, so only the bit changed below shows. Bit 15 is the leftmost
  // pixel of a row.
  masks.fill(0xFFFF);
  std::fill(masks.begin() + 16, masks.end(), 0);
  masks[0] = 0x7FFF;   // one pixel at the hot spot: cleared,
  masks[16] = 0x8000;  // then set to FFh
  m.mouseSetGraphicsCursor(0, 0, masks);
  m.moveMouse(10, 20);
  m.mouseShow();
  ASSERT_TRUE(m.writePng(dir.file("shot.png")));

  int w = 0, h = 0, channels = 0;
  unsigned char* rgb = stbi_load(dir.file("shot.png").c_str(), &w, &h, &channels, 3);
  ASSERT_NE(rgb, nullptr);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  auto pixel = [&](int x, int y) {
    unsigned char* p = rgb + (y * 320 + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Widening repeats the top bits: 32 * 4 + 32 / 16 = 130, where a plain shift would stop at 128
  // and never bring 63 up to 255.
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{255, 0, 130}));  // 6-bit widened: 32 -> 130
  EXPECT_EQ(pixel(10, 20), (std::array<int, 3>{4, 8, 12}));   // the cursor pixel, colour FFh
  stbi_image_free(rgb);
  // Drawing the cursor into the PNG must leave the frame buffer alone, so the byte under it is
  // still 1.
  EXPECT_EQ(m.screen()[20 * 320 + 10], 1);
}

TEST(HeadlessCapture, PngOfAnotherSizeRepeatsEachPixel) {
  testing::ScratchDir dir;
  HeadlessMachine m;
  m.setVideoMode(kModeGraphics);
  m.dacWriteIndex(0);
  // Entry i gets i, 2i and 3i, each modulo 64. With the pattern below, one step right adds 7 to
  // the index and one step down adds 13, so neighbouring pixels differ in colour and sampling one
  // pixel off is noticed.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) m.dacWriteData(static_cast<std::uint8_t>((i * (c + 1)) & 0x3F));
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      m.screen()[y * kScreenWidth + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
  const auto source = m.presentedRgb();
  // One size enlarges and one shrinks. At 960 rows the factor is 4.8, so row 4 still shows source
  // row 0 and row 5 shows row 1; at 100 columns, column 99 shows source column 316.
  for (auto [w, h] : {std::pair{1280, 960}, std::pair{100, 50}}) {
    ASSERT_TRUE(m.writePng(dir.file("scaled.png"), w, h));
    int pw = 0, ph = 0, channels = 0;
    unsigned char* rgb = stbi_load(dir.file("scaled.png").c_str(), &pw, &ph, &channels, 3);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(pw, w);
    ASSERT_EQ(ph, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Multiplying before dividing keeps the fraction until the final rounding down; dividing
        // first would give 0 for every enlarged row.
        const std::size_t from =
            (std::size_t{static_cast<unsigned>(y * kScreenHeight / h)} * kScreenWidth +
             static_cast<unsigned>(x * kScreenWidth / w)) *
            3;
        const unsigned char* p = rgb + (static_cast<std::size_t>(y) * w + x) * 3;
        if (!std::equal(p, p + 3, source.begin() + static_cast<std::ptrdiff_t>(from))) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << w << "x" << h;
    stbi_image_free(rgb);
  }
  // A width of zero must be reported as failure.
  EXPECT_FALSE(m.writePng(dir.file("none.png"), 0, 200));
}

TEST(HeadlessCapture, DumpIsTheFrameBufferThenTheDac) {
  testing::ScratchDir dir;
  HeadlessMachine m;
  m.setVideoMode(kModeGraphics);
  for (std::size_t i = 0; i < kScreenBytes; ++i) m.screen()[i] = static_cast<std::uint8_t>(i);
  m.dacWriteIndex(0);
  // 256 entries of three bytes. The cast wraps at 256, a multiple of 64, so the low six bits still
  // follow i.
  for (int i = 0; i < 768; ++i) m.dacWriteData(static_cast<std::uint8_t>(i));
  // At the top left corner, a cursor drawn into the dump would alter its very first bytes.
  m.moveMouse(0, 0);
  m.mouseShow();  // the cursor is no part of the frame buffer
  ASSERT_TRUE(m.writeDump(dir.file("dump.raw")));
  std::string bytes = dir.read("dump.raw");
  ASSERT_EQ(bytes.size(), kScreenBytes + kDacBytes);
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[i]), static_cast<std::uint8_t>(i)) << i;
  }
  for (std::size_t i = 0; i < kDacBytes; ++i) {
    // The DAC keeps six bits, so the 64 written at i = 64 comes back as 0.
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[kScreenBytes + i]), i & 0x3F) << i;
  }
}

TEST(HeadlessCapture, WavIsEightKilohertzUnsignedMono) {
  testing::ScratchDir dir;
  HeadlessMachine m;
  m.voiceOpen();
  std::vector<std::uint8_t> block{10, 20, 30};
  // At 8000 samples a second, 1 ms is 8 samples. The recording advances with the delays and
  // voicePlay adds no time of its own, so the two delays make 16 samples.
  m.delayMs(1);  // 8 samples of silence first
  m.voicePlay(block);
  m.delayMs(1);
  ASSERT_TRUE(m.writeWav(dir.file("out.wav")));
  std::string wav = dir.read("out.wav");
  ASSERT_EQ(wav.size(), 44u + 16);
  // Reads an n-byte little-endian number, starting from its highest byte: 40 1F 00 00 in hex gives
  // 1F40h, or 8000.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(wav[at + i]);
    return v;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 + 16 - 8 = 52.
  EXPECT_EQ(le(4, 4), 36u + 16);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(20, 2), 1u);     // PCM
  EXPECT_EQ(le(22, 2), 1u);     // mono
  EXPECT_EQ(le(24, 4), 8000u);  // rate
  EXPECT_EQ(le(34, 2), 8u);     // bits
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le(40, 4), 16u);
  // Silence in unsigned 8-bit sound is the midpoint 80h, not 0. The block's 3 samples take the
  // start of the second millisecond and silence fills the other 5.
  std::string expect = std::string(8, '\x80') + "\x0a\x14\x1e" + std::string(5, '\x80');
  EXPECT_EQ(wav.substr(44), expect);
}

}  // namespace
}  // namespace gubbos::platform

#include "title.h"

#include <algorithm>
#include <string_view>

#include "palette.h"
#include "sprite_sheet.h"

namespace gubbos::forge {

using namespace colour;

namespace {

constexpr std::uint8_t kBand = 64;     // the scroller's background
constexpr std::uint8_t kSky0 = 65;     // 65-80 background gradient
constexpr std::uint8_t kLogo0 = 81;    // 81-88 the name, dark to light
constexpr std::uint8_t kKeyCap = 89;   // key caps
constexpr std::uint8_t kKeyText = 90;  // menu text
constexpr std::uint8_t kShadow = 91;

void MenuLine(Canvas& c, int y, std::string_view key, std::string_view what) {
  int x = 80;
  int w = TextWidth("ESC", 2) + 8;
  c.FillRect(x, y - 2, x + w, y + 15, kGrey0 + 5);
  c.HLine(x, x + w, y - 2, kGrey0 + 7);
  c.VLine(x, y - 2, y + 15, kGrey0 + 7);
  c.HLine(x, x + w, y + 15, kGrey0 + 1);
  c.VLine(x + w, y - 2, y + 15, kGrey0 + 1);
  DrawText(c, x + (w + 1 - TextWidth(key, 2)) / 2, y, key, kInk, 2);
  DrawText(c, x + w + 13, y + 1, what, kShadow, 2);
  DrawText(c, x + w + 12, y, what, kKeyText, 2);
}

}  // namespace

TitlePicture ForgeTitle() {
  Canvas c(320, 200);
  Palette pal = BasePalette();
  SetEntry(pal, kBand, {60, 58, 48});
  Ramp(pal, kSky0, 16, {{4, 2, 16}, {20, 8, 36}, {50, 20, 30}});
  Ramp(pal, kLogo0, 8, {{30, 12, 0}, {60, 44, 4}, {63, 63, 44}});
  SetEntry(pal, kKeyCap, {50, 50, 54});
  SetEntry(pal, kKeyText, {63, 60, 40});
  SetEntry(pal, kShadow, {8, 4, 12});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int t = y * 15 * 16 / 199;
      int idx = t / 16 + (t % 16 > Bayer4(x, y) ? 1 : 0);
      c.Set(x, y, static_cast<std::uint8_t>(kSky0 + std::min(15, idx)));
    }
  for (int i = 0; i < 60; ++i) {
    std::uint32_t h = Hash(i, 0, 1234);
    c.Set(static_cast<int>(h % 320), static_cast<int>((h >> 9) % 90), i % 3 ? kGrey0 + 5 : kWhite);
  }
  // the name, big, with a dark outline and a drop shadow
  std::string_view name = "GUBBOS";
  int scale = 7;
  int nx = (320 - TextWidth(name, scale)) / 2, ny = 14;
  ForTextPixels(name, [&](int px, int py) {
    c.FillRect(nx + px * scale - 2 + 4, ny + py * scale - 2 + 4, nx + px * scale + scale + 1 + 4,
               ny + py * scale + scale + 1 + 4, kShadow);
  });
  ForTextPixels(name, [&](int px, int py) {
    c.FillRect(nx + px * scale - 2, ny + py * scale - 2, nx + px * scale + scale + 1,
               ny + py * scale + scale + 1, kInk);
  });
  ForTextPixels(name, [&](int px, int py) {
    for (int y = 0; y < scale; ++y)
      for (int x = 0; x < scale; ++x) {
        int gy = py * scale + y;
        int shade = 7 - gy * 6 / (7 * scale) - ((x + y) > scale + 3 ? 1 : 0);
        if (y == 0 || x == 0) shade = 7;
        c.Set(nx + px * scale + x, ny + py * scale + y,
              static_cast<std::uint8_t>(kLogo0 + std::clamp(shade, 0, 7)));
      }
  });
  // gubbos marching along under the name
  const int frames[] = {0, 1, 15, 16, 6, 5};
  for (int i = 0; i < 6; ++i) {
    Canvas g = GubboFrame(frames[i]);
    int gx = 30 + i * 48, gy = 68;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 19; ++x)
        if (g.Get(x, y) != 0)
          c.FillRect(gx + x * 2, gy + y * 2, gx + x * 2 + 1, gy + y * 2 + 1, g.Get(x, y));
  }
  MenuLine(c, 110, "F1", "PLAY");
  MenuLine(c, 129, "F2", "INSTRUCTIONS");
  MenuLine(c, 148, "ESC", "QUIT");
  // the band the credits scroll through, with a frame around it
  c.FillRect(37, 167, 282, 188, kGrey0 + 2);
  c.FrameRect(38, 168, 281, 187, kGrey0 + 6);
  c.FrameRect(39, 169, 280, 186, kInk);
  c.FillRect(40, 170, 279, 185, kBand);
  return {c, pal};
}

}  // namespace gubbos::forge

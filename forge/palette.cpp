/*
 * Builds the 6-bit palette that the pictures start from. SetEntry writes one colour, Ramp spreads
 * a few given colours over a run of entries through SetEntry, and BasePalette uses both to fill
 * the shared block. Nothing is kept between calls: each function works on the palette handed to
 * it.
 */
#include "palette.h"

#include <vector>

namespace gubbos::forge {

// Three bytes per entry, so entry 30 fills bytes 90 to 92. Neither index nor channel is checked:
// keep channels within 0-63.
void SetEntry(Palette& palette, int index, Rgb c) {
  palette[static_cast<std::size_t>(index) * 3] = static_cast<std::uint8_t>(c.r);
  palette[static_cast<std::size_t>(index) * 3 + 1] = static_cast<std::uint8_t>(c.g);
  palette[static_cast<std::size_t>(index) * 3 + 2] = static_cast<std::uint8_t>(c.b);
}

void Ramp(Palette& palette, int first, int count, std::initializer_list<Rgb> stops) {
  std::vector<Rgb> s(stops);
  // A single entry has no length to divide by (count - 1 would be zero), so it takes the first
  // stop. At least one stop is required.
  if (s.size() == 1 || count == 1) {
    for (int i = 0; i < count; ++i) SetEntry(palette, first + i, s[0]);
    return;
  }
  int segments = static_cast<int>(s.size()) - 1;
  for (int i = 0; i < count; ++i) {
    // position in 1/1000 along the whole ramp
    int t = i * 1000 * segments / (count - 1);
    // The last entry lands exactly on the final stop, where t / 1000 equals segments; the min
    // keeps it in the last segment with f = 1000, so b is taken whole.
    int seg = std::min(t / 1000, segments - 1);
    int f = t - seg * 1000;
    const Rgb& a = s[static_cast<std::size_t>(seg)];
    const Rgb& b = s[static_cast<std::size_t>(seg) + 1];
    // The 500 rounds to nearest. Second of the eight fire entries: t = 3000 / 7 = 428, so red is
    // (22 * 572 + 52 * 428 + 500) / 1000 = 35.
    auto mix = [f](int x, int y) { return (x * (1000 - f) + y * f + 500) / 1000; };
    SetEntry(palette, first + i, {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
  }
}

Palette BasePalette() {
  Palette p{};
  // The sixteen text colours, close to the PC's; light blue is brightened so that it reads
  // on black and on the information screens' background.
  static constexpr Rgb kText[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {48, 26, 6},  {42, 42, 42},
                                    {21, 21, 21}, {30, 36, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) SetEntry(p, i, kText[i]);
  // Each count must match the range reserved in the header: eight entries from 16 end at 23, just
  // before the body colours.
  Ramp(p, colour::kGrey0, 8, {{6, 6, 8}, {56, 56, 60}});
  Ramp(p, colour::kBody0, 5, {{38, 20, 0}, {58, 44, 4}, {63, 62, 40}});
  SetEntry(p, colour::kInfoBackground, {4, 4, 16});
  SetEntry(p, colour::kOutline, {12, 6, 10});
  SetEntry(p, colour::kPureBlue, {0, 0, 63});
  SetEntry(p, colour::kLevelTitle, {36, 60, 63});
  Ramp(p, colour::kShoe0, 3, {{30, 2, 4}, {63, 28, 20}});
  SetEntry(p, colour::kInk, {3, 3, 5});
  SetEntry(p, colour::kSkinShade, {48, 30, 2});
  Ramp(p, colour::kFire0, 8, {{22, 0, 0}, {52, 10, 0}, {63, 40, 0}, {63, 63, 56}});
  Ramp(p, colour::kSteel0, 6, {{8, 10, 14}, {50, 54, 60}});
  Ramp(p, colour::kWood0, 6, {{14, 8, 3}, {56, 44, 26}});
  Ramp(p, colour::kGreen0, 4, {{4, 16, 4}, {30, 56, 20}});
  SetEntry(p, colour::kOlive, {40, 40, 10});
  SetEntry(p, colour::kPink, {63, 40, 48});
  return p;
}

}  // namespace gubbos::forge

#include "support/panel_reading.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gameplay/weapons.h"
#include "graphics/fonts.h"

namespace gubbos::testing {

namespace {

constexpr int kScreenW = platform::kScreenWidth;
constexpr int kRows = 8;
constexpr std::uint8_t kTextColour = 13;

using Strip = std::array<std::uint8_t, kRows * kScreenW>;

int Advance(char c) {
  return graphics::GlyphAdvance(graphics::PlayFont, static_cast<std::uint8_t>(c));
}

int Width(std::string_view text) {
  int width = 0;
  for (const char c : text) width += Advance(c);
  return width;
}

// The text as the panel prints it: glyph pixels in the text colour over the cleared area.
Strip Render(std::string_view text, int left) {
  Strip strip{};
  int px = left;
  for (const char c : text) {
    const std::uint8_t* glyph = &graphics::PlayFont[static_cast<std::uint8_t>(c) * 8u];
    for (int k = 0; k < kRows; ++k)
      for (int j = 0; j < 8; ++j)
        if ((glyph[k] & (1u << j)) != 0 && px + j < kScreenW)
          strip[static_cast<std::size_t>(k * kScreenW + px + j)] = kTextColour;
    px += Advance(c);
  }
  return strip;
}

// Whether columns from .. to of the area show exactly the text.
bool Shows(const ShownScreen& screen, const PanelArea& area, std::string_view text, int to) {
  const Strip strip = Render(text, area.left);
  for (int k = 0; k < kRows; ++k)
    for (int x = area.left; x <= to; ++x)
      if (screen[static_cast<std::size_t>((area.top + k) * kScreenW + x)] !=
          strip[static_cast<std::size_t>(k * kScreenW + x)])
        return false;
  return true;
}

// The number printed after the prefix, if the area shows exactly that and nothing else.
std::optional<int> ReadAfter(const ShownScreen& screen, const PanelArea& area,
                             std::string_view prefix) {
  std::string text(prefix);
  auto end = [&](const std::string& t) { return std::min(area.left + Width(t) - 1, area.right); };
  if (!prefix.empty() && !Shows(screen, area, text, end(text))) return std::nullopt;
  int value = 0, digits = 0;
  // One digit at a time: the glyph that matches its own columns exactly is the one printed.
  while (digits < 3) {
    bool found = false;
    for (char d = '0'; d <= '9' && !found; ++d) {
      const std::string next = text + d;
      if (Shows(screen, area, next, end(next))) {
        text = next;
        value = value * 10 + (d - '0');
        found = true;
      }
    }
    if (!found) break;
    ++digits;
  }
  if (digits == 0 || !Shows(screen, area, text, area.right)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WeaponLine> ReadWeaponLine(const ShownScreen& screen) {
  for (std::size_t w = 0; w < gameplay::WeaponNames.size(); ++w) {
    const std::string prefix = std::string(gameplay::WeaponNames[w]) + " : ";
    if (const auto rounds = ReadAfter(screen, kWeaponLineArea, prefix)) {
      return WeaponLine{static_cast<std::uint8_t>(w), *rounds};
    }
  }
  return std::nullopt;
}

std::optional<int> ReadOutFigure(const ShownScreen& screen) {
  return ReadAfter(screen, kOutArea, "");
}

std::optional<int> ReadInFigure(const ShownScreen& screen) {
  return ReadAfter(screen, kInArea, "");
}

}  // namespace gubbos::testing

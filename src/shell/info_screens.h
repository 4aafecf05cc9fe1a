// What F2 shows: the instructions with the weapon icons, then how to reach the makers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gubbos::shell {

struct Program;

struct TextLine {
  std::uint8_t colour;
  std::int16_t x;
  std::int16_t y;
  std::string_view text;
};

// Weapon icon w (0 machine gun .. 3 gun): its corner in PanelImage and on the screen.
inline constexpr int kIconWidth = 21;
inline constexpr int kIconHeight = 23;
inline constexpr int IconPanelX(int w) { return 8 + 25 * w; }
inline constexpr int kIconPanelY = 6;
inline constexpr int kIconScreenX = 10;
inline constexpr int IconScreenY(int w) { return 65 + 30 * w; }

extern const std::array<TextLine, 17> ContactLines;

struct InfoScreens {
  explicit InfoScreens(Program& program) : program(program) {}

  Program& program;

  void ShowInstructions();
  void DrawInstructions();
  void DrawIcon(int weapon);
  void DrawContact();
};

}  // namespace gubbos::shell

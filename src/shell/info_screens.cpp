/*
 * Paints two text pages in turn and holds each until a key is read. The first page sets the font
 * and palette, and the second draws with whatever is set, so DrawContact relies on
 * DrawInstructions having run before it. Text goes through the program's drawing object, while the
 * weapon icons are copied straight from the panel image into screen memory.
 */
#include "shell/info_screens.h"

#include <cstring>

#include "graphics/fonts.h"
#include "shell/program.h"

namespace gubbos::shell {

namespace {

// A palette index, not a shade: both pages fill with it, and it takes its look from GamePalette.
constexpr std::uint8_t kBackground = 29;

// One weapon's row: the name stands at x 40 beside the icon, and both description lines start at
// textX.
struct WeaponText {
  std::string_view name;
  std::int16_t textX;
  std::string_view first;
  std::string_view second;
};

// Entry n belongs to icon n, so the order must match the panel image. The first name is the
// longest, which is why its description starts at 130 instead of 90.
constexpr std::array<WeaponText, 4> kWeaponTexts{{
    {"Machine gun :", 130, "you have limited ammo for", "this, so don't waste bullets."},
    {"Bomb : ", 90, "this can blow up a lot of gubbos,", "but the fuse is short. "},
    {"Mine : ", 90, "watch the gubbos go sky-high ", "when they step on this one."},
    {"Gun : ", 90, "a good old hand gun, use it", "when everything else fails."},
}};

}  // namespace

// Each entry is colour, x, y, text. Two entries with the same y form one row in two colours, such
// as the pair at y 60 with x 10 and 200.
const std::array<TextLine, 17> ContactLines{{
    {10, 10, 10, "If you have comments or questions about"},
    {10, 10, 20, "the Gubbos team and their games, or if you'd"},
    {10, 10, 30, "just like to say hello, do not hesitate to "},
    {10, 10, 40, "contact us at the following addresses :"},
    {14, 10, 60, "The Gubbos team"},
    {12, 200, 60, "<-- for swapping"},
    {14, 10, 70, "See README.md in the game's"},
    {14, 10, 80, "source folder for how to reach"},
    {14, 10, 90, "us."},
    {14, 60, 110, "or"},
    {14, 10, 130, "Bug reports and ideas:"},
    {12, 200, 130, "<-- for info"},
    {12, 200, 140, " about this game"},
    {14, 10, 140, "the project's issue tracker"},
    {14, 10, 150, "is the best place to reach"},
    {14, 10, 160, "us."},
    {9, 10, 190, "Or just open an issue on the project's page!"},
}};

// Copies opaque rows, with no transparent colour. Both images are addressed with the screen width
// as row length. Weapon 3 is read from x 83, y 6 of the panel and lands at x 10, rows 155 to 177;
// a weapon outside 0 to 3 has no text row and would soon run off the screen.
void InfoScreens::DrawIcon(int weapon) {
  const std::uint8_t* panel = program.resources.PanelImage.data();
  std::uint8_t* screen = program.display.Screen();
  for (int r = 0; r < kIconHeight; ++r) {
    std::memcpy(screen + (IconScreenY(weapon) + r) * platform::kScreenWidth + kIconScreenX,
                panel + (kIconPanelY + r) * platform::kScreenWidth + IconPanelX(weapon),
                kIconWidth);
  }
}

void InfoScreens::DrawInstructions() {
  auto& draw = program.draw;
  draw.ActiveFont = graphics::InfoFont;
  draw.ClearWindow();
  program.display.SetPalette(program.resources.GamePalette);
  draw.SetColour(kBackground);
  draw.FillBox(0, 0, 319, 199);
  draw.SetColour(9);
  draw.DrawText(100, 0, "Instructions :");
  draw.SetColour(10);
  draw.DrawText(10, 10, "The object of the game is to prevent");
  draw.DrawText(10, 20, "the gubbos from reaching the computer.");
  draw.DrawText(10, 30, "If enough of them reach it, they will");
  draw.DrawText(10, 40, "destroy it and you lose. You have several");
  draw.DrawText(10, 50, "weapons you can stop them with : ");
  for (int w = 0; w < 4; ++w) {
    const WeaponText& text = kWeaponTexts[static_cast<std::size_t>(w)];
    // Text starts 5 rows below the icon's top: weapon 0 has its icon at 65 and its text at 70 and
    // 80.
    const auto y = static_cast<std::int16_t>(IconScreenY(w) + 5);
    DrawIcon(w);
    draw.DrawText(40, y, text.name);
    draw.DrawText(text.textX, y, text.first);
    draw.DrawText(text.textX, static_cast<std::int16_t>(y + 10), text.second);
  }
  draw.SetColour(14);
  draw.DrawText(100, 190, "Press any key...");
}

void InfoScreens::DrawContact() {
  auto& draw = program.draw;
  draw.SetColour(kBackground);
  // The fill starts at row 10, so the heading drawn at row 0 stays above the contact lines.
  draw.FillBox(0, 10, 319, 199);
  for (const TextLine& line : ContactLines) {
    draw.SetColour(line.colour);
    draw.DrawText(line.x, line.y, line.text);
  }
}

void InfoScreens::ShowInstructions() {
  DrawInstructions();
  // Keys typed ahead are dropped before each wait, otherwise one of them would turn the page
  // before it could be read.
  program.keyboard.FlushKeyboard();
  program.keyboard.WaitKey();
  DrawContact();
  program.keyboard.FlushKeyboard();
  program.keyboard.WaitKey();
}

}  // namespace gubbos::shell

/*
 * Draws the changing parts of the panel and runs its buttons. HandlePanelPress finds the button
 * under the mouse and either chooses a weapon or pauses, and both show the button pushed in and
 * hold up the frame loop until the mouse button is released. The chosen weapon, ammunition, counts
 * and bevel colours live in the play state shared with the rest of the game. The cursor is hidden
 * while button pixels are shifted, or its image would be shifted with them.
 */
#include "gameplay/panel.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "gameplay/weapons.h"

namespace gubbos::gameplay {

namespace {

constexpr int kScreenW = platform::kScreenWidth;

// Decimal text of a number in a caller's buffer; no allocation.
std::string_view Decimal(unsigned value, std::array<char, 8>& buffer) {
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

}  // namespace

Panel::Panel(PlayState& pl, graphics::Display& d, graphics::Draw& dr, graphics::World& w,
             input::Mouse& mo, sound::Effects& e, platform::Machine& m)
    : play(pl), display(d), draw(dr), world(w), mouse(mo), effects(e), machine(m) {}

void Panel::DrawCounts() {
  std::array<char, 8> digits{};
  draw.SetColour(0);
  // Only the digits are wiped. The labels are painted once by SetUpLevel, and this box ends at
  // column 186, just before the second label at 187.
  draw.FillBox(175, 185, 186, 192);
  draw.SetColour(13);
  draw.DrawText(175, 185, Decimal(play.OutCount, digits));
  draw.SetColour(0);
  draw.FillBox(210, 185, 238, 192);
  draw.SetColour(13);
  draw.DrawText(210, 185, Decimal(play.InCount, digits));
}

void Panel::DrawWeaponStatus() {
  // Never called with no weapon chosen; be safe if it were.
  if (play.SelectedWeapon >= WeaponNames.size()) return;
  // Three characters of separator and up to eight digits leave 21 bytes for the weapon name;
  // append does not check the space.
  std::array<char, 32> line{};
  std::size_t length = 0;
  auto append = [&](std::string_view s) {
    std::memcpy(line.data() + length, s.data(), s.size());
    length += s.size();
  };
  std::array<char, 8> digits{};
  append(WeaponNames[play.SelectedWeapon]);
  append(" : ");
  append(Decimal(play.Ammo[play.SelectedWeapon], digits));
  draw.SetColour(0);
  draw.FillBox(9, 185, 136, 192);
  draw.SetColour(13);
  draw.DrawText(9, 185, std::string_view(line.data(), length));
}

void Panel::DrawMiniMap() {
  std::uint8_t* screen = display.Screen();
  // Takes every fifth world row, 0 to 145, for screen rows 160 to 189.
  for (int i = 0; i < 30; ++i) {
    graphics::SampleMiniMapRow(world.WorldRows[static_cast<std::size_t>(5 * i)]->data(),
                               screen + (160 + i) * kScreenW + 250);
  }
  // One map pixel stands for ten world columns. At the far right, ScrollX 320, the frame spans 282
  // to 313 and just touches the edge of kMiniMapRect.
  const auto left = static_cast<std::int16_t>(250 + play.ScrollX / 10);
  draw.SetColour(12);
  draw.FrameBox(left, 160, static_cast<std::int16_t>(left + 31), 189);
}

void Panel::WaitLeftUp() {
  do {
    mouse.PollMouse();
  } while (mouse.MouseLeft);
}

// The button stays down for 100 ms so that the push can be seen. Waiting for the release then
// keeps one long click from choosing the weapon again in the next frame.
void Panel::PressWeaponButton(const PanelButton& b) {
  const PanelRect& r = b.rect;
  effects.PlaySample(b.sample);
  mouse.HideMouse();
  PressButton(r.x1, r.y1, r.x2, r.y2);
  play.SelectedWeapon = b.weapon;
  DrawWeaponStatus();
  mouse.ShowMouse();
  machine.delayMs(100);
  mouse.HideMouse();
  ReleaseButton(r.x1, r.y1, r.x2, r.y2);
  mouse.ShowMouse();
  WaitLeftUp();
}

void Panel::Pause() {
  const PanelRect& r = kPauseRect;
  mouse.HideMouse();
  PressButton(r.x1, r.y1, r.x2, r.y2);
  mouse.ShowMouse();
  // Without this wait the click that started the pause would also end it. The wait at the end
  // likewise keeps the closing click from starting a new pause.
  WaitLeftUp();
  // Only a press inside the pause button itself ends the pause.
  do {
    mouse.PollMouse();
  } while (!(mouse.MouseLeft && mouse.MouseIn(r.x1, r.y1, r.x2, r.y2)));
  mouse.HideMouse();
  ReleaseButton(r.x1, r.y1, r.x2, r.y2);
  mouse.ShowMouse();
  WaitLeftUp();
}

void Panel::HandlePanelPress() {
  for (const PanelButton& b : PanelButtons) {
    if (!mouse.MouseIn(b.rect.x1, b.rect.y1, b.rect.x2, b.rect.y2)) continue;
    if (b.weapon == kNoWeapon) {
      Pause();
    } else {
      PressWeaponButton(b);
    }
    // The button may have been let go over the view, where the crosshair stands in.
    if (mouse.MouseY < 150) mouse.HideMouse();
    // Records which side of the panel's edge the cursor state now matches, so that it is not
    // hidden or shown twice.
    play.PrevMouseY = mouse.MouseY;
    return;
  }
}

namespace {
// The moves below touch rows y1..y2 and columns x1..x2 of the screen.
bool OnScreen(int x1, int y1, int x2, int y2) {
  // The row moves in PressButton and ReleaseButton write straight to screen memory without
  // clipping, so a rectangle must lie wholly on the screen and have its corners in order.
  return x1 >= 0 && y1 >= 0 && x2 < kScreenW && y2 < platform::kScreenHeight && x1 <= x2 &&
         y1 <= y2;
}
}  // namespace

// Shifts the inside of the button one pixel right and down. For the pause button, columns 145 to
// 192 of rows 157 to 177 land on 146 to 193 of rows 158 to 178.
void Panel::PressButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!OnScreen(x1, y1, x2, y2)) return;
  std::uint8_t* screen = display.Screen();
  const int width = x2 - x1 - 1;
  if (width > 0) {
    // Works from the bottom row up, so that no row is overwritten before it has been copied.
    for (int r = y2 - 1; r >= y1 + 1; --r) {
      std::memmove(screen + (r + 1) * kScreenW + x1 + 2, screen + r * kScreenW + x1 + 1,
                   static_cast<std::size_t>(width));
    }
  }
  // Two dark lines along the top and left cover what the shift left behind and give the sunken
  // look.
  draw.SetColour(play.PanelDark);
  draw.HLine(x1, y1, x2);
  draw.DrawLine(x1, y1, x1, y2);
  draw.HLine(static_cast<std::int16_t>(x1 + 1), static_cast<std::int16_t>(y1 + 1), x2);
  draw.DrawLine(x1 + 1, y1 + 1, x1 + 1, y2);
}

// Undoes PressButton by shifting back up and left, from the top row down for the same overlap
// reason. It relies on a press before it; a second release would shift the picture again.
void Panel::ReleaseButton(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!OnScreen(x1, y1, x2, y2)) return;
  std::uint8_t* screen = display.Screen();
  const int width = x2 - x1 - 1;
  if (width > 0) {
    for (int r = y1 + 1; r <= y2 - 1; ++r) {
      std::memmove(screen + r * kScreenW + x1 + 1, screen + (r + 1) * kScreenW + x1 + 2,
                   static_cast<std::size_t>(width));
    }
  }
  // The press overwrote the bevel, so it is redrawn: light at the top and left, dark at the bottom
  // and right.
  draw.SetColour(play.PanelLight);
  draw.HLine(x1, y1, x2);
  draw.DrawLine(x1, y1, x1, y2);
  draw.SetColour(play.PanelDark);
  draw.HLine(static_cast<std::int16_t>(x1 + 1), y2, x2);
  draw.DrawLine(x2, y1 + 1, x2, y2);
}

}  // namespace gubbos::gameplay

// Building blocks of the level pictures: a 640 x 150 world in which solid shapes of named
// materials are laid out first and then painted, with a passable sky behind them and
// passable props in front.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "canvas.h"
#include "palette.h"

namespace gubbos::forge {

inline constexpr int kWorldW = 640;
inline constexpr int kWorldH = 150;

enum class Style {
  Earth,    // grass on top, soil below
  Rock,     // stone with cracks
  Brick,    // courses of bricks
  Metal,    // riveted plates
  Planks,   // wooden boards
  Stripes,  // diagonal candy stripes
  Checker,  // squares of alternating shades
  Crystal,  // faceted glassy blocks
  Sand,     // fine grain, ripples
};

struct Material {
  Style style;
  // 8 shades, dark to light, at palette entries base .. base + 7.
  int base;
  // Second ramp (grass on earth, mortar on brick ...), 8 entries, or -1.
  int accent = -1;
  std::uint32_t seed = 1;
};

struct LevelArt {
  LevelArt();

  Canvas world;
  // Material number + 1 of each solid pixel, 0 for air.
  std::vector<std::uint8_t> solid;
  Palette palette;
  std::vector<Material> materials;
  int nextRamp = colour::kSolidFirst;

  // Palette: a new 8-entry solid ramp; returns its first entry.
  int SolidRamp(std::initializer_list<Rgb> stops);
  int AddMaterial(Style style, std::initializer_list<Rgb> shades,
                  std::initializer_list<Rgb> accent = {}, std::uint32_t seed = 1);

  bool IsSolid(int x, int y) const {
    return x >= 0 && y >= 0 && x < kWorldW && y < kWorldH &&
           solid[static_cast<std::size_t>(y) * kWorldW + x] != 0;
  }
  void SetSolid(int x, int y, int material);  // material -1 clears

  // Shapes. Ground fills from the surface row to the bottom of the world.
  void Ground(int x1, int x2, int surface, int material);
  // Ground whose surface runs linearly from (x1, y1) to (x2, y2).
  void Slope(int x1, int y1, int x2, int y2, int material);
  void Block(int x1, int y1, int x2, int y2, int material);
  void Poly(std::initializer_list<int> xy, int material);
  void Ellipse(int cx, int cy, int rx, int ry, int material);
  void Clear(int x1, int y1, int x2, int y2);
  void ClearPoly(std::initializer_list<int> xy);
  void ClearEllipse(int cx, int cy, int rx, int ry);
  // Hollows out the rock under the near edge of a chasm (last solid column `edge`, surface row
  // `surface`), so that the edge is a shelf 3 rows thick. A builder who stands at the
  // edge would otherwise find that column solid under its first stair, stop at once and leave
  // a stub with a gap behind it that walkers drop through.
  void Undercut(int edge, int surface);
  // The crag on the far side of a chasm (see StairTop): columns x1..x2 from row `top` down to
  // the ground behind it (row `ground`), a rounded shoulder towards the chasm and a sheer face
  // on the far side.
  void Crag(int x1, int x2, int top, int ground, int material);

  // Paints every solid pixel from its material, every air pixel from sky(x, y), which must
  // answer 0 or 240-255.
  void Paint(const std::function<std::uint8_t(int, int)>& sky);
  // Sets a passable pixel over air only (props never change the terrain).
  void Prop(int x, int y, std::uint8_t c);
  void PropRect(int x1, int y1, int x2, int y2, std::uint8_t c);
  void PropEllipse(int cx, int cy, int rx, int ry, std::uint8_t c);
  void PropLine(int x1, int y1, int x2, int y2, std::uint8_t c);
  // Writes a solid pixel of a material shade that is already terrain (texture detail).
  void Detail(int x, int y, std::uint8_t c);

  // The computer, standing with its box top-left at (x, y); drawn in the passable
  // foreground colours so that gubbos walk into it.
  void Computer(int x, int y);
  // Gradient of passable background entries first..first+count-1 from row y1 to y2.
  static std::uint8_t Gradient(int x, int y, int y1, int y2, int first, int count);

  // Every level checks its own terrain against these before it is written.
  void CheckTerrain() const;
};

// Where the top step of a right builder's staircase lies. The builder starts at the edge of
// ground whose last column is `edge` and whose surface is row `surface`, and stops as soon as
// its front column reaches column `far`, where the far side begins. Gubbos reach the edge on
// either parity of their column, so the top lies on one of two rows (`high` <= `low`).
//
// A far side whose edge is a crag rising to between `low` - 15 and `high` + 6 catches every
// builder and every gubbo that climbs the stairs after it, and turns back anyone who walks
// the other way before they see the chasm: no second staircase is ever started from the far
// side to cross the first (the crossing is where gubbos jam for good).
struct StairTop {
  int high = 0, low = 0;
};
StairTop RightStairTop(int edge, int surface, int far);
// The top row for such a crag: a little above the staircase's top. Gubbos whose feet are
// above row 38 cannot step up any more and turn on every step, so neither may be that high.
int CragTop(const StairTop& stairs);

// The computer's colours, the same in every palette that shows it.
void ComputerColours(Palette& palette);

}  // namespace gubbos::forge

/*
 * Turns shapes into a painted level picture in stages. Materials come first and claim their
 * palette ramps; shapes then record material numbers in solid without touching world. Paint reads
 * solid and overwrites the whole of world, so props, details and the computer have to be drawn
 * after it. The two layers must agree at the end: entry 0 and entries from 224 up are passable, 1
 * to 223 are terrain, and the final check throws at a pixel that breaks this. The staircase
 * functions stand apart and only work out rows.
 */
#include "level_art.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace gubbos::forge {

using namespace colour;

LevelArt::LevelArt()
    : world(kWorldW, kWorldH),
      solid(static_cast<std::size_t>(kWorldW) * kWorldH, 0),
      palette(BasePalette()) {
  ComputerColours(palette);
}

void ComputerColours(Palette& p) {
  // Computer picks these by number: 0 to 3 are the casing from dark to light, 4 the screen, 5 and
  // 6 the dim and bright text, 7 the red lamp.
  static constexpr Rgb kComputer[8] = {{8, 8, 10}, {28, 27, 25}, {42, 41, 36}, {55, 54, 48},
                                       {2, 6, 4},  {8, 34, 12},  {30, 63, 30}, {63, 12, 8}};
  for (int i = 0; i < 8; ++i) SetEntry(p, kComputer0 + i, kComputer[i]);
}

int LevelArt::SolidRamp(std::initializer_list<Rgb> stops) {
  // Ramps are handed out upwards in blocks of 8 and are not given back, so a level that adds too
  // many materials stops here before it overwrites the computer's entries.
  if (nextRamp + 8 > kComputer0) throw std::logic_error("too many solid ramps");
  int base = nextRamp;
  Ramp(palette, base, 8, stops);
  // Shadows lean towards blue and lights towards yellow, as a painter's ramps do.
  for (int i = 0; i < 8; ++i) {
    Rgb c = GetEntry(palette, base + i);
    // Entry 0 gets red -4, green -2, blue +4; entry 4 is unchanged; entry 7 gets red +3, green +1,
    // blue -3. The clamps keep each channel within 0 to 63.
    const int warm = i - 4;  // -4 .. 3
    c.r = std::clamp(c.r + warm, 0, 63);
    c.g = std::clamp(c.g + warm / 2, 0, 63);
    c.b = std::clamp(c.b - warm, 0, 63);
    SetEntry(palette, base + i, c);
  }
  nextRamp += 8;
  return base;
}

// The result is the number that the shapes take as their material. An accent costs a second ramp
// of 8 entries; without one, accent stays -1 and the styles fall back on the main ramp.
int LevelArt::AddMaterial(Style style, std::initializer_list<Rgb> shades,
                          std::initializer_list<Rgb> accent, std::uint32_t seed) {
  Material m{style, SolidRamp(shades), -1, seed};
  if (accent.size() > 0) m.accent = SolidRamp(accent);
  materials.push_back(m);
  return static_cast<int>(materials.size()) - 1;
}

// Pixels off the world are dropped, so shapes may hang over its edges. Where shapes overlap the
// last one wins, and material -1 is stored as 0, which is air.
void LevelArt::SetSolid(int x, int y, int material) {
  if (x < 0 || y < 0 || x >= kWorldW || y >= kWorldH) return;
  solid[static_cast<std::size_t>(y) * kWorldW + x] = static_cast<std::uint8_t>(material + 1);
}

void LevelArt::Ground(int x1, int x2, int surface, int material) {
  Block(x1, surface, x2, kWorldH - 1, material);
}

void LevelArt::Slope(int x1, int y1, int x2, int y2, int material) {
  for (int x = x1; x <= x2; ++x) {
    // Equal ends would divide by zero, hence the test. The division drops fractions: from (0, 100)
    // to (10, 95), column 5 gives 100 - 25 / 10 = 98.
    int y = x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    for (int yy = y; yy < kWorldH; ++yy) SetSolid(x, yy, material);
  }
}

void LevelArt::Block(int x1, int y1, int x2, int y2, int material) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) SetSolid(x, y, material);
}

void LevelArt::Poly(std::initializer_list<int> xy, int material) {
  std::vector<int> v(xy);
  world.ForPolygon(v, [&](int x, int y) { SetSolid(x, y, material); });
}

void LevelArt::Ellipse(int cx, int cy, int rx, int ry, int material) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      // The ellipse equation is multiplied out so that no division is needed and a radius of 0
      // still gives a line; long long leaves room for the fourth-power products.
      long long dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= 1LL * rx * rx * ry * ry)
        SetSolid(x, y, material);
    }
}

void LevelArt::Clear(int x1, int y1, int x2, int y2) { Block(x1, y1, x2, y2, -1); }

void LevelArt::Undercut(int edge, int surface) {
  // The cut slants back under the shelf: it starts 3 rows below the surface at the edge itself, 7
  // rows below one column back, and 19 rows below at edge - 4.
  for (int x = edge - 4; x <= edge; ++x) Clear(x, surface + 3 + (edge - x) * 4, x, kWorldH - 1);
}

void LevelArt::Crag(int x1, int x2, int top, int ground, int material) {
  // With top 60 the first columns start at rows 63, 62 and 61, and from x1 + 3 on at row 60.
  for (int x = x1; x <= x2; ++x) Block(x, top + std::max(0, 3 - (x - x1)), x, ground - 1, material);
}

void LevelArt::ClearPoly(std::initializer_list<int> xy) { Poly(xy, -1); }

void LevelArt::ClearEllipse(int cx, int cy, int rx, int ry) { Ellipse(cx, cy, rx, ry, -1); }

namespace {

int Clamp7(int v) { return std::clamp(v, 0, 7); }

// Pebbles, clods and knots: small blobs on a jittered grid, lit from above. Answers +1 on a
// blob's upper half, -1 on its lower half and just under it, 0 elsewhere.
int Clump(int x, int y, int cellW, int cellH, std::uint32_t seed, int density) {
  // Rounds down for negative numbers too: -1 over 6 gives -1, where plain division would give 0.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int cy0 = floorDiv(y, cellH);
  // The cell row above is searched as well, because a blob's shadow reaches two rows below its
  // centre and can fall into the next cell row.
  for (int cy = cy0 - 1; cy <= cy0; ++cy) {
    // Odd rows are shifted by half a cell so that the blobs do not line up in columns.
    const int shift = (cy & 1) * cellW / 2;
    const int cx0 = floorDiv(x + shift, cellW);
    for (int cx = cx0 - 1; cx <= cx0 + 1; ++cx) {
      const std::uint32_t h = Hash(cx, cy, seed);
      // Density is the chance in a hundred that a cell holds a blob. Other bits of the same hash
      // then place and size it, so the result depends only on the cell and the seed.
      if (static_cast<int>(h % 100) >= density) continue;
      const int bx = cx * cellW - shift + static_cast<int>((h >> 8) % static_cast<unsigned>(cellW));
      const int by = cy * cellH + static_cast<int>((h >> 16) % static_cast<unsigned>(cellH));
      const int rx = 1 + static_cast<int>((h >> 24) % 2), ry = 1;
      const int dx = x - bx, dy = y - by;
      if (std::abs(dx) <= rx && dy >= -ry && dy <= ry) return dy < 0 ? 1 : (dy == 0 ? 0 : -1);
      // The shadow under a blob is one column narrower on each side than the blob.
      if (std::abs(dx) <= rx - 1 && dy == ry + 1) return -1;
    }
  }
  return 0;
}

}  // namespace

void LevelArt::Paint(const std::function<std::uint8_t(int, int)>& sky) {
  // depth below the surface, per column
  std::vector<int> depth(solid.size(), 0);
  // The count restarts after every air pixel, so the floor of a cave has depth 0 and gets a lit
  // top edge just like the open surface. Air itself ends up at -1.
  for (int x = 0; x < kWorldW; ++x) {
    int d = 0;
    for (int y = 0; y < kWorldH; ++y) {
      d = IsSolid(x, y) ? d + 1 : 0;
      depth[static_cast<std::size_t>(y) * kWorldW + x] = d - 1;
    }
  }
  for (int y = 0; y < kWorldH; ++y)
    for (int x = 0; x < kWorldW; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * kWorldW + x;
      if (!solid[i]) {
        std::uint8_t c = sky(x, y);
        world.Set(x, y, c);
        continue;
      }
      const Material& m = materials[solid[i] - 1u];
      int d = depth[i];
      // IsSolid answers false outside the world, so without the border tests the picture's edges
      // would be shaded as if they were cliffs.
      bool airLeft = !IsSolid(x - 1, y) && x > 0;
      bool airRight = !IsSolid(x + 1, y) && x < kWorldW - 1;
      bool airBelow = !IsSolid(x, y + 1) && y < kWorldH - 1;
      int s = SmoothNoise(x, y, 7, m.seed + 5);
      int shade = 4;
      int base = m.base;
      switch (m.style) {
        case Style::Earth: {
          // The noise is read at row 0, so the thickness is fixed for each column: the accent
          // layer reaches down to depth 3, 4 or 5 and its lower edge looks ragged.
          int fringe = Noise8(x, 0, m.seed + 9) % 3;
          if (m.accent >= 0 && d <= 3 + fringe) {
            base = m.accent;
            shade = d == 0 ? 7 : (d == 1 ? 6 : 4 - (d > 3) - (SmoothNoise(x, y, 2, m.seed) < 80));
          } else {
            // Soil loses one shade for every 20 rows of depth, and no more than three, since depth
            // counts only up to 60.
            shade = 4 + (s - 128) / 50 - std::min(d, 60) / 20 + Clump(x, y, 9, 6, m.seed, 45);
          }
          break;
        }
        case Style::Rock: {
          // Cracks follow the contour where this noise passes through 124 to 132, which gives thin
          // winding lines. The top two rows are set last and so cover them.
          int cell = SmoothNoise(x, y, 9, m.seed + 17);
          shade = 3 + (s - 100) / 40 + (cell > 150 ? 1 : 0) - (d > 40 ? 1 : 0);
          if (std::abs(cell - 128) < 5) shade = 2;  // cracks
          shade += Clump(x, y, 11, 7, m.seed + 3, 35);
          if (d == 0)
            shade = 6 + (SmoothNoise(x, 0, 4, m.seed) > 128);
          else if (d == 1)
            shade = 5;
          break;
        }
        case Style::Brick: {
          // Courses are 5 rows high and bricks 12 columns wide, mortar included, with odd courses
          // shifted by half a brick. The added 1000 and 1200 are multiples of 5 and 12, so they
          // keep the remainders positive without moving the pattern.
          int row = (y + 1000) / 5;
          int off = (row & 1) * 6;
          bool mortar = (y + 1000) % 5 == 4 || (x + off + 1200) % 12 == 11;
          if (mortar) {
            base = m.accent >= 0 ? m.accent : m.base;
            shade = m.accent >= 0 ? 3 : 1;
          } else {
            int brick = static_cast<int>(Hash((x + off + 1200) / 12, row, m.seed) % 3);
            shade = 3 + brick + ((x + off + 1200) % 12 == 0 || (y + 1000) % 5 == 0 ? 1 : 0) -
                    (SmoothNoise(x, y, 2, m.seed) < 50 ? 1 : 0);
          }
          if (d == 0) shade = 7;
          break;
        }
        case Style::Metal: {
          // Plates are 16 by 10 pixels. Later tests win, so a corner on both a lit and a shaded
          // edge comes out dark.
          int px = (x + 1600) % 16, py = (y + 1000) % 10;
          shade = 4;
          if (px == 0 || py == 0) shade = 6;
          if (px == 15 || py == 9) shade = 2;
          if ((px == 2 || px == 13) && (py == 2 || py == 7)) shade = 7;
          if (SmoothNoise(x, y, 3, m.seed) < 40) shade -= 1;
          if (d == 0) shade = 7;
          break;
        }
        case Style::Planks: {
          int py = (y + 1000) % 4;
          // Each board is 4 rows high and gets its own joint position, repeated every 37 columns:
          // seam 3 puts joints at columns 16, 53 and so on.
          int seam = static_cast<int>(Hash(0, (y + 1000) / 4, m.seed) % 37);
          // Multiplying y by 6 makes the noise change faster down than across, which draws the
          // grain out along the board.
          shade = py == 3 ? 1 : 4 + (SmoothNoise(x * 1, y * 6, 9, m.seed) - 128) / 60;
          if (((x + seam * 7) % 37) == 0) shade = 1;
          if (py == 0) shade += 1;
          if (d == 0) shade = 6;
          break;
        }
        case Style::Stripes: {
          // Pixels with the same x + y share a band, so the stripes slant, each 5 columns wide.
          int band = ((x + y + 4000) / 5) % 2;
          base = band && m.accent >= 0 ? m.accent : m.base;
          shade = 4 + (SmoothNoise(x, y, 3, m.seed) < 70 ? -1 : 0);
          if (d == 0)
            shade = 7;
          else if (d == 1)
            shade = 6;
          break;
        }
        case Style::Checker: {
          // toy building blocks, lit on the top and left edge
          const int row = (y + 1600) / 8;
          // Blocks are 16 by 8, with odd rows shifted by half a block. A pixel on both a lit and a
          // shaded edge gets +2 and -2 and stays at shade 4.
          const int bx = (x + 1600 + (row & 1) * 8) % 16, by = (y + 1600) % 8;
          int band = (((x + 1600 + (row & 1) * 8) / 16) + row) % 2;
          base = band && m.accent >= 0 ? m.accent : m.base;
          shade = 4 + ((bx == 0 || by == 0) ? 2 : 0) - ((bx == 15 || by == 7) ? 2 : 0);
          if (d == 0) shade = 7;
          break;
        }
        case Style::Crystal: {
          // The noise is sampled on axes turned by 45 degrees and cut into steps of 32, which
          // makes flat slanted facets. The remainder wraps the steps into shades 2 to 6, so step 6
          // gives shade 3.
          int f = (SmoothNoise(x + y, y - x, 11, m.seed) / 32);
          shade = 2 + f % 5;
          if (((x * 3 + y * 2) % 23) == 0) shade = 7;
          if (d == 0) shade = 7;
          break;
        }
        case Style::Sand: {
          // The noise bends the ripples: where s is 128 the offset is 4, and rows 2, 8 and 14 are
          // darkened.
          shade = 4 + Clump(x, y, 7, 5, m.seed, 40) + ((y + (s >> 5)) % 6 == 0 ? -1 : 0);
          if (d == 0) shade = 6;
          break;
        }
      }
      // Cliff sides are lit on the left and shaded on the right, except in the accent layer on
      // earth. Depth 0 is left out so that the top edge keeps its own shade.
      if (m.style != Style::Earth || base != m.accent) {
        if (airLeft && d > 0) shade += 1;
        if (airRight && d > 0) shade -= 1;
      }
      if (airBelow && d > 0) shade -= 2;
      // The clamp matters because the steps above can add up past either end; an unclamped shade
      // would land in another material's ramp.
      world.Set(x, y, static_cast<std::uint8_t>(base + Clamp7(shade)));
    }
}

void LevelArt::Prop(int x, int y, std::uint8_t c) {
  // The colour is checked before the position, so a wrong entry throws even where the pixel would
  // be clipped or hidden by terrain. Entry 0 is allowed and puts back the empty sky.
  if (c != 0 && c < 224) throw std::logic_error("props must be passable");
  if (x >= 0 && y >= 0 && x < kWorldW && y < kWorldH && !IsSolid(x, y)) world.Set(x, y, c);
}

void LevelArt::PropRect(int x1, int y1, int x2, int y2, std::uint8_t c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Prop(x, y, c);
}

void LevelArt::PropEllipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      long long dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx <= 1LL * rx * rx * ry * ry) Prop(x, y, c);
    }
}

void LevelArt::PropLine(int x1, int y1, int x2, int y2, std::uint8_t c) {
  // The line goes to a scratch canvas first, so that each of its pixels passes through Prop and
  // terrain still hides it. The scan covers only the box around the two ends, in whichever order
  // they come.
  Canvas tmp(kWorldW, kWorldH);
  tmp.Line(x1, y1, x2, y2, 1);
  for (int y = std::max(0, std::min(y1, y2)); y <= std::min(kWorldH - 1, std::max(y1, y2)); ++y)
    for (int x = std::max(0, std::min(x1, x2)); x <= std::min(kWorldW - 1, std::max(x1, x2)); ++x)
      if (tmp.Get(x, y)) Prop(x, y, c);
}

void LevelArt::Detail(int x, int y, std::uint8_t c) {
  // The counterpart of Prop: only entries 1 to 223 are accepted, and pixels over air or off the
  // world are skipped.
  if (c == 0 || c >= 224) throw std::logic_error("terrain detail must be solid");
  if (IsSolid(x, y)) world.Set(x, y, c);
}

std::uint8_t LevelArt::Gradient(int x, int y, int y1, int y2, int first, int count) {
  // ordered dither between neighbouring entries
  // Flat bands with a short dithered seam between them, the dither two pixels wide.
  int span = std::max(1, y2 - y1);
  // Position in sixteenths of a colour step. Over 32 rows with 3 entries, row 8 gives t = 8 and a
  // threshold of 8, an even mix; row 4 gives threshold 0, the plain first entry, and row 12 gives
  // 16, the plain second.
  int t = std::clamp(y - y1, 0, span) * (count - 1) * 16 / span;
  int idx = t / 16;
  int f = std::clamp((t % 16 - 8) * 3 + 8, 0, 16);
  // Halving x makes the dither two pixels wide, and the index test keeps the result from passing
  // the last entry.
  if (f > Bayer4(x / 2, y) && idx < count - 1) ++idx;
  return static_cast<std::uint8_t>(first + idx);
}

// The drawing is 41 columns by 46 rows, so it stands on a surface at row y0 + 46. Later rectangles
// cover earlier ones: each body is filled first and its edges and fittings go on top.
void LevelArt::Computer(int x0, int y0) {
  auto put = [&](int x, int y, int k) {
    int wx = x0 + x, wy = y0 + y;
    if (wx < 0 || wy < 0 || wx >= kWorldW || wy >= kWorldH) return;
    // Drawing over terrain would leave a passable colour on a solid pixel, so a badly placed
    // computer stops the build here.
    if (IsSolid(wx, wy)) throw std::logic_error("the computer must stand in the open");
    world.Set(wx, wy, static_cast<std::uint8_t>(kComputer0 + k));
  };
  auto rect = [&](int x1, int y1, int x2, int y2, int k) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) put(x, y, k);
  };
  // monitor
  rect(4, 0, 36, 26, 2);
  // Light comes from the upper left: shade 3 on the top and left edges, 1 on the right and bottom.
  rect(4, 0, 36, 0, 3);
  rect(4, 0, 4, 26, 3);
  rect(36, 1, 36, 26, 1);
  rect(5, 26, 36, 26, 1);
  rect(3, 0, 3, 26, 0);
  rect(37, 0, 37, 26, 0);
  rect(7, 3, 33, 21, 0);
  rect(8, 4, 32, 20, 4);
  // screen text: glowing lines of a program running
  static constexpr int kLine[6] = {18, 11, 22, 15, 8, 20};
  for (int i = 0; i < 6; ++i) {
    int len = kLine[i];
    // About one column in five is left dark as a gap between words, and the first three columns of
    // a line are brighter.
    for (int x = 0; x < len; ++x)
      if (Hash(x, i, 7) % 5 != 0) put(10 + x, 6 + i * 2, x < 3 ? 6 : 5);
  }
  rect(10, 18, 11, 18, 6);  // cursor
  rect(30, 23, 31, 24, 7);  // power lamp
  rect(25, 23, 28, 23, 1);
  // neck
  rect(15, 27, 25, 29, 1);
  rect(16, 27, 24, 28, 2);
  // system unit
  rect(0, 30, 40, 43, 2);
  rect(0, 30, 40, 30, 3);
  rect(0, 30, 0, 43, 3);
  rect(40, 31, 40, 43, 1);
  rect(1, 43, 40, 43, 1);
  rect(3, 33, 17, 35, 1);  // floppy drive
  rect(4, 34, 16, 34, 0);
  rect(3, 38, 17, 40, 1);
  rect(4, 39, 16, 39, 0);
  for (int x = 22; x <= 37; x += 3) rect(x, 34, x, 40, 1);  // vents
  rect(20, 41, 21, 41, 7);
  // feet
  rect(2, 44, 6, 45, 0);
  rect(34, 44, 38, 45, 0);
}

StairTop RightStairTop(int edge, int surface, int far) {
  // A walker sees the chasm when its front column (X + 14) first lies past the edge, and the
  // builder starts 4 columns back; each stair is 3 columns on and 2 rows up.
  auto top = [&](int x) {
    x -= 4;
    int steps = 0;
    // At least one step is always counted. The climb ends when the front column reaches the far
    // side or when the stairs come too near the top of the world.
    do {
      x += 3;
      ++steps;
    } while (x + 14 < far && surface - 19 - 2 * steps > 10);
    return surface - 2 * steps;
  };
  // These are the two columns, one of each parity, from which the chasm is first seen. With edge
  // 100, surface 100 and far 131 they take 12 and 11 steps and end on rows 76 and 78, so high is
  // 76 and low is 78.
  const int a = top(edge + 1 - 14), b = top(edge + 2 - 14);
  return {std::min(a, b), std::max(a, b)};
}

int CragTop(const StairTop& stairs) {
  // The two tops differ by one step at most, so 3 rows above the higher one stays within the range
  // given for the crag: tops 76 and 78 give row 73, between 63 and 82.
  const int top = stairs.high - 3;
  if (top < 38) throw std::logic_error("a staircase climbs too high to walk on");
  return top;
}

void LevelArt::CheckTerrain() const {
  for (int y = 0; y < kWorldH; ++y)
    for (int x = 0; x < kWorldW; ++x) {
      std::uint8_t c = world.Get(x, y);
      bool passable = c == 0 || c >= 224;
      // Equality catches both faults at once: a solid pixel in a passable colour, and an air pixel
      // in a terrain colour.
      if (passable == IsSolid(x, y))
        throw std::logic_error("terrain colour mismatch at " + std::to_string(x) + "," +
                               std::to_string(y));
    }
}

}  // namespace gubbos::forge

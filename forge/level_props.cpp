/*
 * Draws scenery over a painted level, pixel by pixel through LevelArt::Prop, so terrain stays in
 * front and its shape does not change. Paint has to run first, since it would wipe the scenery
 * out, and later pieces cover earlier ones. Colours must be passable entries, or Prop throws.
 * Shapes vary through hashes and noise of position and seed, so the same arguments give the same
 * picture.
 */
#include "level_props.h"

#include <algorithm>
#include <cstdlib>

namespace gubbos::forge {

// Returns y itself if that pixel is already solid, and kWorldH if the column has no ground from
// there down or lies outside the world.
int SurfaceBelow(const LevelArt& art, int x, int y) {
  for (int r = std::max(0, y); r < kWorldH; ++r)
    if (art.IsSolid(x, r)) return r;
  return kWorldH;
}

// Uses two consecutive entries from trunk and three from crown, dark to light.
void BackTree(LevelArt& art, int x, int ground, int height, int crownR, std::uint8_t trunk,
              std::uint8_t crown, std::uint32_t seed) {
  int top = ground - height;
  for (int y = top; y < ground; ++y) {
    int w = 2 + (ground - y) / 18;
    for (int dx = -w; dx <= w; ++dx) art.Prop(x + dx, y, dx < 0 ? trunk + 1 : trunk);
  }
  // branches
  art.PropLine(x, top + height / 3, x - crownR / 2, top + height / 6, trunk);
  art.PropLine(x, top + height / 2, x + crownR / 2, top + height / 4, trunk);
  // Nine overlapping discs form the crown. With crownR 10 their centres lie within 10 columns of x
  // and 5 rows of top, and their radii run from 5 to 10.
  for (int i = 0; i < 9; ++i) {
    std::uint32_t h = Hash(i, static_cast<int>(seed), 99);
    int cx = x + static_cast<int>(h % static_cast<std::uint32_t>(crownR * 2 + 1)) - crownR;
    int cy = top + static_cast<int>((h >> 8) % static_cast<std::uint32_t>(crownR + 1)) - crownR / 2;
    int r = crownR / 2 + static_cast<int>((h >> 16) % static_cast<std::uint32_t>(crownR / 2 + 1));
    for (int yy = cy - r; yy <= cy + r; ++yy)
      for (int xx = cx - r; xx <= cx + r; ++xx) {
        int dx = xx - cx, dy = yy - cy;
        if (dx * dx + dy * dy > r * r) continue;
        // Positive towards the upper left, where the light comes from; the noise roughens the
        // borders between the three shades.
        int light = -dx - dy + (SmoothNoise(xx, yy, 3, seed) - 128) / 12;
        std::uint8_t c = light > r / 2 ? crown + 2 : (light > -r / 3 ? crown + 1 : crown);
        art.Prop(xx, yy, c);
      }
  }
}

void Tufts(LevelArt& art, int x1, int x2, std::uint8_t c1, std::uint8_t c2, std::uint32_t seed) {
  for (int x = x1; x <= x2; ++x) {
    // The search starts at row 0, so only the topmost surface of a column grows grass and cave
    // floors stay bare.
    int ground = SurfaceBelow(art, x, 0);
    if (ground >= kWorldH) continue;
    // only on open ground
    std::uint32_t h = Hash(x, 3, seed);
    int len = static_cast<int>(h % 5);
    // Three of the seven remainders leave the column bare; the others grow 0 to 4 rows.
    if (h % 7 < 3) continue;
    for (int i = 1; i <= len; ++i) {
      int y = ground - i;
      if (y < 0 || art.IsSolid(x, y)) break;
      art.Prop(x + ((h >> 8) % 3 == 0 && i > 2 ? 1 : 0), y, i <= 1 ? c1 : c2);
    }
  }
}

void Bush(LevelArt& art, int cx, int ground, int r, std::uint8_t c1, std::uint8_t c2) {
  for (int y = ground - r; y < ground; ++y)
    for (int x = cx - r * 2; x <= cx + r * 2; ++x) {
      // Doubling dy gives half an ellipse, 2r columns to each side and r rows high, resting on the
      // ground.
      int dx = (x - cx), dy = (y - ground) * 2;
      if (dx * dx + dy * dy > 4 * r * r) continue;
      bool light = (Noise8(x / 2, y / 2, 7) > 150) && dy < -r;
      art.Prop(x, y, light ? c2 : c1);
    }
}

void Cloud(LevelArt& art, int cx, int cy, int w, std::uint8_t body, std::uint8_t light,
           std::uint32_t seed) {
  for (int i = 0; i < 6; ++i) {
    std::uint32_t h = Hash(i, 1, seed);
    int x = cx - w / 2 + static_cast<int>(h % static_cast<std::uint32_t>(w));
    int r = 3 + static_cast<int>((h >> 8) % 5);
    int y = cy - static_cast<int>((h >> 16) % 3);
    // Stopping at half the radius below the centre flattens the underside of each puff.
    for (int yy = y - r; yy <= y + r / 2; ++yy)
      for (int xx = x - r * 2; xx <= x + r * 2; ++xx) {
        int dx = xx - x, dy = (yy - y) * 2;
        if (dx * dx + dy * dy > 4 * r * r) continue;
        art.Prop(xx, yy, dy < -r ? light : body);
      }
  }
}

void Hills(LevelArt& art, int base, int amplitude, int cell, std::uint8_t c, std::uint32_t seed,
           std::uint8_t top) {
  for (int x = 0; x < kWorldW; ++x) {
    // A second, finer noise adds about a quarter of the amplitude, so the ridges are not plain
    // waves.
    int h = base - SmoothNoise(x, 0, cell, seed) * amplitude / 255 -
            SmoothNoise(x, 7, cell / 3 + 1, seed + 1) * amplitude / 1024;
    for (int y = h; y < kWorldH; ++y) {
      if (art.IsSolid(x, y)) continue;
      art.Prop(x, y, (top != 0 && y < h + 2) ? top : c);
    }
  }
}

}  // namespace gubbos::forge

// What the sprites must show a player: the reticle leaves a hit visible, a hit gubbo bursts,
// the explosion ends in smoke, the finale's gubbos hold guns, and the light stays on one side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "forge/forge_data.h"
#include "gameplay/resources.h"
#include "palette.h"

namespace gubbos::forge::testing {
namespace {

struct Cell {
  const DecodedGrf& sheet;
  gameplay::SheetPlace place;
  int w, h;
  int at(int x, int y) const {
    return sheet.pixels[static_cast<std::size_t>(place.Y + y) * 320 +
                        static_cast<std::size_t>(place.X + x)];
  }
  int Count(const std::function<bool(int)>& wanted) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += wanted(at(x, y)) ? 1 : 0;
    return n;
  }
  // Mean distance of the drawn pixels from a point.
  double Spread(double cx, double cy) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != 0) {
          sum += std::hypot(x - cx, y - cy);
          ++n;
        }
    return n ? sum / n : 0;
  }
};

Cell Gubbo(const DecodedGrf& sheet, int k) {
  return {sheet, gameplay::GubboFramePlaces[static_cast<std::size_t>(k)], 19, 19};
}

bool IsFire(int c) { return c >= colour::kFire0 && c < colour::kFire0 + 8; }
bool IsGrey(int c) { return c >= colour::kGrey0 && c < colour::kGrey0 + 8; }
bool IsSteel(int c) { return c >= colour::kSteel0 && c < colour::kSteel0 + 6; }
bool IsRed(int c) { return c == colour::kRed || c == colour::kLightRed || c == colour::kPink; }

TEST(ForgeSprites, TheReticleLeavesItsCentreFreeAndReadsOnAnyGround) {
  const DecodedGrf sheet = Picture("gubbos.grf");
  const Cell reticle{sheet, gameplay::CrosshairPlace, 19, 19};
  // The point that hits, and the pixels around it, show what is under it.
  for (int y = 8; y <= 10; ++y)
    for (int x = 8; x <= 10; ++x) EXPECT_EQ(reticle.at(x, y), 0) << x << "," << y;
  // Light lines edged in dark: one of the two stands out on every background.
  EXPECT_GT(reticle.Count([](int c) { return c == colour::kWhite; }), 20);
  EXPECT_GT(reticle.Count([](int c) { return c == colour::kInk; }), 20);
  // Nothing red that a red or pink level would swallow.
  EXPECT_EQ(reticle.Count(IsRed), 0);
  // Most of a gubbo's body inside the ring stays uncovered: at most a fifth of it.
  int covered = 0;
  for (int y = 4; y <= 14; ++y)
    for (int x = 4; x <= 14; ++x) covered += reticle.at(x, y) != 0 && std::hypot(x - 9, y - 9) <= 5;
  EXPECT_LE(covered, 16);
}

TEST(ForgeSprites, AHitGubboBurstsOutwards) {
  const DecodedGrf sheet = Picture("gubbos.grf");
  const double standing = Gubbo(sheet, 15).Spread(9, 10);
  const double first = Gubbo(sheet, 7).Spread(9, 10);
  const double second = Gubbo(sheet, 8).Spread(9, 10);
  EXPECT_GT(first, standing);
  EXPECT_GT(second, first + 1);
  // Pieces, not a ghost: the second frame is not a checkerboard of single pixels.
  const Cell c = Gubbo(sheet, 8);
  int checker = 0;
  for (int y = 1; y < 18; ++y)
    for (int x = 1; x < 18; ++x)
      checker += c.at(x, y) != 0 && c.at(x - 1, y) == 0 && c.at(x + 1, y) == 0 &&
                 c.at(x, y - 1) == 0 && c.at(x, y + 1) == 0 && c.at(x - 1, y - 1) != 0 &&
                 c.at(x + 1, y + 1) != 0;
  EXPECT_LT(checker, 3);
}

TEST(ForgeSprites, TheExplosionBurnsAndEndsInSmoke) {
  const DecodedGrf sheet = Picture("gubbos.grf");
  std::array<int, 3> fire{}, smoke{}, size{};
  for (std::size_t k = 0; k < 3; ++k) {
    const Cell e{sheet, gameplay::ExplosionFramePlaces[k], 49, 39};
    fire[k] = e.Count(IsFire);
    smoke[k] = e.Count(IsGrey);
    size[k] = e.Count([](int c) { return c != 0; });
  }
  EXPECT_LT(size[0], size[1]);
  EXPECT_GT(fire[0], 10 * smoke[0]);
  EXPECT_GT(fire[1], 10 * smoke[1]);
  EXPECT_GT(smoke[2], 3 * fire[2]) << "the third frame is smoke";
  EXPECT_GT(fire[2], 0) << "with the fire still glowing in it";
}

TEST(ForgeSprites, TheFinalesGubbosHoldGuns) {
  const DecodedGrf sheet = Picture("gubbos.grf");
  for (int k : {13, 14}) {
    EXPECT_GE(Gubbo(sheet, k).Count(IsSteel), 10) << k;
    EXPECT_GE(Gubbo(sheet, k).Count([](int c) { return c == colour::kInk; }), 6) << k;
  }
  // the shot goes off in one of the two frames
  EXPECT_GT(Gubbo(sheet, 14).Count(IsFire), Gubbo(sheet, 13).Count(IsFire) + 5);
}

// Walking left is walking right mirrored, but lit from the same upper left.
TEST(ForgeSprites, GubbosAreLitFromTheUpperLeftWhicheverWayTheyWalk) {
  const DecodedGrf sheet = Picture("gubbos.grf");
  for (auto [right, left] : {std::pair{0, 6}, {1, 4}, {2, 5}, {10, 11}}) {
    for (int k : {right, left}) {
      const Cell g = Gubbo(sheet, k);
      int litLeft = 0, litRight = 0;
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
          if (g.at(x, y) == colour::kBody0 + 4) (x < 9 ? litLeft : litRight) += 1;
      EXPECT_GT(litLeft, litRight) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace gubbos::forge::testing

#include "title.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <vector>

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
constexpr std::uint8_t kLogoRim = 92;   // the name's outline, a dark brown of its ramp
constexpr std::uint8_t kKeyShade = 93;  // the menu text's lower half

// ---- lettering drawn as strokes of a round pen

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;

Stroke Arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg) {
  Stroke s;
  const int steps = 28;
  for (int i = 0; i <= steps; ++i) {
    const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * 3.14159265358979 / 180;
    s.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  return s;
}

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

double Distance(Point p, const std::vector<Stroke>& strokes) {
  double d = 1e9;
  for (const Stroke& s : strokes)
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      d = std::min(d, SegmentDistance(p, s[i], s[i + 1]));
  return d;
}

// The letters of the name in a box 34 wide and 44 high, as centre lines of the pen.
std::vector<Stroke> Letter(char ch) {
  switch (ch) {
    case 'G':
      return {Arc(17, 22, 15, 19, 40, 320), {{32, 26}, {32, 36}}, {{20, 26}, {32, 26}}};
    case 'U':
      return {{{2, 3}, {2, 27}}, {{32, 3}, {32, 27}}, Arc(17, 27, 15, 14, 180, 360)};
    case 'B': {
      std::vector<Stroke> b = {
          {{3, 3}, {3, 41}}, {{3, 3}, {19, 3}}, {{3, 21}, {21, 21}}, {{3, 41}, {21, 41}}};
      b.push_back(Arc(19, 12, 10, 9, 90, -90));
      b.push_back(Arc(21, 31, 11, 10, 90, -90));
      return b;
    }
    case 'O':
      return {Arc(17, 22, 15, 19, 0, 360)};
    case 'S':
      return {Arc(17, 12, 14, 9.5, 20, 270), Arc(17, 31, 14, 10, 90, -160)};
    default:
      return {};
  }
}

// The name in gold: lit from above with a bright bevel on the upper left edges and a dark one
// on the lower right, an outline in a dark shade of the gold and a drop shadow.
void DrawName(Canvas& c, std::string_view name, int x0, int y0) {
  constexpr double kPen = 5.5;
  constexpr int kAdvance = 47;
  std::vector<std::vector<Stroke>> letters;
  for (char ch : name) letters.push_back(Letter(ch));
  const int w = kAdvance * static_cast<int>(name.size()), h = 44 + 16;
  auto dist = [&](double x, double y) {
    double d = 1e9;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const double lx = x - x0 - static_cast<double>(i) * kAdvance - kPen;
      if (lx < -kPen - 4 || lx > 34 + kPen + 4) continue;
      d = std::min(d, Distance({lx, y - y0 - kPen}, letters[i]));
    }
    return d;
  };
  const int top = y0, bottom = y0 + 44 + 2 * static_cast<int>(kPen);
  for (int y = y0 - 4; y < y0 + h; ++y)
    for (int x = x0 - 4; x < x0 + w; ++x) {
      const double d = dist(x + 0.5, y + 0.5);
      if (d <= kPen) {
        // light: the height in the letter, and the edge the pixel sits on
        double shade = 7.0 - 5.0 * (y - top) / (bottom - top);
        const double edge = kPen - d;
        if (edge < 1.6) {
          const double gx = dist(x + 1.5, y + 0.5) - dist(x - 0.5, y + 0.5);
          const double gy = dist(x + 0.5, y + 1.5) - dist(x + 0.5, y - 0.5);
          // the pen's outward normal is the gradient; up and left face the light
          const double facing = -(gx + 1.4 * gy);
          shade += facing > 0.3 ? 1.5 : (facing < -0.3 ? -2.0 : 0);
        }
        c.Set(x, y, static_cast<std::uint8_t>(kLogo0 + std::clamp(static_cast<int>(shade), 0, 7)));
      } else if (d <= kPen + 1.5) {
        c.Set(x, y, kLogoRim);
      } else if (dist(x - 3.5, y - 3.5) <= kPen + 1.5) {
        c.Set(x, y, kShadow);
      }
    }
}

// ---- text smoothed to twice its size: each pixel of the small font becomes four, and the
// stair steps of its diagonals are filled in (the EPX rule).
Canvas DoubledText(std::string_view text) {
  Canvas small(TextWidth(text) + 2, 9);
  ForTextPixels(text, [&](int px, int py) { small.Set(px + 1, py + 1, 1); });
  Canvas big(small.width * 2, small.height * 2);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      const int p = small.Get(x, y);
      const int a = small.Get(x, y - 1), b = small.Get(x + 1, y), cc = small.Get(x - 1, y),
                d = small.Get(x, y + 1);
      int e0 = p, e1 = p, e2 = p, e3 = p;
      if (!p) {
        // an empty pixel in the inside corner of two set neighbours gets that corner filled
        e0 = cc && a && !d && !b;
        e1 = a && b && !cc && !d;
        e2 = cc && d && !a && !b;
        e3 = d && b && !a && !cc;
      }
      big.Set(2 * x, 2 * y, static_cast<std::uint8_t>(e0));
      big.Set(2 * x + 1, 2 * y, static_cast<std::uint8_t>(e1));
      big.Set(2 * x, 2 * y + 1, static_cast<std::uint8_t>(e2));
      big.Set(2 * x + 1, 2 * y + 1, static_cast<std::uint8_t>(e3));
    }
  return big;
}

// Smoothed text in two tones, light above and shaded below, with a shadow.
void DrawMenuText(Canvas& c, int x, int y, std::string_view text, std::uint8_t light,
                  std::uint8_t shade, std::uint8_t shadow) {
  const Canvas t = DoubledText(text);
  for (int ty = 0; ty < t.height; ++ty)
    for (int tx = 0; tx < t.width; ++tx)
      if (t.Get(tx, ty) && shadow) c.Set(x + tx - 2 + 1, y + ty - 2 + 1, shadow);
  for (int ty = 0; ty < t.height; ++ty)
    for (int tx = 0; tx < t.width; ++tx)
      if (t.Get(tx, ty)) c.Set(x + tx - 2, y + ty - 2, ty - 2 < 7 ? light : shade);
}

void MenuLine(Canvas& c, int y, std::string_view key, std::string_view what) {
  int x = 80;
  int w = TextWidth("ESC", 2) + 8;
  c.FillRect(x, y - 2, x + w, y + 15, kGrey0 + 5);
  c.HLine(x, x + w, y - 2, kGrey0 + 7);
  c.VLine(x, y - 2, y + 15, kGrey0 + 7);
  c.HLine(x, x + w, y + 15, kGrey0 + 1);
  c.VLine(x + w, y - 2, y + 15, kGrey0 + 1);
  c.HLine(x + 1, x + w - 1, y + 14, kGrey0 + 3);
  DrawMenuText(c, x + (w + 1 - TextWidth(key, 2)) / 2, y, key, kInk, kInk, 0);
  DrawMenuText(c, x + w + 12, y, what, kKeyText, kKeyShade, kShadow);
}

// ---- a gubbo drawn at twice the sprites' size, with the detail that size allows

enum class Look { WalkRight, Wave, Whistle, Rifle, WalkLeft, Jump };

void BigGubbo(Canvas& c, int x0, int y0, Look look) {
  // (x0, y0): top-left of a 40 x 44 box; the feet stand on its bottom row.
  const bool left = look == Look::WalkLeft;
  const int dir = left ? -1 : 1;
  const bool front = look == Look::Wave || look == Look::Whistle || look == Look::Rifle;
  Canvas g(40, 44);
  const int cx = 20, cy = look == Look::Jump ? 20 : 24, r = 11;
  auto arm = [&](int hx, int hy) {
    const int sx = hx < cx ? cx - r + 3 : cx + r - 3;
    for (int t = 0; t <= 8; ++t) {
      int ax = sx + (hx - sx) * t / 8, ay = cy + 2 + (hy - cy - 2) * t / 8;
      g.FillRect(ax - 1, ay - 1, ax, ay, kBody0 + 1);
    }
  };
  auto hand = [&](int hx, int hy) {
    g.FillCircle(hx, hy, 2, kBody0 + 3);
    g.Set(hx - 1, hy - 1, kBody0 + 4);
  };
  auto shoe = [&](int fx, int fy, bool nearFoot) {
    const std::uint8_t main = nearFoot ? kShoe0 + 1 : kShoe0;
    if (front) {
      g.FillEllipse(fx, fy, 4, 2, main);
      g.HLine(fx - 2, fx + 1, fy - 2, kShoe0 + 2);
    } else {
      g.FillEllipse(fx + dir, fy, 5, 2, main);
      g.HLine(fx - 2, fx + 2, fy - 2, kShoe0 + 2);
      g.Set(fx + dir * 4, fy - 1, kWhite);
    }
  };
  // far limbs first
  std::vector<std::pair<int, int>> hands;
  switch (look) {
    case Look::WalkRight:
    case Look::WalkLeft:
      hands = {{cx + dir * 13, cy + 1}};
      shoe(cx - dir * 7, 38, false);
      break;
    case Look::Wave:
      hands = {{cx - 15, cy + 5}, {cx + 14, cy - 12}};
      shoe(cx - 7, 38, false);
      break;
    case Look::Whistle:
      hands = {{cx - 14, cy + 6}, {cx + 14, cy + 6}};
      shoe(cx - 7, 38, false);
      break;
    case Look::Rifle:
      hands = {{cx - 6, cy + 8}, {cx + 6, cy + 2}};
      shoe(cx - 8, 38, false);
      break;
    case Look::Jump:
      hands = {{cx - 15, cy - 10}, {cx + 15, cy - 10}};
      shoe(cx - 8, 34, false);
      break;
  }
  for (auto [hx, hy] : hands) arm(hx, hy);
  // the body, lit from the upper left: smooth bands and a highlight
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > r * r + r) continue;
      const double light = (-dx * 0.8 - dy * 1.0) / r;
      std::uint8_t col = light > 0.75   ? kBody0 + 4
                         : light > 0.2  ? kBody0 + 3
                         : light > -0.4 ? kBody0 + 2
                         : light > -0.9 ? kBody0 + 1
                                        : kBody0;
      g.Set(x, y, col);
    }
  g.FillEllipse(cx - 5, cy - 6, 2, 1, kWhite);
  // the cap
  for (int y = cy - r - 3; y <= cy - r + 4; ++y)
    for (int x = cx - 9; x <= cx + 9; ++x) {
      const int dx = x - cx, dy = y - (cy - r + 4);
      if (dx * dx * 49 + dy * dy * 81 > 81 * 49) continue;
      g.Set(x, y, (dx < 0 && dy < -3) ? kShoe0 + 2 : kShoe0 + 1);
    }
  g.HLine(cx - 9, cx + 9, cy - r + 4, kShoe0);
  if (!front)
    g.FillRect(cx + (dir > 0 ? 6 : -13), cy - r + 3, cx + (dir > 0 ? 13 : -6), cy - r + 4, kShoe0);
  g.FillCircle(cx, cy - r - 4, 2, kShoe0 + 2);
  g.Set(cx - 1, cy - r - 5, kWhite);
  // face
  const int ex = front ? cx - 6 : cx + dir * 1 - (dir < 0 ? 4 : 0);
  const int ey = cy - 4;
  for (int e = 0; e < 2; ++e) {
    const int x = front ? ex + e * 8 : ex + e * 6 * (dir > 0 ? 1 : 1);
    if (look == Look::Whistle) {
      g.HLine(x, x + 3, ey + 3, kOutline);
      g.Set(x - 1, ey + 2, kOutline);
      g.Set(x + 4, ey + 2, kOutline);
    } else {
      g.FillEllipse(x + 1, ey + 1, 2, 3, kWhite);
      const int px = front ? x + 1 : x + 1 + dir;
      g.FillRect(px, ey + 1, px + (front ? 0 : 0), ey + 2, kInk);
      g.Set(px, ey, kWhite);
    }
  }
  const int mx = front ? cx : cx + dir * 5;
  const int my = cy + 5;
  if (look == Look::Whistle) {
    g.FillCircle(mx, my, 1, kShoe0);
  } else if (look == Look::Rifle) {
    g.HLine(mx - 2, mx + 2, my, kOutline);
  } else {
    g.Set(mx - 3, my - 1, kOutline);
    g.HLine(mx - 2, mx + 2, my, kOutline);
    g.Set(mx + 3, my - 1, kOutline);
    g.HLine(mx - 1, mx + 1, my + 1, kShoe0 + 1);
  }
  // near limbs
  switch (look) {
    case Look::WalkRight:
    case Look::WalkLeft:
      shoe(cx + dir * 6, 38, true);
      break;
    case Look::Jump:
      shoe(cx + 8, 34, true);
      break;
    default:
      shoe(cx + 7, 38, true);
      break;
  }
  if (look == Look::Rifle) {
    // the rifle across the body, muzzle up and to the right
    for (int t = 0; t <= 22; ++t) {
      const int x = cx - 12 + t, y = cy + 11 - t / 2;
      g.Set(x, y - 1, kSteel0 + 5);
      g.Set(x, y, kSteel0 + 2);
      g.Set(x, y + 1, kInk);
    }
    g.FillRect(cx - 15, cy + 9, cx - 10, cy + 13, kWood0 + 2);
    g.HLine(cx - 15, cx - 10, cy + 9, kWood0 + 4);
    g.FillRect(cx - 2, cy + 7, cx, cy + 11, kInk);
    // muzzle flash
    for (auto [fx, fy, col] : {std::tuple{cx + 13, cy - 1, kWhite},
                               {cx + 14, cy - 2, kFire0 + 7},
                               {cx + 15, cy - 3, kFire0 + 5},
                               {cx + 13, cy - 3, kFire0 + 5},
                               {cx + 15, cy - 1, kFire0 + 5},
                               {cx + 16, cy - 4, kFire0 + 3},
                               {cx + 17, cy - 2, kFire0 + 3},
                               {cx + 14, cy - 5, kFire0 + 3}})
      g.Set(fx, fy, col);
  }
  for (auto [hx, hy] : hands) hand(hx, hy);
  if (look == Look::Whistle) {
    // a note floating up
    g.VLine(cx + 14, cy - 20, cy - 13, kWhite);
    g.FillRect(cx + 11, cy - 14, cx + 13, cy - 12, kWhite);
    g.HLine(cx + 15, cx + 16, cy - 19, kWhite);
    g.Set(cx + 17, cy - 18, kWhite);
  }
  // outline in the sprite's dark rim colour
  Canvas src = g;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (src.Get(x, y) != 0) continue;
      bool edge = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (src.Get(x + dx, y + dy) != 0 && src.Get(x + dx, y + dy) != kWhite) edge = true;
      if (edge) g.Set(x, y, kOutline);
    }
  c.Blit(g, x0, y0, true);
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
  SetEntry(pal, kLogoRim, {22, 8, 2});
  SetEntry(pal, kKeyShade, {58, 46, 26});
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
  DrawName(c, "GUBBOS", 20, 6);
  // gubbos under the name, each doing what it does in the game
  const Look looks[] = {Look::WalkRight, Look::Jump,  Look::Wave,
                        Look::Whistle,   Look::Rifle, Look::WalkLeft};
  for (int i = 0; i < 6; ++i) BigGubbo(c, 22 + i * 47, 64, looks[i]);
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

#include "sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "palette.h"

namespace gubbos::forge {

using namespace colour;

namespace {

enum class Eyes { Open, Wide, Closed, Crossed, Down };
enum class Mouth { Smile, Open, Whistle, Flat, None };
enum class Prop { None, HammerUp, HammerDown, HammerMid, Gun, GunFlash, GunFlashBig };

struct Hand {
  int x, y;
};
struct Foot {
  int x, y;
  bool near;
};

struct Pose {
  bool front = false;  // facing the player; otherwise facing right (mirrored for left)
  int bodyY = 10;
  int rx = 5, ry = 5;
  Eyes eyes = Eyes::Open;
  Mouth mouth = Mouth::Smile;
  Prop prop = Prop::None;
  Foot feet[2] = {{6, 16, false}, {10, 16, true}};
  int handCount = 1;
  Hand hands[2] = {{12, 12}, {0, 0}};
  bool cap = true;
  // Drawn facing right and then mirrored: the light is put on the other side first, so that
  // every frame is lit from the upper left.
  bool mirrored = false;
};

void Outline(Canvas& c, std::uint8_t outline) {
  Canvas src = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (src.Get(x, y) != 0) continue;
      bool edge = false;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        if (src.Inside(nx, ny) && src.Get(nx, ny) != 0 && src.Get(nx, ny) != outline) edge = true;
      }
      if (edge) c.Set(x, y, outline);
    }
}

void Mirror(Canvas& c) {
  Canvas src = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) c.Set(x, y, src.Get(c.width - 1 - x, y));
}

// Body shaded as if lit from the upper left (upper right when lightRight).
void Body(Canvas& c, int cx, int cy, int rx, int ry, bool lightRight = false) {
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      int dx = x - cx, dy = y - cy;
      if (dx * dx * ry * ry + dy * dy * rx * rx > rx * rx * ry * ry + (rx * rx + ry * ry) / 4)
        continue;
      int light = (lightRight ? dx : -dx) * 2 - dy * 3;  // larger = brighter
      std::uint8_t col = kBody0 + 2;
      if (light > 10)
        col = kBody0 + 4;
      else if (light > 3)
        col = kBody0 + 3;
      else if (light < -9)
        col = kBody0;
      else if (light < -3)
        col = kBody0 + 1;
      c.Set(x, y, col);
    }
}

void Shoe(Canvas& c, const Foot& f, bool front) {
  std::uint8_t main = f.near ? kShoe0 + 2 : kShoe0 + 1;
  if (front) {
    c.FillRect(f.x, f.y, f.x + 2, f.y + 1, main);
    c.Set(f.x, f.y + 1, kShoe0);
    c.Set(f.x + 2, f.y + 1, kShoe0);
  } else {
    c.FillRect(f.x, f.y, f.x + 3, f.y + 1, main);
    c.Set(f.x + 3, f.y, f.near ? kWhite : kShoe0 + 2);  // toe cap
    c.HLine(f.x, f.x + 3, f.y + 1, kShoe0);
  }
}

void Eye(Canvas& c, int x, int y, Eyes e, int lookX) {
  switch (e) {
    case Eyes::Open:
    case Eyes::Wide:
    case Eyes::Down: {
      int h = e == Eyes::Wide ? 3 : 2;
      int top = e == Eyes::Wide ? y - 1 : y;
      c.FillRect(x, top, x + 1, top + h, kWhite);
      int py = e == Eyes::Wide ? top : (e == Eyes::Down ? top + h : top + 1);
      c.Set(x + lookX, py, kInk);
      if (e != Eyes::Wide) c.Set(x + lookX, py + (e == Eyes::Down ? -1 : 1), kInk);
      break;
    }
    case Eyes::Closed:
      c.Set(x, y + 1, kOutline);
      c.Set(x + 1, y + 1, kOutline);
      c.Set(x - 1, y + 2, kOutline);
      c.Set(x + 2, y + 2, kOutline);
      break;
    case Eyes::Crossed:
      c.Set(x, y, kInk);
      c.Set(x + 1, y + 1, kInk);
      c.Set(x + 2, y + 2, kInk);
      c.Set(x + 2, y, kInk);
      c.Set(x, y + 2, kInk);
      break;
  }
}

void Hammer(Canvas& c, int hx, int hy, int dir) {
  // handle from the hand, head at the end; dir 0 up, 1 forward-down, 2 mid
  if (dir == 0) {
    c.VLine(hx, hy - 5, hy, kWood0 + 3);
    c.FillRect(hx - 2, hy - 7, hx + 2, hy - 5, kSteel0 + 3);
    c.HLine(hx - 2, hx + 2, hy - 7, kSteel0 + 5);
  } else if (dir == 1) {
    c.Line(hx, hy, hx + 4, hy + 2, kWood0 + 3);
    c.FillRect(hx + 4, hy + 1, hx + 6, hy + 4, kSteel0 + 3);
    c.VLine(hx + 4, hy + 1, hy + 4, kSteel0 + 5);
  } else {
    c.Line(hx, hy, hx + 4, hy - 3, kWood0 + 3);
    c.FillRect(hx + 3, hy - 6, hx + 6, hy - 4, kSteel0 + 3);
    c.HLine(hx + 3, hx + 6, hy - 6, kSteel0 + 5);
  }
}

Canvas DrawPose(const Pose& p) {
  Canvas c(kCellSize, kCellSize);
  int cx = 9;
  for (int i = 0; i < p.handCount; ++i) {
    const Hand& h = p.hands[i];
    // a short arm from the body towards the hand
    int bx = h.x < cx ? cx - p.rx + 1 : cx + p.rx - 1;
    c.Line(bx, std::min(h.y, p.bodyY + 1), h.x, h.y, kBody0 + 1);
  }
  for (const Foot& f : p.feet)
    if (!f.near) Shoe(c, f, p.front);
  Body(c, cx, p.bodyY, p.rx, p.ry, p.mirrored);
  for (const Foot& f : p.feet)
    if (f.near) Shoe(c, f, p.front);
  int top = p.bodyY - p.ry;
  if (p.cap) {
    for (int y = top - 1; y <= top + 1; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        int dx = x - cx;
        int dy = y - (top + 1);
        if (dx * dx * 4 + dy * dy * 16 <= 64 + 4)
          c.Set(x, y, y == top - 1 ? kShoe0 + 2 : kShoe0 + 1);
      }
    c.Set(cx, top - 2, kShoe0 + 2);                          // bobble
    if (!p.front) c.HLine(cx + 3, cx + 6, top + 1, kShoe0);  // peak, facing forward
  }
  int eyeY = p.bodyY - 3;
  if (p.front) {
    Eye(c, cx - 3, eyeY, p.eyes, p.eyes == Eyes::Crossed ? 0 : 1);
    Eye(c, cx + 1, eyeY, p.eyes, p.eyes == Eyes::Crossed ? 0 : 0);
  } else {
    Eye(c, cx + 0, eyeY, p.eyes, 1);
    Eye(c, cx + 3, eyeY, p.eyes, 1);
  }
  int my = p.bodyY + 2;
  int mx = p.front ? cx - 1 : cx + 2;
  switch (p.mouth) {
    case Mouth::Smile:
      c.Set(mx, my, kOutline);
      c.Set(mx + 1, my + 1, kOutline);
      c.Set(mx + 2, my + 1, kOutline);
      c.Set(mx + 3, my, kOutline);
      break;
    case Mouth::Open:
      c.FillRect(mx + 1, my, mx + 2, my + 1, kShoe0);
      break;
    case Mouth::Whistle:
      c.Set(mx + 1, my, kOutline);
      break;
    case Mouth::Flat:
      c.HLine(mx, mx + 2, my + 1, kOutline);
      break;
    case Mouth::None:
      break;
  }
  for (int i = 0; i < p.handCount; ++i)
    c.FillRect(p.hands[i].x, p.hands[i].y, p.hands[i].x + 1, p.hands[i].y + 1, kBody0 + 3);
  switch (p.prop) {
    case Prop::HammerUp:
      Hammer(c, p.hands[0].x, p.hands[0].y, 0);
      break;
    case Prop::HammerDown:
      Hammer(c, p.hands[0].x, p.hands[0].y, 1);
      break;
    case Prop::HammerMid:
      Hammer(c, p.hands[0].x, p.hands[0].y, 2);
      break;
    case Prop::Gun:
    case Prop::GunFlash:
    case Prop::GunFlashBig: {
      // A rifle held across the body in both hands, the muzzle up and to the right; it kicks
      // back a pixel when it fires.
      const int kick = p.prop == Prop::GunFlashBig ? 1 : 0;
      const int sx = 2 - kick, sy = p.bodyY + 6 + kick;   // butt of the stock
      const int mx = 15 - kick, my = p.bodyY - 1 + kick;  // muzzle
      c.FillRect(sx, sy - 2, sx + 2, sy, kWood0 + 1);     // stock
      c.HLine(sx, sx + 2, sy - 2, kWood0 + 3);
      c.Line(sx + 2, sy - 3, mx, my - 1, kSteel0 + 5);  // barrel, lit on top
      c.Line(sx + 2, sy - 2, mx, my, kSteel0 + 2);
      c.Line(sx + 2, sy - 1, mx, my + 1, kInk);
      c.FillRect(sx + 6, sy - 1, sx + 7, sy + 1, kInk);  // magazine
      c.Set(sx + 6, sy - 1, kSteel0 + 2);
      c.Set(mx + 1, my, kInk);
      for (int i = 0; i < p.handCount; ++i)
        c.FillRect(p.hands[i].x, p.hands[i].y, p.hands[i].x + 1, p.hands[i].y + 1, kBody0 + 3);
      break;
    }
    case Prop::None:
      break;
  }
  Outline(c, kOutline);
  if (p.prop == Prop::GunFlash || p.prop == Prop::GunFlashBig) {
    // the muzzle flash: a small spark while aiming, a star when the shot goes off
    const bool big = p.prop == Prop::GunFlashBig;
    const int fx = big ? 16 : 17, fy = p.bodyY - (big ? 1 : 2);
    if (big) {
      for (int y = fy - 3; y <= fy + 3; ++y)
        for (int x = fx - 3; x <= fx + 3; ++x) {
          int ax = std::abs(x - fx), ay = std::abs(y - fy);
          int d = ax + ay;
          bool ray = ax == 0 || ay == 0 || ax == ay;
          if (d > 4 || (!ray && d > 2)) continue;
          c.Set(x, y, d == 0 ? kWhite : (d <= 1 ? kFire0 + 7 : (d <= 2 ? kFire0 + 5 : kFire0 + 3)));
        }
    } else {
      c.Set(fx, fy, kFire0 + 6);
      c.Set(fx + 1, fy - 1, kFire0 + 4);
    }
  }
  return c;
}

// A bit of a burst gubbo: a small blob in one of the sprite colours, lit on its upper left.
void Chunk(Canvas& c, int x, int y, int size, std::uint8_t dark, std::uint8_t light) {
  c.FillRect(x, y, x + size - 1, y + size - 1, dark);
  c.Set(x, y, light);
}

// Pieces flying out from (9, 10): the shards of the body, the cap and the shoes. At frame 0 they
// have just left; at frame 1 they are further out and some have begun to fall.
Canvas Dying(int k) {
  Canvas c(kCellSize, kCellSize);
  struct Piece {
    int dx, dy;  // direction and distance, in eighths of the reach
    int size;
    std::uint8_t dark, light;
  };
  static constexpr Piece kPieces[] = {
      {-7, -4, 2, kBody0 + 2, kBody0 + 4}, {6, -6, 2, kBody0 + 1, kBody0 + 4},
      {-5, 4, 2, kBody0 + 1, kBody0 + 3},  {9, 2, 2, kBody0 + 2, kBody0 + 4},
      {-1, 7, 2, kBody0 + 1, kBody0 + 3},  {2, -9, 1, kBody0 + 3, kBody0 + 4},
      {-4, -9, 1, kBody0 + 2, kBody0 + 4}, {6, 5, 1, kBody0 + 2, kBody0 + 3},
      {-10, 1, 1, kBody0 + 3, kBody0 + 4}, {4, -3, 1, kBody0 + 2, kBody0 + 4},
  };
  const int reach = k == 0 ? 6 : 9;  // pixels from the centre, for a piece at distance 8
  Canvas pieces(kCellSize, kCellSize);
  for (const Piece& piece : kPieces) {
    int fall = k == 0 ? 0 : (piece.dy > 0 ? 1 : 0);
    int x = 9 + piece.dx * reach / 8 - piece.size / 2;
    int y = 10 + piece.dy * reach / 8 - piece.size / 2 + fall;
    Chunk(pieces, x, y, k == 0 ? piece.size + 1 : piece.size, piece.dark, piece.light);
  }
  // the cap goes up, the two shoes out to the sides
  int capY = k == 0 ? 2 : 0;
  pieces.HLine(7, 11, capY + 1, kShoe0 + 1);
  pieces.HLine(8, 10, capY, kShoe0 + 2);
  pieces.Set(9, capY, kWhite);
  int shoeX = k == 0 ? 3 : 1;
  int shoeY = k == 0 ? 15 : 16;
  pieces.FillRect(shoeX, shoeY, shoeX + 2, shoeY + 1, kShoe0 + 1);
  pieces.Set(shoeX, shoeY, kShoe0 + 2);
  pieces.FillRect(18 - shoeX - 2, shoeY, 18 - shoeX, shoeY + 1, kShoe0 + 1);
  pieces.Set(18 - shoeX - 2, shoeY, kShoe0 + 2);
  Outline(pieces, kOutline);
  c.Blit(pieces, 0, 0, true);
  if (k == 0) {
    // the flash where the gubbo was
    for (int y = 6; y <= 14; ++y)
      for (int x = 5; x <= 13; ++x) {
        int ax = std::abs(x - 9), ay = std::abs(y - 10);
        bool ray = ax == 0 || ay == 0;
        int d = ax + ay;
        if (d <= 1 || (ray && d <= 3))
          c.Set(x, y, d == 0 ? kWhite : (d <= 1 ? kFire0 + 7 : kFire0 + 5));
      }
  } else {
    // a little puff of dust and streaks behind the pieces
    for (auto [x, y] : {std::pair{8, 9}, {9, 9}, {10, 10}, {9, 11}, {8, 11}, {10, 8}})
      c.Set(x, y, kGrey0 + 6);
    c.Set(9, 10, kGrey0 + 7);
    for (auto [x, y] : {std::pair{5, 7}, {13, 7}, {6, 13}, {12, 12}, {9, 5}})
      c.Set(x, y, kGrey0 + 5);
  }
  return c;
}

// A hollow reticle: a ring and four pips around a free centre, white edged with the sprite
// black, so that it reads on any ground and never hides what it hits.
Canvas Crosshair() {
  Canvas c(kCellSize, kCellSize);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 19; ++x) {
      int dx = x - 9, dy = y - 9;
      int d2 = dx * dx + dy * dy;
      // the ring, broken where the pips cross it
      if (d2 >= 42 && d2 <= 56 && std::abs(dx) > 1 && std::abs(dy) > 1) c.Set(x, y, kWhite);
    }
  for (int i = 0; i <= 18; ++i) {
    if (std::abs(i - 9) < 5) continue;
    c.Set(i, 9, kWhite);
    c.Set(9, i, kWhite);
  }
  // the pips' inner ends in yellow: the centre mark, on red ground as on green
  for (auto [x, y] : {std::pair{9, 4}, {9, 14}, {4, 9}, {14, 9}}) c.Set(x, y, kYellow);
  Canvas lines = c;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 19; ++x) {
      if (lines.Get(x, y) != 0) continue;
      int dx = x - 9, dy = y - 9;
      if (std::abs(dx) <= 1 && std::abs(dy) <= 1) continue;  // the centre stays free
      for (auto [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (lines.Get(x + ox, y + oy) != 0) c.Set(x, y, kInk);
    }
  return c;
}

Canvas Bomb(int k) {
  Canvas c(kCellSize, kCellSize);
  int cx = 9, cy = 12;
  for (int y = cy - 5; y <= cy + 5; ++y)
    for (int x = cx - 5; x <= cx + 5; ++x) {
      int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > 30) continue;
      int light = -dx - dy;
      c.Set(x, y, light > 5 ? kSteel0 + 2 : (light > 1 ? kSteel0 + 1 : kSteel0));
    }
  c.Set(cx - 2, cy - 3, kSteel0 + 5);
  c.Set(cx - 3, cy - 2, kSteel0 + 4);
  c.FillRect(cx - 1, cy - 7, cx + 1, cy - 6, kSteel0 + 3);  // neck
  // The fuse burns down from a long curl to a stub.
  static constexpr int kFuse[][2] = {{10, 4}, {11, 3}, {12, 2}, {13, 2}, {14, 1}, {15, 1}};
  int length = 6 - k;
  for (int i = 0; i < length; ++i) c.Set(kFuse[i][0], kFuse[i][1], kWood0 + 4);
  int sx = length > 0 ? kFuse[length - 1][0] : 10;
  int sy = length > 0 ? kFuse[length - 1][1] : 4;
  // spark at the burning end, flickering between frames
  c.Set(sx, sy, kFire0 + 7);
  int flick = k & 1;
  c.Set(sx + 1, sy - flick, kFire0 + 5);
  c.Set(sx - 1, sy - 1 + flick, kFire0 + 4);
  c.Set(sx + flick, sy + 1, kFire0 + 3);
  if (k >= 3) c.Set(sx - 1 + 2 * flick, sy - 2, kYellow);
  return c;
}

Canvas Mine() {
  Canvas c(kCellSize, kCellSize);
  // a flat disc on the ground with a red light and spikes
  for (int x = 3; x <= 15; ++x) {
    int dx = std::abs(x - 9);
    int top = 14 + (dx > 4 ? 1 : 0) + (dx > 5 ? 1 : 0);
    for (int y = top; y <= 17; ++y) c.Set(x, y, y == top ? kSteel0 + 3 : kSteel0 + 1);
  }
  c.HLine(3, 15, 17, kSteel0);
  c.FillRect(7, 12, 11, 13, kSteel0 + 2);
  c.HLine(8, 10, 11, kSteel0 + 4);
  c.Set(9, 10, kLightRed);
  c.Set(9, 9, kRed);
  for (int x : {4, 14}) c.Set(x, 13, kSteel0 + 4);
  c.Set(6, 12, kSteel0 + 4);
  c.Set(12, 12, kSteel0 + 4);
  c.HLine(5, 13, 16, kYellow);
  for (int x = 5; x <= 13; x += 2) c.Set(x, 16, kInk);
  return c;
}

// A round cloud of fire or smoke, lit from above: the ramp runs from light at the upper left
// to dark at the lower right, in bands whose edges wander a little.
struct Puff {
  int x, y, r;
};

void DrawPuff(Canvas& c, const Puff& p, std::span<const std::uint8_t> ramp, std::uint32_t seed) {
  const int n = static_cast<int>(ramp.size());
  for (int y = p.y - p.r; y <= p.y + p.r; ++y)
    for (int x = p.x - p.r; x <= p.x + p.r; ++x) {
      int dx = x - p.x, dy = y - p.y;
      int d2 = dx * dx + dy * dy;
      int edge = p.r * p.r + p.r;
      if (d2 > edge) continue;
      // light: 0 at the lit top-left rim .. n-1 at the shadowed bottom-right rim
      int wobble = (SmoothNoise(x, y, 3, seed) - 128) * p.r / 512;
      int t = ((dx + dy) * 3 / 2 + p.r + wobble) * n / (2 * p.r + 1);
      c.Set(x, y, ramp[static_cast<std::size_t>(std::clamp(t, 0, n - 1))]);
    }
}

// A fireball: hot in the middle, darker red to its rim.
void DrawFire(Canvas& c, int cx, int cy, int r, std::uint32_t seed) {
  for (int y = cy - r - 2; y <= cy + r + 2; ++y)
    for (int x = cx - r - 2; x <= cx + r + 2; ++x) {
      int dx = x - cx, dy = (y - cy) * 5 / 4;
      int rr = r * 16 + (SmoothNoise(x, y, 4, seed) - 128) * r / 40;
      int d = (dx * dx + dy * dy) * 256;
      if (d > rr * rr || rr <= 0) continue;
      int t = static_cast<int>(static_cast<long long>(d) * 6 / (rr * rr));  // 0 centre .. 5 rim
      static constexpr std::uint8_t kHot[6] = {45, 44, 43, 42, 40, 39};
      c.Set(x, y, kHot[std::min(5, t)]);
    }
}

Canvas Explosion(int k) {
  Canvas c(kExplosionW, kExplosionH);
  const int cx = 24, cy = 19;
  if (k == 0) {
    // the flash: a white core and short rays
    DrawFire(c, cx, cy, 7, 77);
    for (auto [dx, dy] :
         {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
      int len = (dx != 0 && dy != 0) ? 8 : 11;
      for (int i = 7; i <= len; ++i)
        c.Set(cx + dx * i, cy + dy * i, i < len - 1 ? kFire0 + 6 : kFire0 + 4);
    }
    c.FillRect(cx - 1, cy - 1, cx + 1, cy + 1, kWhite);
  } else if (k == 1) {
    // the fireball at its largest, with bright streaks of flying sparks
    DrawFire(c, cx, cy, 14, 78);
    DrawFire(c, cx - 3, cy - 2, 7, 79);
    for (int i = 0; i < 12; ++i) {
      double a = i * 2 * 3.14159265 / 12 + 0.3 * (Noise8(i, 1, 555) - 128) / 128.0;
      int r0 = 16 + Noise8(i, 2, 555) % 5;
      for (int j = 0; j < 3; ++j) {
        int x = cx + static_cast<int>(std::lround(std::cos(a) * (r0 + j)));
        int y = cy + static_cast<int>(std::lround(std::sin(a) * (r0 + j) * 0.8));
        if (c.Get(x, y) == 0) c.Set(x, y, j == 0 ? kFire0 + 7 : kFire0 + 5);
      }
    }
  } else {
    // smoke billowing up over the last of the fire, and debris thrown out of it
    static constexpr std::uint8_t kSmoke[5] = {kGrey0 + 5, kGrey0 + 4, kGrey0 + 3, kGrey0 + 2,
                                               kGrey0 + 1};
    static constexpr Puff kClouds[] = {{24, 23, 9}, {15, 24, 7}, {33, 24, 7}, {19, 14, 8},
                                       {30, 14, 7}, {24, 8, 7},  {12, 17, 5}, {37, 17, 5},
                                       {17, 6, 4},  {31, 5, 4}};
    for (const Puff& p : kClouds)
      DrawPuff(c, p, kSmoke, 300 + static_cast<std::uint32_t>(p.x * 7 + p.y));
    // embers glowing in the smoke's lower part
    DrawFire(c, cx, cy + 6, 5, 80);
    for (auto [x, y] : {std::pair{16, 27}, {31, 27}, {20, 30}, {28, 29}}) {
      c.Set(x, y, kFire0 + 5);
      c.Set(x + 1, y, kFire0 + 3);
    }
    // debris: dark chunks with a trail of dust behind them
    struct Bit {
      int x, y, tx, ty;
      std::uint8_t colour;
    };
    static constexpr Bit kDebris[] = {{3, 9, 1, 1, kWood0 + 1},   {45, 7, -1, 1, kSteel0 + 1},
                                      {6, 33, 1, -1, kWood0 + 2}, {43, 31, -1, -1, kWood0 + 1},
                                      {24, 0, 0, 1, kSteel0 + 2}, {1, 22, 1, 0, kSteel0},
                                      {47, 21, -1, 0, kWood0 + 2}};
    for (const Bit& b : kDebris) {
      c.FillRect(b.x, b.y, b.x + 1, b.y + 1, b.colour);
      c.Set(b.x, b.y, static_cast<std::uint8_t>(b.colour + 2));
      for (int i = 2; i <= 3; ++i)
        if (c.Get(b.x + b.tx * i, b.y + b.ty * i) == 0)
          c.Set(b.x + b.tx * i, b.y + b.ty * i, kGrey0 + 3);
    }
  }
  return c;
}

}  // namespace

Canvas GubboFrame(int k) {
  Pose p;
  switch (k) {
    case 0:
    case 6:
      break;  // passing pose
    case 1:
    case 4:
      p.feet[0] = {3, 16, false};
      p.feet[1] = {12, 15, true};
      p.bodyY = 9;
      p.hands[0] = {4, 11};
      break;
    case 2:
    case 5:
      p.feet[0] = {12, 15, false};
      p.feet[1] = {3, 16, true};
      p.bodyY = 9;
      p.hands[0] = {14, 10};
      break;
    case 3:
      p.front = true;
      p.eyes = Eyes::Wide;
      p.mouth = Mouth::Open;
      p.bodyY = 10;
      p.feet[0] = {4, 16, false};
      p.feet[1] = {12, 15, false};
      p.handCount = 2;
      p.hands[0] = {1, 3};
      p.hands[1] = {16, 3};
      break;
    case 7:
      return Dying(0);
    case 8:
      return Dying(1);
    case 9:
    case 10:
    case 11:
      p.bodyY = 11;
      p.eyes = Eyes::Down;
      p.mouth = Mouth::Flat;
      p.feet[0] = {4, 16, false};
      p.feet[1] = {8, 16, true};
      p.hands[0] = {12, 10};
      p.prop = k == 9 ? Prop::HammerUp : (k == 10 ? Prop::HammerDown : Prop::HammerMid);
      break;
    case 12:
      // never shown: a wave
      p.front = true;
      p.feet[0] = {5, 16, false};
      p.feet[1] = {11, 16, false};
      p.handCount = 2;
      p.hands[0] = {2, 12};
      p.hands[1] = {15, 4};
      break;
    case 13:
    case 14: {
      p.front = true;
      p.eyes = Eyes::Open;
      p.mouth = Mouth::Flat;
      p.bodyY = k == 13 ? 9 : 10;
      p.feet[0] = {4, 16, false};
      p.feet[1] = {12, 16, false};
      p.handCount = 2;
      const int kick = k == 14 ? 1 : 0;
      p.hands[0] = {5 - kick, p.bodyY + 3 + kick};
      p.hands[1] = {11 - kick, p.bodyY + kick};
      p.prop = k == 13 ? Prop::GunFlash : Prop::GunFlashBig;
      break;
    }
    case 15:
    case 16:
      p.front = true;
      p.feet[0] = {5, 16, false};
      p.feet[1] = {11, 16, false};
      p.handCount = 2;
      p.hands[0] = {2, 12};
      p.hands[1] = {15, 12};
      if (k == 16) {
        p.eyes = Eyes::Closed;
        p.mouth = Mouth::Whistle;
      }
      break;
    default:
      break;
  }
  p.mirrored = (k >= 4 && k <= 6) || k == 11;
  Canvas c = DrawPose(p);
  if (k == 16) {
    // a note floating up from the whistle
    c.VLine(16, 1, 4, kWhite);
    c.Set(17, 1, kWhite);
    c.Set(18, 2, kWhite);
    c.FillRect(14, 4, 15, 5, kWhite);
  }
  if (k == 11) {
    // builders lay the stair colour
    c.FillRect(14, 17, 18, 18, kStairs);
  } else if (k == 9 || k == 10) {
    c.FillRect(14, 17, 18, 18, kStairs);
    if (k == 10) {
      c.Set(18, 15, kYellow);
      c.Set(17, 14, kWhite);
    }
  }
  if (k >= 4 && k <= 6) Mirror(c);
  if (k == 11) Mirror(c);
  return c;
}

Canvas HatchFrame(int k) {
  // A steel box with a chute whose two shutters slide apart: 3 closed .. 0 open.
  Canvas c(kHatchW, kHatchH);
  c.FillRect(0, 0, 38, 28, kSteel0 + 2);
  c.FrameRect(0, 0, 38, 28, kSteel0);
  c.HLine(1, 37, 1, kSteel0 + 4);
  c.VLine(1, 1, 27, kSteel0 + 4);
  c.VLine(37, 2, 27, kSteel0 + 1);
  // hazard stripes along the top
  for (int x = 2; x <= 36; ++x)
    for (int y = 2; y <= 4; ++y) c.Set(x, y, ((x + y) / 3) % 2 == 0 ? kYellow : kInk);
  for (int x : {4, 34})
    for (int y : {8, 24}) {
      c.Set(x, y, kSteel0 + 5);
      c.Set(x + 1, y + 1, kSteel0);
    }
  // the chute: dark inside, open at the bottom edge
  c.FillRect(9, 6, 29, 28, kBlack);
  c.VLine(8, 6, 28, kSteel0);
  c.VLine(30, 6, 28, kSteel0 + 4);
  c.HLine(8, 30, 5, kSteel0);
  // shutters slide in from the sides; closed they meet in the middle
  int gap = (3 - k) * 7;  // 0, 7, 14, 21 pixels
  int open = gap / 2;
  int leftEnd = 19 - open;  // last column of the left shutter
  int rightStart = 19 + open + (gap > 0 ? 1 : 0);
  if (k == 0) {
    leftEnd = 8;
    rightStart = 30;
  }
  for (int y = 21; y <= 24; ++y) {
    for (int x = 9; x <= leftEnd; ++x)
      c.Set(x, y, y == 21 ? kSteel0 + 5 : (y == 24 ? kSteel0 : kSteel0 + 3));
    for (int x = rightStart; x <= 29; ++x)
      c.Set(x, y, y == 21 ? kSteel0 + 5 : (y == 24 ? kSteel0 : kSteel0 + 3));
  }
  if (k == 3) {
    c.VLine(19, 21, 24, kSteel0);
    // a warning lamp over the closed chute
    c.FillRect(18, 7, 20, 8, kRed);
  } else {
    c.FillRect(18, 7, 20, 8, kLightGreen);
  }
  c.Set(19, 7, kWhite);
  return c;
}

namespace {

void Bevel(Canvas& c, int x1, int y1, int x2, int y2, bool raised) {
  std::uint8_t light = raised ? kPanelLight : kPanelDark;
  std::uint8_t dark = raised ? kPanelDark : kPanelLight;
  c.HLine(x1, x2, y1, light);
  c.VLine(x1, y1, y2, light);
  c.HLine(x1 + 1, x2, y2, dark);
  c.VLine(x2, y1 + 1, y2, dark);
}

void Button(Canvas& c, int x1, int y1, int x2, int y2) {
  c.FillRect(x1, y1, x2, y2, kGrey0 + 5);
  c.HLine(x1 + 1, x2 - 1, y1 + 1, kGrey0 + 6);
  c.VLine(x1 + 1, y1 + 1, y2 - 1, kGrey0 + 6);
  c.HLine(x1 + 1, x2 - 1, y2 - 1, kGrey0 + 3);
  c.VLine(x2 - 1, y1 + 1, y2 - 1, kGrey0 + 3);
  Bevel(c, x1, y1, x2, y2, true);
}

void MachineGunIcon(Canvas& c, int x, int y) {
  // (x, y): top-left of the 21 x 23 button
  c.FillRect(x + 3, y + 9, x + 17, y + 11, kInk);  // barrel
  c.HLine(x + 3, x + 17, y + 9, kSteel0 + 3);
  for (int i = 4; i <= 12; i += 2) c.Set(x + i, y + 10, kSteel0 + 2);  // cooling holes
  c.FillRect(x + 12, y + 8, x + 18, y + 13, kSteel0 + 1);              // body
  c.HLine(x + 12, x + 18, y + 8, kSteel0 + 4);
  c.FillRect(x + 15, y + 13, x + 17, y + 16, kWood0 + 2);  // grip
  c.FillRect(x + 1, y + 10, x + 2, y + 10, kFire0 + 6);    // muzzle flash
  c.Set(x + 1, y + 9, kFire0 + 4);
  c.Set(x + 1, y + 11, kFire0 + 4);
  // ammunition belt
  for (int i = 0; i < 5; ++i) {
    c.FillRect(x + 8 + i * 2, y + 14 + (i > 2 ? 1 : 0), x + 8 + i * 2, y + 16 + (i > 2 ? 1 : 0),
               kYellow);
    c.Set(x + 8 + i * 2, y + 14 + (i > 2 ? 1 : 0), kFire0 + 6);
  }
}

void BombIcon(Canvas& c, int x, int y) {
  Canvas b = Bomb(1);
  c.Blit(b, x + 1, y + 2, true);
}

void MineIcon(Canvas& c, int x, int y) {
  Canvas m = Mine();
  c.Blit(m, x + 1, y - 3, true);
}

void GunIcon(Canvas& c, int x, int y) {
  c.FillRect(x + 4, y + 7, x + 16, y + 10, kSteel0 + 2);  // slide
  c.HLine(x + 4, x + 16, y + 7, kSteel0 + 5);
  c.HLine(x + 4, x + 16, y + 10, kSteel0);
  c.FillRect(x + 3, y + 8, x + 3, y + 9, kInk);  // muzzle
  c.Set(x + 15, y + 6, kSteel0 + 4);             // hammer
  // grip, slanting back
  for (int i = 0; i < 7; ++i)
    c.HLine(x + 11 + i / 2, x + 15 + i / 2, y + 11 + i, kWood0 + (i % 3 == 0 ? 3 : 2));
  c.Line(x + 9, y + 11, x + 10, y + 13, kSteel0);  // trigger guard
  c.HLine(x + 9, x + 11, y + 13, kSteel0);
}

void Screw(Canvas& c, int x, int y) {
  c.Set(x, y, kGrey0 + 7);
  c.Set(x + 1, y, kGrey0 + 3);
  c.Set(x, y + 1, kGrey0 + 3);
  c.Set(x + 1, y + 1, kGrey0 + 1);
}

void Panel(Canvas& c) {
  int y0 = kPanelY;
  c.FillRect(0, y0, 319, 199, kPanelFace);
  // brushed metal: a few long faint strokes along the rows, lighter towards the top
  for (int y = y0 + 2; y <= 197; ++y) {
    std::uint32_t h = Hash(y, 0, 4242);
    if (h % 3 != 0) continue;
    int length = 30 + static_cast<int>((h >> 8) % 90);
    for (int x = static_cast<int>((h >> 16) % 320); x < 320; x += length + 40 + length / 2) {
      std::uint8_t stroke = y < y0 + 20 && (h & 0x10) ? kPanelFace + 1 : kPanelFace - 1;
      c.HLine(x, std::min(x + length, 318), y, stroke);
    }
  }
  c.HLine(0, 319, y0, kPanelLight);
  c.VLine(0, y0, 199, kPanelLight);
  c.HLine(1, 318, y0 + 1, kGrey0 + 6);
  c.VLine(1, y0 + 1, 198, kGrey0 + 6);
  c.HLine(1, 319, 199, kPanelDark);
  c.VLine(319, y0 + 1, 199, kPanelDark);
  c.HLine(2, 318, 198, kGrey0 + 2);
  c.VLine(318, y0 + 2, 198, kGrey0 + 2);
  // the four weapon buttons and their icons
  const int bx[4] = {8, 33, 58, 83};
  for (int i = 0; i < 4; ++i) Button(c, bx[i], 156, bx[i] + 20, 178);
  MachineGunIcon(c, bx[0], 156);
  BombIcon(c, bx[1], 156);
  MineIcon(c, bx[2], 156);
  GunIcon(c, bx[3], 156);
  for (int i = 0; i < 4; ++i) Bevel(c, bx[i], 156, bx[i] + 20, 178, true);
  // pause button
  Button(c, 144, 156, 193, 178);
  c.FillRect(149, 161, 152, 173, kInk);
  c.FillRect(155, 161, 158, 173, kInk);
  c.VLine(149, 161, 173, kGrey0 + 2);
  c.VLine(155, 161, 173, kGrey0 + 2);
  DrawText(c, 162, 164, "PAUSE", kInk);
  c.HLine(162, 162 + 28, 172, kGrey0 + 4);
  // a little gubbo between the buttons and the pause
  Canvas g = GubboFrame(15);
  c.Blit(g, 114, 158, true);
  // the dark strip for the weapon line and the counts
  c.FillRect(7, 184, 240, 193, kBlack);
  Bevel(c, 6, 183, 241, 194, false);
  DrawText(c, 10, 185, "PICK A WEAPON", kLightMagenta);
  // the mini-map well
  c.FillRect(250, 160, 313, 189, kBlack);
  Bevel(c, 249, 159, 314, 190, false);
  // screws, plus the one on the right that carries the dark corner
  Screw(c, 4, 153);
  Screw(c, 4, 195);
  Screw(c, 314, 153);
  Screw(c, 314, 195);
  Screw(c, 200, 153);
  Screw(c, 244, 153);
  // a small grille between the pause button and the map
  for (int y = 160; y <= 178; y += 3) c.HLine(200, 243, y, kGrey0 + 2);
  c.Set(0, y0, kPanelLight);
  c.Set(319, 199, kPanelDark);
}

}  // namespace

Canvas ForgeSpriteSheet() {
  Canvas sheet(320, 200);
  // separator lines
  for (int y : {0, 20, 40, 70, 110}) sheet.HLine(0, 319, y, kSeparatorColour);
  for (int x = 0; x <= 320; x += 20) sheet.VLine(x, 0, 40, kSeparatorColour);
  for (int x = 0; x <= 320; x += 40) sheet.VLine(x, 40, 70, kSeparatorColour);
  for (int x = 0; x <= 320; x += 50) sheet.VLine(x, 70, 110, kSeparatorColour);
  auto cell = [](int k) { return static_cast<std::size_t>(k); };
  auto put = [&](const Canvas& sprite, gameplay::SheetPlace at) {
    sheet.Blit(sprite, at.X, at.Y, false);
  };
  for (int k = 0; k <= 16; ++k) put(GubboFrame(k), gameplay::GubboFramePlaces[cell(k)]);
  put(Crosshair(), gameplay::CrosshairPlace);
  for (int k = 0; k < 6; ++k) put(Bomb(k), gameplay::BombFramePlaces[cell(k)]);
  put(Mine(), gameplay::MinePlace);
  for (int k = 0; k < 4; ++k) put(HatchFrame(k), gameplay::HatchFramePlaces[cell(k)]);
  for (int k = 0; k < 3; ++k) put(Explosion(k), gameplay::ExplosionFramePlaces[cell(k)]);
  Panel(sheet);
  return sheet;
}

Canvas ForgeIcon() {
  Canvas g = GubboFrame(15);
  Canvas icon(64, 64);
  // 19 x 19 scaled by 3 into the middle
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 19; ++x)
      icon.FillRect(3 + x * 3, 3 + y * 3, 5 + x * 3, 5 + y * 3, g.Get(x, y));
  return icon;
}

}  // namespace gubbos::forge

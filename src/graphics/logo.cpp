// The makers' intro logo, "GUBBOS TEAM" in bold bevelled letters with a drop shadow, drawn by
// this code from stroke outlines: gold for the first word, ice blue for the second.
#include "graphics/logo.h"

#include <cstddef>

namespace gubbos::graphics {

namespace {

// Palette layout: 0 the black background; 1-64 the gold word and 65-128 the blue word, each
// eight bands from top to bottom times eight light levels; then the outline and the shadow.
constexpr int kGoldBase = 1;
constexpr int kBlueBase = 65;
constexpr std::uint8_t kOutline = 129;
constexpr std::uint8_t kShadow = 130;

constexpr double kStroke = 4.5;  // half the stroke width
constexpr double kRim = 6.0;     // outer edge of the outline
constexpr int kTop = 7;          // letter box top row; letters are 40 rows high
constexpr int kLetterHeight = 40;
constexpr int kShadowOffset = 3;

struct Point {
  double x, y;
};

constexpr double Sin(double a) {
  // Argument reduced to [-pi, pi], then a Taylor series good to far below a pixel.
  constexpr double kPi = 3.14159265358979323846;
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  double term = a, sum = a;
  for (int n = 1; n < 12; ++n) {
    term *= -a * a / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr double Cos(double a) { return Sin(a + 3.14159265358979323846 / 2); }

// A letter is a chain of polylines in its own box: x from 0, y from 0 (top) to 40.
struct Letter {
  static constexpr int kMaxPoints = 96;
  Point points[kMaxPoints]{};
  bool startsChain[kMaxPoints]{};  // no segment from the previous point to this one
  int count = 0;
  int width = 24;

  constexpr Letter& Move(double x, double y) {
    startsChain[count] = true;
    points[count++] = {x, y};
    return *this;
  }
  constexpr Letter& Line(double x, double y) {
    points[count++] = {x, y};
    return *this;
  }
  // Elliptic arc from angle a0 to a1 (degrees, 0 = right, 90 = down), continuing the chain.
  constexpr Letter& Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
    constexpr int kSteps = 12;
    for (int k = 0; k <= kSteps; ++k) {
      const double a = (a0 + (a1 - a0) * k / kSteps) * 3.14159265358979323846 / 180;
      Line(cx + rx * Cos(a), cy + ry * Sin(a));
    }
    return *this;
  }
};

constexpr Letter MakeLetter(char c) {
  Letter l;
  switch (c) {
    case 'G':
      l.Move(18.5, 9).Arc(12, 20, 7.5, 15, -45, -340);
      l.Move(13, 23).Line(19.5, 23).Line(19.5, 31);
      break;
    case 'U':
      l.Move(5, 5).Line(5, 26).Arc(12, 26, 7, 9, 180, 0).Line(19, 5);
      break;
    case 'B':
      l.Move(5, 35).Line(5, 5).Line(12, 5).Arc(12, 12.5, 6.5, 7.5, -90, 90).Line(5, 20);
      l.Move(12, 20).Arc(12.5, 27.5, 7, 7.5, -90, 90).Line(5, 35);
      break;
    case 'O':
      l.Move(19.5, 20).Arc(12, 20, 7.5, 15, 0, 360);
      break;
    case 'S':
      l.Move(19, 9).Arc(12, 12.5, 7, 7.5, -30, -270);
      l.Arc(12, 27.5, 7, 7.5, -90, 150);
      break;
    case 'T':
      l.Move(5, 5).Line(19, 5);
      l.Move(12, 5).Line(12, 35);
      break;
    case 'E':
      l.width = 20;
      l.Move(15, 5).Line(5, 5).Line(5, 35).Line(15, 35);
      l.Move(5, 20).Line(13, 20);
      break;
    case 'A':
      l.Move(5, 35).Line(12, 5).Line(19, 35);
      l.Move(8.5, 25).Line(15.5, 25);
      break;
    case 'M':
      l.width = 30;
      l.Move(5, 35).Line(5, 5).Line(15, 22).Line(25, 5).Line(25, 35);
      break;
    default:  // a blank
      l.width = 14;
      break;
  }
  return l;
}

constexpr std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kLogoWidth + x); }

using Picture = std::array<std::uint8_t, kLogoWidth * kLogoHeight>;

// Paints one letter with its box's left edge at column left.
constexpr void PaintLetter(Picture& picture, const Letter& letter, int left, int base) {
  // The light comes from the upper left.
  constexpr double kLightX = -0.6, kLightY = -0.8;
  for (int y = kTop - 2; y < kTop + kLetterHeight + 2; ++y) {
    for (int x = left - 2; x < left + letter.width + 2; ++x) {
      if (x < 0 || x >= kLogoWidth) continue;
      const Point p{x + 0.5 - left, y + 0.5 - kTop};
      double best = 1e9;
      Point offset{0, 0};
      for (int k = 1; k < letter.count; ++k) {
        if (letter.startsChain[k]) continue;
        const Point& a = letter.points[k - 1];
        const Point& b = letter.points[k];
        // Segments farther away than the rim cannot matter.
        if ((p.x < a.x - kRim && p.x < b.x - kRim) || (p.x > a.x + kRim && p.x > b.x + kRim) ||
            (p.y < a.y - kRim && p.y < b.y - kRim) || (p.y > a.y + kRim && p.y > b.y + kRim)) {
          continue;
        }
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const Point v{p.x - (a.x + t * dx), p.y - (a.y + t * dy)};
        const double d2 = v.x * v.x + v.y * v.y;
        if (d2 < best) {
          best = d2;
          offset = v;
        }
      }
      if (best <= kStroke * kStroke) {
        // Bevel: the side of the stroke facing the light is brighter.
        const double facing = (offset.x * kLightX + offset.y * kLightY) / kStroke;
        int light = static_cast<int>((facing + 1) * 4);
        light = light < 0 ? 0 : light > 7 ? 7 : light;
        int band = (y - kTop) * 8 / kLetterHeight;
        band = band < 0 ? 0 : band > 7 ? 7 : band;
        picture[Index(x, y)] = static_cast<std::uint8_t>(base + band * 8 + light);
      } else if (best <= kRim * kRim) {
        picture[Index(x, y)] = kOutline;
      }
    }
  }
}

constexpr Picture MakeLogo() {
  Picture picture{};
  constexpr char kText[] = "GUBBOS TEAM";
  constexpr int kGap = 4;
  constexpr int kLetters = sizeof(kText) - 1;
  Letter letters[kLetters];
  int total = 0;
  for (int i = 0; i < kLetters; ++i) {
    letters[i] = MakeLetter(kText[i]);
    total += letters[i].width + (i + 1 < kLetters ? kGap : 0);
  }
  int left = (kLogoWidth - total) / 2;
  int base = kGoldBase;
  for (int i = 0; i < kLetters; ++i) {
    const Letter& letter = letters[i];
    if (kText[i] == ' ') base = kBlueBase;
    PaintLetter(picture, letter, left, base);
    left += letter.width + kGap;
  }
  // The shadow falls down and to the right, behind the letters.
  for (int y = kLogoHeight - 3; y >= kShadowOffset; --y) {
    for (int x = kLogoWidth - 1; x >= kShadowOffset; --x) {
      const std::uint8_t caster = picture[Index(x - kShadowOffset, y - kShadowOffset)];
      if (picture[Index(x, y)] == 0 && caster != 0 && caster != kShadow)
        picture[Index(x, y)] = kShadow;
    }
  }
  return picture;
}

struct Rgb {
  double r, g, b;
};

constexpr std::uint8_t Component(double v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 63 ? 63 : v + 0.5);
}

constexpr void Ramp(Palette& palette, int base, Rgb top, Rgb bottom) {
  for (int band = 0; band < 8; ++band) {
    const double t = band / 7.0;
    const Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                top.b + (bottom.b - top.b) * t};
    for (int light = 0; light < 8; ++light) {
      const double f = 0.45 + 0.55 * light / 7.0;
      // The brightest edge gets a little white, like a polished rim.
      const double shine = light == 7 ? 0.35 : light == 6 ? 0.12 : 0;
      const std::size_t at = static_cast<std::size_t>(base + band * 8 + light) * 3;
      palette[at + 0] = Component(c.r * f + (63 - c.r * f) * shine);
      palette[at + 1] = Component(c.g * f + (63 - c.g * f) * shine);
      palette[at + 2] = Component(c.b * f + (63 - c.b * f) * shine);
    }
  }
}

constexpr Palette MakeLogoPalette() {
  Palette palette{};
  Ramp(palette, kGoldBase, {63, 58, 22}, {60, 22, 2});
  Ramp(palette, kBlueBase, {44, 60, 63}, {6, 22, 56});
  palette[kOutline * 3 + 0] = 10;
  palette[kOutline * 3 + 1] = 5;
  palette[kOutline * 3 + 2] = 2;
  palette[kShadow * 3 + 0] = 7;
  palette[kShadow * 3 + 1] = 7;
  palette[kShadow * 3 + 2] = 13;
  return palette;
}

}  // namespace

// Worked out by the compiler wherever it can evaluate it in full; otherwise at start-up.
const std::array<std::uint8_t, kLogoWidth* kLogoHeight> LogoPicture = MakeLogo();
const Palette LogoPalette = MakeLogoPalette();

}  // namespace gubbos::graphics

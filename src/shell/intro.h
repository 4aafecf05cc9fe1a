// The intro played once at start-up: the logo slides in row by row, then "P R E S E N T S"
// fades in and out.
#pragma once

#include <array>
#include <cstdint>

namespace gubbos::shell {

struct Program;

inline constexpr int kIntroRows = 60;
inline constexpr int kIntroFrames = 181;
inline constexpr int kIntroTop = 50;

struct Intro {
  explicit Intro(Program& program) : program(program) {}

  Program& program;
  std::array<std::int16_t, kIntroRows> RowShift{};

  void RunIntro();
  // One frame of the slide-in: every row drawn at its shift, then moved towards rest.
  void SlideStep();
};

}  // namespace gubbos::shell

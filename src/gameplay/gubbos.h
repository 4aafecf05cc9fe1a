// The gubbos: their records, the terrain test, one behaviour step per frame, and their drawing
// into the world.
#pragma once

#include <array>
#include <cstdint>

#include "gameplay/play_state.h"
#include "gameplay/random.h"
#include "gameplay/resources.h"
#include "graphics/world.h"
#include "sound/effects.h"

namespace gubbos::gameplay {

// Values of a gubbo's Job. The field is a plain byte: the debug inspector can store anything.
enum GubboJob : std::uint8_t {
  Fall = 0,
  WalkRight = 1,
  WalkLeft = 2,
  BuildRight = 3,
  BuildLeft = 4,
  DropIn = 5,
  Land = 6,
  Fire = 10,
  Dying = 255,
};

inline constexpr int kGubboSize = 19;
inline constexpr int kGubboCount = 40;
inline constexpr std::uint8_t kStairColour = 6;

struct Gubbo {
  bool Used = false;
  std::int16_t X = 0;
  std::uint16_t Y = 0;
  std::uint8_t Init = 0;
  std::uint8_t Job = Fall;
  std::uint8_t Step = 0;
  std::array<std::uint8_t, kGubboSize * kGubboSize> SaveUnder{};

  // Used and no longer waiting behind the hatch.
  bool InLevel() const { return Used && Init == 0; }
};

// Index into GubboFrames for a job and step, or -1 when nothing is drawn.
int GubboFrame(std::uint8_t job, std::uint8_t step);

struct Gubbos {
  Gubbos(PlayState& play, graphics::World& world, Random& random, sound::Effects& effects,
         const Resources& resources);

  PlayState& play;
  graphics::World& world;
  Random& random;
  sound::Effects& effects;
  const Resources& resources;

  // Records 1..40; index 0 unused.
  std::array<Gubbo, kGubboCount + 1> GubboTable{};

  Gubbo& Record(int n) { return GubboTable[static_cast<std::size_t>(n)]; }
  const Gubbo& Record(int n) const { return GubboTable[static_cast<std::size_t>(n)]; }

  // Empty (0) and 224-255 are passable, as is everything below the world; columns outside
  // the world are solid so that nobody walks off its sides.
  bool IsPassable(int row, int column) const;

  // The start of an attempt: which records take part, and where the finale's gubbos stand.
  void SetUpTable(std::uint8_t level, std::uint8_t gubboCount);

  void UpdateGubbos();
  void DrawGubbos();
  void RestoreGubbos();

 private:
  void Falling(Gubbo& g);
  bool OnGround(const Gubbo& g) const;
  bool BuilderAtWork() const;
  void JobStep(Gubbo& g, bool& fireSampleStarted);
  void StepFall(Gubbo& g);
  void StepWalkRight(Gubbo& g);
  void StepWalkLeft(Gubbo& g);
  void StepBuildRight(Gubbo& g);
  void StepBuildLeft(Gubbo& g);
  void StepDying(Gubbo& g);
  void StepDropIn(Gubbo& g);
  void StepLand(Gubbo& g);
  void ComputerTest(Gubbo& g);
  void PaintStair(int left, int top);
};

}  // namespace gubbos::gameplay

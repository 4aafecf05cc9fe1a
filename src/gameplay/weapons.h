// The four weapons, the shot hit test, and the bombs, mines and explosions they leave in the
// world.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gameplay/gubbos.h"
#include "gameplay/panel.h"
#include "gameplay/play_state.h"
#include "gameplay/resources.h"
#include "graphics/world.h"
#include "input/mouse.h"
#include "sound/effects.h"

namespace gubbos::gameplay {

inline constexpr std::array<std::string_view, 4> WeaponNames{"MACHINE GUN", "BOMB", "MINE", "GUN"};

enum class ObjectKind : std::uint8_t { None = 0, Bomb = 1, Explosion = 2, Mine = 3 };

struct WeaponObject {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::uint8_t Step = 0;
  ObjectKind Kind = ObjectKind::None;
};

inline constexpr int kObjectSlots = 11;
inline constexpr int kSmallObjectSize = 19;

// Bytes an object of this kind saves from the world while it is drawn.
constexpr std::size_t ObjectBlockBytes(ObjectKind kind) {
  return kind == ObjectKind::Explosion ? std::size_t{kExplosionWidth * kExplosionHeight}
                                       : std::size_t{kSmallObjectSize * kSmallObjectSize};
}

struct Weapons {
  Weapons(PlayState& play, Gubbos& gubbos, Panel& panel, graphics::World& world,
          input::Mouse& mouse, sound::Effects& effects, Resources& resources);

  PlayState& play;
  Gubbos& gubbos;
  Panel& panel;
  graphics::World& world;
  input::Mouse& mouse;
  sound::Effects& effects;
  Resources& resources;

  // Slots 1..11; index 0 unused.
  std::array<WeaponObject, kObjectSlots + 1> ObjectTable{};
  // End of the saved blocks in ObjectSaveBuffer after DrawObjects.
  std::size_t SaveOffset = 0;

  WeaponObject& Slot(int n) { return ObjectTable[static_cast<std::size_t>(n)]; }
  const WeaponObject& Slot(int n) const { return ObjectTable[static_cast<std::size_t>(n)]; }

  void ClearObjects();
  void FireWeapon();
  void ShotHit(int px, int py);
  void UpdateObjects();
  void DrawObjects();
  void RestoreObjects();

 private:
  void PlaceObject(ObjectKind kind);
  void WaitForRelease();
  void Explode(WeaponObject& o);
  void Gravity(WeaponObject& o);
  bool GubboCentreIn(int left, int top, int right, int bottom) const;
};

}  // namespace gubbos::gameplay

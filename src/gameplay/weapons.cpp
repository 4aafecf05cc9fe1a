/*
 * Spends ammunition, tests shots against the gubbos and runs bombs, mines and explosions through a
 * fixed table of slots. FireWeapon either marks a gubbo as dying through ShotHit or puts an object
 * in the table, where UpdateObjects lets it fall, burn down and blow up. DrawObjects saves the
 * world under the objects as it paints them, and RestoreObjects puts it back. Both derive block
 * sizes from Kind, so kinds and positions must not change between a draw and its restore.
 */
#include "gameplay/weapons.h"

#include <span>

namespace gubbos::gameplay {

namespace {

constexpr int kWorldBottom = graphics::kWorldHeight;

// Bomb pictures run 0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5 over the fuse.
int BombFrame(std::uint8_t step) { return step <= 11 ? (step / 4) * 2 + step % 2 : -1; }

}  // namespace

Weapons::Weapons(PlayState& pl, Gubbos& g, Panel& pa, graphics::World& w, input::Mouse& mo,
                 sound::Effects& e, Resources& res)
    : play(pl), gubbos(g), panel(pa), world(w), mouse(mo), effects(e), resources(res) {}

void Weapons::ClearObjects() {
  for (auto& o : ObjectTable) o = WeaponObject{};
  SaveOffset = 0;
}

void Weapons::WaitForRelease() {
  // Polls before the first test, so the button state is fresh. The caller is held up until the
  // button is let go, which makes one press count once.
  do {
    mouse.PollMouse();
  } while (mouse.MouseLeft);
  // Let go over the panel: the frame's own check would see no move off the view, and
  // neither the crosshair nor the arrow would show.
  if (mouse.MouseY >= kViewRows) mouse.ShowMouse();
  play.PrevMouseY = mouse.MouseY;
}

void Weapons::PlaceObject(ObjectKind kind) {
  // Takes the lowest free slot; when none is free, nothing is placed.
  for (int n = 1; n <= kObjectSlots; ++n) {
    WeaponObject& o = Slot(n);
    if (o.Kind != ObjectKind::None) continue;
    o.Kind = kind;
    o.Step = 0;
    // The pointer becomes the centre of the 19 by 19 picture. With ScrollX 160 and MouseX 100 the
    // centre is column 260 and X is 251.
    o.X = static_cast<std::int16_t>(play.ScrollX + mouse.MouseX - 9);
    o.Y = static_cast<std::int16_t>(mouse.MouseY - 9);
    return;
  }
}

void Weapons::FireWeapon() {
  const std::uint8_t weapon = play.SelectedWeapon;
  // kNoWeapon is 255, so this test also keeps the index inside the four entries of Ammo.
  if (weapon > kGun) return;
  std::uint8_t& ammo = play.Ammo[weapon];
  if (ammo == 0) return;
  --ammo;
  panel.DrawWeaponStatus();
  const int px = play.ScrollX + mouse.MouseX;
  const int py = mouse.MouseY;
  switch (weapon) {
    case kMachineGun:
      // No wait for release here, so a held button can fire again on the next call.
      ShotHit(px, py);
      effects.PlaySample(sound::MachineGunShot);
      break;
    case kBomb:
      PlaceObject(ObjectKind::Bomb);
      WaitForRelease();
      break;
    case kMine:
      PlaceObject(ObjectKind::Mine);
      WaitForRelease();
      break;
    default:
      effects.PlaySample(sound::GunShot);
      ShotHit(px, py);
      WaitForRelease();
      break;
  }
}

// One shot hits at most one gubbo, the first match in record order. Dying ones are passed over, so
// the shot can reach a living one behind them.
void Weapons::ShotHit(int px, int py) {
  for (int n = 1; n <= kGubboCount; ++n) {
    Gubbo& g = gubbos.Record(n);
    if (!g.InLevel() || g.Job == Dying) continue;
    if (g.X <= px && px <= g.X + 18 && g.Y <= py && py <= g.Y + 18) {
      effects.PlaySample(sound::GubboCry);
      g.Job = Dying;
      g.Step = 0;
      return;
    }
  }
}

bool Weapons::GubboCentreIn(int left, int top, int right, int bottom) const {
  for (int n = 1; n <= kGubboCount; ++n) {
    const Gubbo& g = gubbos.Record(n);
    if (!g.InLevel()) continue;
    const int cx = g.X + 9;
    const int cy = g.Y + 9;
    if (left <= cx && cx <= right && top <= cy && cy <= bottom) return true;
  }
  return false;
}

// Reuses the slot and keeps the centre: half the size difference is (49 - 19) / 2 = 15 across and
// (39 - 19) / 2 = 10 down.
void Weapons::Explode(WeaponObject& o) {
  o.Kind = ObjectKind::Explosion;
  o.Step = 0;
  o.X = static_cast<std::int16_t>(o.X - 15);
  o.Y = static_cast<std::int16_t>(o.Y - 10);
}

void Weapons::Gravity(WeaponObject& o) {
  int m = o.Y;
  // Probes the object's bottom row at its centre column. The last condition limits a fall to 8
  // rows per call, so an object at row 50 gets no further than 58.
  while (gubbos.IsPassable(m + 18, o.X + 9) && m + 18 <= kWorldBottom && m + 18 <= o.Y + 25) {
    ++m;
  }
  if (m + 18 > kWorldBottom) {
    o.Kind = ObjectKind::None;
  } else {
    o.Y = static_cast<std::int16_t>(m);
  }
}

void Weapons::UpdateObjects() {
  for (int n = 1; n <= kObjectSlots; ++n) {
    WeaponObject& o = Slot(n);
    switch (o.Kind) {
      case ObjectKind::Bomb:
        // Eleven updates bring Step from 0 to 11, and the twelfth sets the bomb off.
        if (o.Step <= 10) {
          ++o.Step;
        } else if (o.Step == 11) {
          Explode(o);
        }
        Gravity(o);
        break;
      case ObjectKind::Explosion:
        // Each step lasts one update: the first just advances, the second does the damage, the
        // third frees the slot.
        if (o.Step == 0) {
          o.Step = 1;
        } else if (o.Step == 1) {
          effects.PlaySample(sound::Explosion);
          for (int k = 1; k <= kGubboCount; ++k) {
            Gubbo& g = gubbos.Record(k);
            if (!g.InLevel()) continue;
            const int cx = g.X + 9;
            const int cy = g.Y + 9;
            // The blast area is the 49 by 39 picture itself, tested against gubbo centres.
            // Clearing Used skips the Dying job that a shot starts.
            if (o.X <= cx && cx <= o.X + 48 && o.Y <= cy && cy <= o.Y + 38) g.Used = false;
          }
          o.Step = 2;
        } else if (o.Step == 2) {
          o.Kind = ObjectKind::None;
        }
        break;
      case ObjectKind::Mine:
        if (GubboCentreIn(o.X, o.Y, o.X + 18, o.Y + 18)) Explode(o);
        Gravity(o);
        break;
      default:
        break;
    }
  }
}

void Weapons::DrawObjects() {
  const auto& res = resources;
  // Blocks are packed in slot order. kObjectSaveBufferBytes allows 1911 bytes, a whole explosion,
  // for each of the 11 slots.
  std::span<std::uint8_t> save(resources.ObjectSaveBuffer);
  std::size_t offset = 0;
  for (int n = 1; n <= kObjectSlots; ++n) {
    const WeaponObject& o = Slot(n);
    if (o.Kind == ObjectKind::None) continue;
    const bool big = o.Kind == ObjectKind::Explosion;
    const std::int16_t w = big ? kExplosionWidth : kSmallObjectSize;
    const std::int16_t h = big ? kExplosionHeight : kSmallObjectSize;
    const std::size_t bytes = ObjectBlockBytes(o.Kind);
    // Must come before the sprite is put down. Where objects overlap, the later block holds part
    // of the earlier sprite.
    world.GetWorldBlock(save.subspan(offset, bytes), o.X, o.Y, w, h);
    offset += bytes;
    switch (o.Kind) {
      case ObjectKind::Bomb: {
        const int frame = BombFrame(o.Step);
        if (frame >= 0) {
          world.PutWorldBlock(res.BombFrames[static_cast<std::size_t>(frame)], o.X, o.Y, w, h,
                              true);
        }
        break;
      }
      case ObjectKind::Mine:
        if (o.Step <= 2) world.PutWorldBlock(res.MineSprite, o.X, o.Y, w, h, true);
        break;
      case ObjectKind::Explosion:
        if (o.Step <= 2) {
          world.PutWorldBlock(res.ExplosionFrames[o.Step], o.X, o.Y, w, h, true);
        }
        break;
      default:
        break;
    }
  }
  SaveOffset = offset;
}

void Weapons::RestoreObjects() {
  std::span<const std::uint8_t> save(resources.ObjectSaveBuffer);
  std::size_t offset = SaveOffset;
  // Runs backwards so that overlaps come off in reverse order. A bomb in slot 1 and an explosion
  // in slot 2 end at 361 + 1911 = 2272; the explosion is read from 361, then the bomb from 0.
  for (int n = kObjectSlots; n >= 1; --n) {
    const WeaponObject& o = Slot(n);
    if (o.Kind == ObjectKind::None) continue;
    const bool big = o.Kind == ObjectKind::Explosion;
    const std::size_t bytes = ObjectBlockBytes(o.Kind);
    offset -= bytes;
    world.PutWorldBlock(save.subspan(offset, bytes), o.X, o.Y,
                        big ? kExplosionWidth : kSmallObjectSize,
                        big ? kExplosionHeight : kSmallObjectSize, false);
  }
  SaveOffset = offset;
}

}  // namespace gubbos::gameplay

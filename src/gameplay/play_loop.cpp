/*
 * Runs one attempt at a level, from building the world to the final fade. PlayLevel sets up,
 * repeats RunFrame until Result changes, then winds down. A frame paints gubbos, objects and
 * crosshair into the world, waits for the retrace, copies the view to the screen and takes them
 * out again; only then do input, movement and the end tests run, on terrain free of sprites. Play
 * passes itself to gubbos, panel and weapons as their shared state, so scrolling, counts and the
 * chosen weapon are the same for all of them.
 */
#include "gameplay/play_loop.h"

#include <algorithm>
#include <cstring>

#include "gameplay/level_table.h"

namespace gubbos::gameplay {

namespace {

constexpr int kScreenW = platform::kScreenWidth;

}  // namespace

Play::Play(platform::Machine& m, input::Keyboard& k, graphics::Display& d, graphics::Image& i,
           graphics::Draw& dr, graphics::World& w, input::Mouse& mo, input::Timer& t,
           sound::Effects& e, Random& r, Resources& res)
    : machine(m),
      keyboard(k),
      display(d),
      image(i),
      draw(dr),
      world(w),
      mouse(mo),
      timer(t),
      effects(e),
      resources(res),
      gubbos(*this, w, r, e, res),
      panel(*this, d, dr, w, mo, e, m),
      weapons(*this, gubbos, panel, w, mo, e, res),
      inspector(gubbos, d, dr, k, m) {}

PlayResult Play::PlayLevel(std::uint8_t level) {
  SetUpLevel(level);
  while (Result == PlayResult::Running) RunFrame();
  EndAttempt();
  return Result;
}

// Each picture is loaded into PictureBuffer, so the draw target must already point there. Both
// halves pass through that one buffer, which is why the first is copied out before the second is
// loaded.
void Play::BuildWorld(std::uint8_t level) {
  const auto& entry = gameplay::Level(level);
  const std::uint8_t* picture = resources.PictureBuffer.data();
  auto copyHalf = [&](int firstColumn) {
    for (int y = 0; y < graphics::kWorldHeight; ++y) {
      std::memcpy(&world.At(firstColumn, y), picture + y * kScreenW, kScreenW);
    }
  };
  // The finale has a single picture, placed in the middle at columns 160 to 479. The rows are
  // cleared first because the sides would otherwise keep pixels from an earlier level.
  if (level == 10) {
    for (auto& row : world.WorldRows) row->fill(0);
    image.LoadGrf(0, 0, entry.PictureFiles[0]);
    copyHalf(160);
    return;
  }
  image.LoadGrf(0, 0, entry.PictureFiles[0]);
  copyHalf(0);
  image.LoadGrf(0, 0, entry.PictureFiles[1]);
  copyHalf(320);
}

void Play::SetUpLevel(std::uint8_t level) {
  auto& res = resources;
  // Keeps the table lookups in range: 0 becomes level 1 and 12 becomes level 10.
  level = std::clamp<std::uint8_t>(level, 1, kLevelCount);
  Level = level;
  const auto& entry = gameplay::Level(level);
  const LevelSetupEntry& setup = LevelSetup[level];

  // Start-up owns these; a caller that skipped it still gets a working attempt.
  if (!world.WorldRows[0]) world.AllocateRows();
  if (res.PictureBuffer.size() < kPictureBufferBytes) {
    res.PictureBuffer.resize(kPictureBufferBytes);
  }
  if (res.ObjectSaveBuffer.size() < kObjectSaveBufferBytes) {
    res.ObjectSaveBuffer.resize(kObjectSaveBufferBytes);
  }

  draw.ActiveFont = graphics::PlayFont;
  display.DrawTarget = res.PictureBuffer.data();
  BuildWorld(level);
  // Starts from the colours of the picture loaded last. Entry 12, which the mini-map frame is
  // drawn in, comes from the game's own palette, and entry 31 is set to full blue.
  PlayPalette = image.LastPalette;
  std::copy_n(res.GamePalette.begin() + 12 * 3, 3, PlayPalette.begin() + 12 * 3);
  PlayPalette[31 * 3 + 0] = 0;
  PlayPalette[31 * 3 + 1] = 0;
  PlayPalette[31 * 3 + 2] = 63;
  display.DrawTarget = display.Screen();

  gubbos.SetUpTable(level, entry.GubboCount);
  GubbosNeeded = entry.GubbosNeeded;

  SelectedWeapon = kNoWeapon;
  InCount = 0;
  // Together with OutCount 0 this matters: AllEntered left true from an earlier attempt would win
  // the new one in its first frame.
  AllEntered = false;
  OutCount = 0;
  FinaleCountdown = 254;
  weapons.ClearObjects();
  // In the finale the mouse button does nothing until the first gubbo has landed and StepLand sets
  // this.
  FiringEnabled = level != 10;

  HatchX = setup.HatchX;
  HatchY = setup.HatchY;
  ScrollX = setup.ScrollX;
  SpawnX = setup.SpawnX;
  SpawnY = setup.SpawnY;
  HatchCountdown = 8;
  ComputerX = setup.ComputerX;
  ComputerY = setup.ComputerY;
  Ammo = setup.Ammo;

  DrawHatch(3);

  // The screen is put together under a blank palette and becomes visible only at SetPalette
  // further down.
  display.BlankPalette();
  world.CopyViewToScreen(ScrollX);
  std::memcpy(display.Screen() + kViewRows * kScreenW, res.PanelImage.data(), kPanelImageBytes);

  draw.SetColour(13);
  draw.DrawText(145, 185, "Out : ");
  draw.DrawText(187, 185, "In : ");

  // The bevel colours are read from the panel picture itself, at its top left and bottom right
  // pixels, so the picture must be on the screen by now.
  PanelLight = display.Screen()[150 * kScreenW + 0];
  PanelDark = display.Screen()[199 * kScreenW + 319];

  // A row on the panel, meaning that the cursor counts as visible. The mouse is then put at row
  // 50, so the first frame sees a crossing into the view and hides it.
  PrevMouseY = 160;
  Result = PlayResult::Running;
  FrameCount = 0;

  mouse.SetMousePos(160, 50);
  display.SetPalette(PlayPalette);
  mouse.SetGraphicsCursor(res.Cursor, 0, 0);

  machine.delayMs(800);

  {
    platform::TickLockGuard lock(machine);
    // Silence, not full negative scale: the first tick plays this buffer before any mix.
    effects.EffectsMixBuffer.fill(128);
  }
  timer.InstallTickHook();
}

void Play::DrawHatch(int frame) {
  world.PutWorldBlock(resources.HatchFrames[static_cast<std::size_t>(frame)], HatchX, HatchY,
                      kHatchWidth, kHatchHeight, false);
}

void Play::RunFrame() {
  FrameBeforeRetrace();
  display.WaitRetrace();
  FrameAfterRetrace();
}

void Play::FrameBeforeRetrace() {
  // The hatch opens over the first eight frames.
  switch (HatchCountdown) {
    case 8:
      effects.PlaySample(sound::HatchCreak);
      DrawHatch(3);
      break;
    case 6:
      DrawHatch(2);
      break;
    case 4:
      DrawHatch(1);
      break;
    case 2:
      DrawHatch(0);
      break;
    default:
      break;
  }
  if (HatchCountdown > 0) --HatchCountdown;

  // The moving things go into the world for this frame.
  mouse.PollMouse();
  gubbos.DrawGubbos();
  weapons.DrawObjects();

  // Over the view the crosshair, drawn into the world, stands in for the cursor.
  if (mouse.MouseY < kViewRows) {
    const auto x = static_cast<std::int16_t>(ScrollX + mouse.MouseX - 9);
    const auto y = static_cast<std::int16_t>(mouse.MouseY - 9);
    world.GetWorldBlock(CrosshairSaveUnder, x, y, kCrosshairSize, kCrosshairSize);
    world.PutWorldBlock(resources.CrosshairSprite, x, y, kCrosshairSize, kCrosshairSize, true);
    // The cursor is switched only when the mouse crosses the edge between view and panel, not in
    // each frame spent on one side.
    if (PrevMouseY >= kViewRows) mouse.HideMouse();
  } else if (PrevMouseY < kViewRows) {
    mouse.ShowMouse();
  }
}

void Play::FrameAfterRetrace() {
  // The view to the screen, and the world under the crosshair back.
  world.CopyViewToScreen(ScrollX);
  // Neither the mouse position nor ScrollX has changed since the block was saved, so it goes back
  // where it came from. Polling or scrolling must stay after this.
  if (mouse.MouseY < kViewRows) {
    world.PutWorldBlock(CrosshairSaveUnder, static_cast<std::int16_t>(ScrollX + mouse.MouseX - 9),
                        static_cast<std::int16_t>(mouse.MouseY - 9), kCrosshairSize, kCrosshairSize,
                        false);
  }

  // The mini-map lies under the cursor when it is that far right.
  const bool overMiniMap = mouse.MouseY >= kViewRows && mouse.MouseX >= 250;
  if (overMiniMap) mouse.HideMouse();
  panel.DrawMiniMap();
  panel.DrawCounts();
  if (overMiniMap) mouse.ShowMouse();

  // Take the moving things out again, in reverse order.
  weapons.RestoreObjects();
  gubbos.RestoreGubbos();

  // Scrolling, the one press of the frame, then the gubbos and the objects move.
  EdgeScroll();
  HandlePress();
  // The count reaches 0 in the first half of the eighth frame, so the gubbos start moving in that
  // frame, with the hatch fully open.
  if (HatchCountdown == 0) gubbos.UpdateGubbos();
  weapons.UpdateObjects();

  // One key, the finale's countdown, the inspector's key combination.
  ReadKey();
  FinaleStep();
  keyboard.ReadShiftFlags();
  // The inspector holds up play until it is closed. No sprites are in the world here, so edited
  // positions cannot upset a restore.
  if (keyboard.LeftShift && keyboard.RightShift && keyboard.CtrlDown) inspector.DebugInspector();
  PrevMouseY = mouse.MouseY;

  // Won, lost or killed.
  TestEndConditions();
  ++FrameCount;
}

void Play::EdgeScroll() {
  // The finale keeps its starting scroll position; the same test guards the arrow keys and the
  // mini-map.
  if (Level == 10 || mouse.MouseY >= kViewRows) return;
  if (mouse.MouseX == 0) {
    // ScrollX is the leftmost world column in view. With a world of 640 columns and a view of 320,
    // it runs from 0 to 320.
    ScrollX = ScrollX <= 10 ? 0 : static_cast<std::int16_t>(ScrollX - 10);
  } else if (mouse.MouseX == 319) {
    ScrollX = ScrollX >= 320 ? 320 : static_cast<std::int16_t>(ScrollX + 10);
  }
}

void Play::HandlePress() {
  // FiringEnabled holds back the panel and mini-map as well as the weapons.
  if (!mouse.MouseLeft || !FiringEnabled) return;
  if (mouse.MouseY < kViewRows) {
    weapons.FireWeapon();
    return;
  }
  const PanelRect& m = kMiniMapRect;
  if (mouse.MouseIn(m.x1, m.y1, m.x2, m.y2)) {
    // The finale never scrolls: its press is swallowed.
    if (Level != 10) {
      // Centres the view on the press: the map starts at 250 and half the frame is 16 pixels. A
      // press at 282 gives 160, while 250 gives -160 and is held at 0.
      ScrollX = static_cast<std::int16_t>(std::clamp((mouse.MouseX - 266) * 10, 0, 320));
    }
    return;
  }
  panel.HandlePanelPress();
}

void Play::ReadKey() {
  // WaitKey would stop the game until a key came, so it is called only when one is there.
  if (!keyboard.KeyWaiting()) return;
  keyboard.WaitKey();
  switch (keyboard.KeyScan) {
    case input::kScanEsc:
      Result = PlayResult::Aborted;
      break;
    case input::kScanLeft:
      if (Level != 10 && ScrollX > 0) ScrollX = static_cast<std::int16_t>(ScrollX - 10);
      break;
    case input::kScanRight:
      if (Level != 10 && ScrollX < 320) ScrollX = static_cast<std::int16_t>(ScrollX + 10);
      break;
    default:
      break;
  }
}

// Runs down once per frame while at least one gubbo is firing, however many there are. From 254 in
// steps of 2 it takes 127 frames to reach 0, while the red of colour 0 rises from 0 to 63.
void Play::FinaleStep() {
  if (Level != 10) return;
  for (int n = 1; n <= kGubboCount; ++n) {
    const Gubbo& g = gubbos.Record(n);
    if (g.Used && g.Job == Fire && g.Init == 0) {
      FinaleCountdown = static_cast<std::uint8_t>(FinaleCountdown - 2);
      display.SetDacEntry(0, static_cast<std::uint8_t>(63 - FinaleCountdown / 4), 0, 0);
      return;
    }
  }
}

// Later tests override earlier ones: killed beats lost, and lost beats won. They also replace an
// Aborted set by Esc in the same frame.
void Play::TestEndConditions() {
  if (OutCount == 0 && AllEntered) Result = PlayResult::Won;
  if (InCount >= GubbosNeeded) Result = PlayResult::Lost;
  if (FinaleCountdown == 0) Result = PlayResult::Killed;
}

void Play::EndAttempt() {
  // The tick is what idles the voices; without a tick procedure nothing ever would.
  if (timer.Proc != nullptr) {
    while (!effects.VoicesIdle()) mouse.PollMouse();
  }
  // Comes after the wait, since the voices run out only while the tick is still active.
  timer.RemoveTickHook();
  mouse.HideMouse();
  display.FadeOut();
}

}  // namespace gubbos::gameplay

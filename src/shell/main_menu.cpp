/*
 * Shows the title screen and acts on the key that leaves it, pass after pass, until QuitRequested
 * is set, which Esc does here. Each pass rebuilds the picture, then runs music and scroller once
 * per retrace, and stops the music before the level flow or the instructions take over.
 * LoadResources must have run first, since the title puts back the font saved there.
 */
#include "shell/main_menu.h"

#include <algorithm>

#include "shell/program.h"

namespace gubbos::shell {

void MainMenu::RunMainMenu() {
  while (!program.QuitRequested) MenuPass();
}

void MainMenu::PrepareTitle() {
  auto& display = program.display;
  auto& draw = program.draw;
  display.BlankPalette();
  program.image.LoadGrf(0, 0, "gubblogo.grf");
  program.keyboard.FlushKeyboard();
  // A scan code left over from the last pass would end MenuPass's loop after one frame.
  program.keyboard.KeyScan = 0;

  std::uint8_t* screen = display.Screen();
  scroller.Reset(screen[kBandTop * platform::kScreenWidth + 40]);
  for (int x = 40; x <= 279; ++x) {
    if (x % 3 != 0) continue;
    screen[kBandTop * platform::kScreenWidth + x] = 1;
    screen[kBandBottom * platform::kScreenWidth + x] = 1;
  }
  draw.SetColour(0);
  draw.DrawLine(49, kBandTop, 49, kBandBottom);
  draw.DrawLine(270, kBandTop, 270, kBandBottom);
  std::copy_n(program.resources.DefaultFontCopy.begin(),
              std::min(program.resources.DefaultFontCopy.size(), draw.ActiveFont.size()),
              draw.ActiveFont.begin());
  display.SetPalette(program.image.LastPalette);
}

void MainMenu::MenuPass() {
  auto& keyboard = program.keyboard;
  PrepareTitle();
  program.music.StartMusic();
  MusicPlaying = true;
  do {
    program.display.WaitRetrace();
    program.music.MusicStep();
    scroller.ScrollerStep(program.machine.screen(), program.draw.ActiveFont);
    // WaitKey is called only when a key is already waiting, so the music and the scroller keep
    // their pace.
    if (keyboard.KeyWaiting()) keyboard.WaitKey();
  } while (keyboard.KeyScan != input::kScanEsc && keyboard.KeyScan != input::kScanF1 &&
           keyboard.KeyScan != input::kScanF2);
  program.music.StopMusic();
  MusicPlaying = false;

  switch (keyboard.KeyScan) {
    case input::kScanF1:
      program.flow.RunLevelFlow();
      break;
    case input::kScanF2:
      program.info.ShowInstructions();
      break;
    default:
      program.QuitRequested = true;
      break;
  }
}

}  // namespace gubbos::shell

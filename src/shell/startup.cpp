/*
 * Takes the program from module start-up through the machine checks, loading and the menu to its
 * end. RunProgram calls StartModules and then MainBody, which goes on only while the checks and
 * the loading report true. What is loaded lands in the shared Program, where menu, levels and
 * sound find it. On a shutdown request RunProgram calls Shutdown itself, so Shutdown must cope
 * with a start-up that got only part of the way.
 */
#include "shell/startup.h"

#include <algorithm>
#include <span>

#include "platform/runtime_error.h"
#include "shell/program.h"

namespace gubbos::shell {

void StartModules(Program& program) {
  program.keyboard.InitKeyboard();
  program.display.InitGraphics();
  program.mouse.InitMouse();
  program.voice.InitVoiceOutput();
  program.music.InitMusic();
}

bool CheckMachine(Program& program) {
  auto& machine = program.machine;
  if (!program.mouse.MousePresent) {
    machine.consoleWrite(
        "This program requires a mouse.\n"
        "If you have a mouse, you must install\n"
        "a Microsoft compatibel mouse driver.\n");
    return false;
  }
  if (!program.display.DetectVga()) {
    machine.consoleWrite(
        "This program requires a VGA card.\n"
        "Your computer does not seem to have one.\n"
        "If you have a VGA card, press Y.\n"
        "If you don`t, press N.\n");
    // Y overrules the detection and goes on, N ends the program, and other keys are ignored. Lower
    // case counts too: 'y' is 121, and 121 - 97 + 65 gives 89, 'Y'.
    for (;;) {
      program.keyboard.WaitKey();
      std::uint8_t answer = program.keyboard.KeyAscii;
      if (answer >= 'a' && answer <= 'z') answer = static_cast<std::uint8_t>(answer - 'a' + 'A');
      if (answer == 'N') return false;
      if (answer == 'Y') break;
    }
  }
  return true;
}

void GrabSprites(Program& program) {
  auto& draw = program.draw;
  auto& res = program.resources;
  auto grab = [&](gameplay::SheetPlace at, int w, int h, std::span<std::uint8_t> block) {
    draw.GrabBlock(at.X, at.Y, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), block);
  };
  using gameplay::kSpriteSize;
  for (std::size_t k = 0; k < res.GubboFrames.size(); ++k) {
    grab(gameplay::GubboFramePlaces[k], kSpriteSize, kSpriteSize, res.GubboFrames[k]);
  }
  grab(gameplay::CrosshairPlace, kSpriteSize, kSpriteSize, res.CrosshairSprite);
  grab(gameplay::MinePlace, kSpriteSize, kSpriteSize, res.MineSprite);
  for (std::size_t k = 0; k < res.BombFrames.size(); ++k) {
    grab(gameplay::BombFramePlaces[k], kSpriteSize, kSpriteSize, res.BombFrames[k]);
  }
  for (std::size_t k = 0; k < res.HatchFrames.size(); ++k) {
    grab(gameplay::HatchFramePlaces[k], gameplay::kHatchWidth, gameplay::kHatchHeight,
         res.HatchFrames[k]);
  }
  for (std::size_t k = 0; k < res.ExplosionFrames.size(); ++k) {
    grab(gameplay::ExplosionFramePlaces[k], gameplay::kExplosionWidth, gameplay::kExplosionHeight,
         res.ExplosionFrames[k]);
  }
  // The panel is taken as whole screen rows, so its bytes lie together and one straight copy is
  // enough.
  const std::uint8_t* panelRows =
      program.display.Screen() + gameplay::kPanelSheetRow * platform::kScreenWidth;
  std::copy_n(panelRows, gameplay::kPanelImageBytes, res.PanelImage.begin());
}

bool LoadResources(Program& program) {
  auto& display = program.display;
  auto& res = program.resources;

  input::BuildCursorMasks(res.Cursor, input::GameCursorRows);
  const platform::TimeOfDay now = program.machine.timeOfDay();
  program.random.Seed(now.hours, now.minutes, now.seconds, now.hundredths);
  program.effects.EmptySlots();

  display.EnterGraphicsMode();
  program.mouse.MouseCoordMode = input::HalveX;

  program.world.AllocateRows();
  res.ObjectSaveBuffer.assign(gameplay::kObjectSaveBufferBytes, 0);
  res.PictureBuffer.assign(gameplay::kPictureBufferBytes, 0);

  display.BlankPalette();
  program.image.LoadGrf(0, 0, "gubbos.grf");
  // LastPalette changes with the next picture loaded, so the game's colours are kept apart here.
  res.GamePalette = program.image.LastPalette;
  GrabSprites(program);
  program.effects.ResetVoices();

  program.intro.RunIntro();

  // The font that is active after the intro becomes the default that PrepareTitle puts back on
  // each title pass.
  const auto& font = program.draw.ActiveFont;
  res.DefaultFontCopy.assign(font.begin(), font.end());

  // Slots count from 1 and the list from 0, so slot 1 gets knirk.smp and slot 11 gets machg2.smp.
  // A sample that cannot be loaded ends the run inside LoadSample instead of returning here.
  for (std::size_t slot = 1; slot <= sound::SampleFiles.size(); ++slot) {
    program.effects.LoadSample(static_cast<std::uint8_t>(slot), sound::SampleFiles[slot - 1]);
  }
  if (!program.music.LoadMusic("have_fun.fmf")) {
    // MainBody skips Shutdown when this returns false, so text mode has to come back here, before
    // the message is written.
    display.RestoreTextMode();
    program.machine.consoleWrite("Couldn`t load music.\nError in file : have_fun.fmf\n");
    program.machine.consoleWrite(platform::FileWhereLine(program.machine, "have_fun.fmf") + "\n");
    return false;
  }
  return true;
}

int MainBody(Program& program) {
  if (!CheckMachine(program)) return 0;
  if (!LoadResources(program)) return 0;
  if (program.hooks.startLevel) {
    program.flow.RunSingleAttempt(*program.hooks.startLevel);
  } else {
    program.menu.RunMainMenu();
  }
  Shutdown(program);
  return 0;
}

void Shutdown(Program& program) {
  auto& res = program.resources;
  res.PictureBuffer = {};
  res.DefaultFontCopy = {};
  program.world.FreeRows();
  res.ObjectSaveBuffer = {};
  program.effects.ReleaseSlots();
  program.music.CloseSound();
  program.display.RestoreTextMode();
  program.machine.consoleWrite(std::string(kClosingLine) + "\n\n");
}

}  // namespace gubbos::shell

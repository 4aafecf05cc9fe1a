/*
 * Forges the whole picture set and writes it out. ForgePictures takes the sprite sheet first, then
 * the title, then the ten levels, encoding each as GRF and keeping a copy in a contact list. With
 * a preview folder it also writes enlarged PNGs, prints a noise figure for each level picture, and
 * finally lays the contact list out as two sheets. A failed write throws, which ends the run with
 * the earlier files already on disk.
 */
#include "pictures.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gameplay/level_table.h"
#include "grf_codec.h"
#include "icons.h"
#include "level_setup.h"
#include "levels.h"
#include "palette.h"
#include "png_preview.h"
#include "sprite_sheet.h"
#include "title.h"

namespace gubbos::forge {

namespace {

// A failed open leaves the stream in a failed state and turns the write into a no-op, so the one
// test at the end covers both.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

void WriteGrf(const std::filesystem::path& path, const Canvas& picture, const Palette& palette) {
  WriteFile(path, EncodeGrf(picture.width, picture.height, picture.pixels, palette));
}

// A 320 x 200 level picture: world columns from x, rows 0-149; rows 150-199 unused.
Canvas LevelPicture(const Canvas& world, int x) {
  // The world is only 150 rows high, so the lower 50 rows keep what a new canvas holds.
  Canvas picture(320, 200);
  for (int y = 0; y < 150; ++y)
    for (int c = 0; c < 320; ++c) picture.Set(c, y, world.Get(x + c, y));
  return picture;
}

}  // namespace

// The outermost pixels are not counted, as they lack a neighbour: 320 columns and 150 rows give
// 318 * 148 = 47064 counted pixels. An area without inner pixels yields 0. rows must not exceed
// the picture's height.
double IsolatedShare(const Canvas& picture, int rows) {
  long isolated = 0, counted = 0;
  for (int y = 1; y < rows - 1; ++y)
    for (int x = 1; x < picture.width - 1; ++x) {
      const std::uint8_t c = picture.Get(x, y);
      ++counted;
      if (c != picture.Get(x - 1, y) && c != picture.Get(x + 1, y) && c != picture.Get(x, y - 1) &&
          c != picture.Get(x, y + 1))
        ++isolated;
    }
  return counted == 0 ? 0.0 : 100.0 * static_cast<double>(isolated) / static_cast<double>(counted);
}

Canvas AssembledWorld(int level, const LevelWorld& lw) {
  // As the play loop builds it, with the closed hatch drawn in.
  Canvas world(640, 150);
  // Level 10's picture is 320 wide and sits in the middle, covering columns 160 to 479.
  if (level == 10)
    world.Blit(lw.world, 160, 0, false);
  else
    world.Blit(lw.world, 0, 0, false);
  const LevelPlaces& p = kLevelPlaces[static_cast<std::size_t>(level)];
  // Must follow the world's blit, which would otherwise cover the hatch.
  world.Blit(HatchFrame(3), p.hatchX, p.hatchY, false);
  return world;
}

// Neither the streams nor the PNG writer create folders, so outDir and the preview folder must
// exist beforehand.
void ForgePictures(const std::filesystem::path& outDir,
                   const std::optional<std::filesystem::path>& previewDir) {
  std::vector<ContactEntry> contact;
  Palette game = BasePalette();
  Canvas sheet = ForgeSpriteSheet();
  WriteGrf(outDir / "gubbos.grf", sheet, game);
  WritePng(outDir / "gubbos.png", ForgeIcon(), game, 1, true);
  ForgeIcons(outDir / "icons");
  if (previewDir) WritePng(*previewDir / "gubbos.png", sheet, game, 3);
  contact.push_back({"gubbos.grf", sheet, game});

  TitlePicture title = ForgeTitle();
  WriteGrf(outDir / "gubblogo.grf", title.picture, title.palette);
  if (previewDir) WritePng(*previewDir / "gubblogo.png", title.picture, title.palette, 3);
  contact.push_back({"gubblogo.grf", title.picture, title.palette});

  for (int level = 1; level <= 10; ++level) {
    LevelWorld lw = ForgeLevel(level);
    const auto& files = gameplay::Level(level).PictureFiles;
    // A 640-wide world is cut at column 320 into two files; level 10 fits into one.
    int halves = level == 10 ? 1 : 2;
    for (int h = 0; h < halves; ++h) {
      Canvas picture = LevelPicture(lw.world, h * 320);
      std::string name(files[static_cast<std::size_t>(h)]);
      WriteGrf(outDir / name, picture, lw.palette);
      contact.push_back({name, picture, lw.palette});
      if (previewDir) {
        // Cuts at the first dot; a name without one is kept whole, since find then returns npos.
        std::string png = name.substr(0, name.find('.')) + ".png";
        WritePng(*previewDir / png, picture, lw.palette, 2);
        std::printf("%-12s %5.1f %% of the pixels differ from all four neighbours\n", name.c_str(),
                    IsolatedShare(picture, 150));
      }
    }
    if (previewDir)
      WritePng(*previewDir / ("world" + std::to_string(level) + ".png"), AssembledWorld(level, lw),
               lw.palette, 2);
  }
  if (previewDir) {
    WriteContactSheet(*previewDir / "contact-1x.png", contact, 1);
    WriteContactSheet(*previewDir / "contact-3x.png", contact, 3);
  }
}

}  // namespace gubbos::forge

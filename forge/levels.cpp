/*
 * Turns a level number into that level's picture and palette through a plain switch over ten
 * functions, which are only declared here.
 */
#include "levels.h"

#include <stdexcept>

#include "level_art.h"
#include "level_props.h"
#include "level_setup.h"

namespace gubbos::forge {

using namespace colour;

LevelWorld Level1();
LevelWorld Level2();
LevelWorld Level3();
LevelWorld Level4();
LevelWorld Level5();
LevelWorld Level6();
LevelWorld Level7();
LevelWorld Level8();
LevelWorld Level9();
LevelWorld Level10();

LevelWorld ForgeLevel(int n) {
  switch (n) {
    case 1:
      return Level1();
    case 2:
      return Level2();
    case 3:
      return Level3();
    case 4:
      return Level4();
    case 5:
      return Level5();
    case 6:
      return Level6();
    case 7:
      return Level7();
    case 8:
      return Level8();
    case 9:
      return Level9();
    case 10:
      return Level10();
    // Zero, negative numbers and anything above 10 end up here, so a wrong number raises an
    // exception instead of yielding an empty world.
    default:
      throw std::out_of_range("no such level");
  }
}

}  // namespace gubbos::forge

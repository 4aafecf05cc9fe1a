#include "title.h"

#include "palette.h"

namespace gubbos::forge {

TitlePicture ForgeTitle() {
  Canvas c(320, 200);
  Palette pal = BasePalette();
  c.FillRect(40, 170, 279, 185, 15);
  return {c, pal};
}

}  // namespace gubbos::forge

/*
 * Defines the storage behind the font tables the header declares extern.
 */
#include "graphics/fonts.h"

namespace gubbos::graphics {

const Font DefaultFont{};
const Font PlayFont{};
const Font InfoFont{};

}  // namespace gubbos::graphics

// The lines the title screen's scroller runs through, numbered from 1. The at sign is the
// pause mark: shown as a blank, it holds the scroller still for a second.
#pragma once

#include <array>
#include <string_view>

namespace gubbos::shell {

inline constexpr char kPauseMark = '@';
inline constexpr int kCreditLineCount = 24;

// Index 0 is unused so that entry n is line n.
inline constexpr std::array<std::string_view, kCreditLineCount + 1> CreditLines{{
    "",
    "Gubbos (c) 2026 Gubbos team@",
    " released 20 December 2026 @",
    "  Idea by the Gubbos team  @",
    " Music by the Gubbos team  @",
    "Graphics by the Gubbos team@",
    " Coding by the Gubbos team @",
    " - Many thanks to all who helped us test the game!   ",
    "This is the first game that the Gubbos team makes. ",
    "We hope you like it! If you have comments about this ",
    "game, please tell us about it on the issue tracker of the game's project. ",
    "The two phone numbers are : ",
    "       see the README      @ and",
    "     the issue tracker     @",
    "Maybe you have seen an earlier version of Gubbos, ",
    "but that is because some idiot who`s name we won`t mention ",
    "here has spread the game. A really stupid thing to do. ",
    "Anyway, here is the final version of the game, and ",
    "it is much better. ",
    "                     ",
    "Oh well.... enough of that crap.        ",
    "We will probably release some demos next, but if ",
    "we feel like it, we might release another game. ",
    "Gubbos team - small creatures, big explosions, fun!     ",
    "            scroll restarts...                     ",
}};

}  // namespace gubbos::shell

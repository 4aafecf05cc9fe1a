// Start-up and shutdown: the machine checks, the resources that live for the whole run, and
// their release in reverse.
#pragma once

#include <string_view>

namespace gubbos::shell {

struct Program;

inline constexpr std::string_view kClosingLine = "Gubbos (c) 2026 by the Gubbos team.";

// The modules' own start-ups, in the order the program has always run them.
void StartModules(Program& program);
// From the machine checks to the end of the main menu; returns the exit code.
int MainBody(Program& program);
// Checks for the mouse and the VGA card in text mode; false when the program is to end.
bool CheckMachine(Program& program);
// Everything start-up loads before the intro, then the intro, samples and music.
bool LoadResources(Program& program);
void GrabSprites(Program& program);
// Releases what start-up took, back to text mode, the closing line.
void Shutdown(Program& program);

}  // namespace gubbos::shell

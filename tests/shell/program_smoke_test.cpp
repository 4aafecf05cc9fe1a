/*
 * Builds a Program on a headless machine and checks that its display uses that machine.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_machine.h"
#include "shell/program.h"

TEST(Program, BuildsOnTheHeadlessMachine) {
  gubbos::platform::HeadlessMachine machine;
  gubbos::shell::Program program(machine);
  EXPECT_EQ(&program.display.machine, &machine);
}

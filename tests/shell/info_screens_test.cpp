#include "shell/info_screens.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace gubbos::shell {
namespace {

using testing::KeyAt;
using testing::ShellFixture;

TEST_F(ShellFixture, InfoScreensEachWaitForAFreshKey) {
  const std::int64_t start = Now();
  machine.typeKey(57, ' ');  // typed while the menu showed: must not skip a screen
  machine.addEvents({KeyAt(start + 20, 1, 27), KeyAt(start + 40, 30, 'a')});
  program.info.ShowInstructions();
  EXPECT_GE(Now(), start + 40);
  EXPECT_FALSE(machine.keyWaiting());
}

}  // namespace
}  // namespace gubbos::shell

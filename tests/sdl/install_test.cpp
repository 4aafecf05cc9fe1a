// `cmake --install` lays out a tree a player can start from anywhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets a freshly installed tree of its own: SetUp installs the build that holds the game
// binary into a prefix under the scratch directory. A test may therefore move or change the tree
// without touching another's.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gubbos::testing::HaveProgram("cmake")) {
      GTEST_SKIP() << "no cmake";
    }
    prefix = scratch.path() / "prefix";
    // The folder of the game binary is taken as the build folder, so the binary has to lie at the
    // top level of the build for cmake to find its install script.
    const fs::path buildDir = fs::path(GUBBOS_GAME_BIN).parent_path();
    // The command hands back text and no exit status, so 2>&1 brings cmake's errors into the log,
    // and the launcher's presence below decides whether the install worked.
    const std::string log = gubbos::testing::RunCommand(
        "cmake --install '" + buildDir.string() + "' --prefix '" + prefix.string() + "' 2>&1");
    ASSERT_TRUE(fs::exists(prefix / "bin/gubbos")) << log;
  }
  gubbos::testing::ScratchDir scratch;
  // Root of the installed tree. The paths checked are built from it, so a test that moves the tree
  // has to update it.
  fs::path prefix;
};

TEST_F(InstallTest, PutsTheGameItsDataALauncherAnEntryAndAnIcon) {
  for (const char* file :
       {"bin/gubbos", "lib/gubbos/gubbos", "share/applications/gubbos.desktop",
        "share/icons/hicolor/scalable/apps/gubbos.svg", "share/icons/hicolor/16x16/apps/gubbos.png",
        "share/icons/hicolor/256x256/apps/gubbos.png", "share/metainfo/gubbos.metainfo.xml",
        "share/man/man6/gubbos.6.gz", "share/doc/gubbos/copyright",
        "share/gubbos/screenshots/title.png"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  // The files the game reads, and nothing else the forge leaves beside them.
  std::set<std::string> game, installed;
  for (const fs::path& entry : fs::directory_iterator(GUBBOS_DATA_DIR)) {
    const std::string ext = entry.extension().string();
    // The comparison is exact in case, which is why .grf and .GRF are both named.
    if (ext == ".grf" || ext == ".GRF" || ext == ".smp" || ext == ".fmf")
      game.insert(entry.filename().string());
  }
  for (const fs::path& entry : fs::directory_iterator(prefix / "share/gubbos/data"))
    installed.insert(entry.filename().string());
  // Comparing whole sets catches an extra file as well as a missing one; the next check keeps two
  // empty sets from passing as equal.
  EXPECT_EQ(installed, game);
  EXPECT_FALSE(game.empty());
  EXPECT_EQ(access((prefix / "bin/gubbos").c_str(), X_OK), 0);
  EXPECT_EQ(access((prefix / "lib/gubbos/gubbos").c_str(), X_OK), 0);

  std::ifstream desktop(prefix / "share/applications/gubbos.desktop");
  std::stringstream text;
  text << desktop.rdbuf();
  for (const char* line :
       {"[Desktop Entry]", "Type=Application", "Exec=gubbos", "Icon=gubbos", "Terminal=false"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
}

TEST_F(InstallTest, TheLauncherStartsTheGameInItsDataFolderFromAnywhere) {
  // Moved after installing, and started from another directory.
  const fs::path moved = prefix.string() + "-moved";
  fs::remove_all(moved);
  // A rename leaves nothing at the old path, so a launcher that relied on the absolute install
  // path would fail here.
  fs::rename(prefix, moved);
  prefix = moved;
  const std::string output = (prefix / "output.txt").string();
  const pid_t pid = gubbos::testing::StartProgram(
      {(prefix / "bin/gubbos").string()}, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
      "/", output);
  ASSERT_GT(pid, 0);
  // A game that ends by itself within three seconds gets no signal, but it still has to exit with
  // 0 and print something.
  auto code = gubbos::testing::WaitForExit(pid, 3s);
  if (!code) {
    // Still playing (with nobody at the controls): Ctrl+C ends it the normal way.
    kill(pid, SIGINT);
    code = gubbos::testing::WaitForExit(pid, 10s);
  }
  ASSERT_TRUE(code.has_value());
  std::ifstream in(output);
  std::stringstream printed;
  printed << in.rdbuf();
  EXPECT_EQ(*code, 0) << printed.str();
  EXPECT_FALSE(printed.str().empty());  // the closing line
}

}  // namespace

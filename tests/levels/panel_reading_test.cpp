// The panel read off the screen as shown gives the game's own figures over played attempts:
// the weapon line as soon as it is drawn, the Out and In numbers a frame late (they are
// printed before the gubbos move), and a figure reads as nothing only while the arrow may lie
// over it. This is what the reference player goes by.
#include "support/panel_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "gameplay/play_fixture.h"
#include "graphics/fonts.h"
#include "platform/headless/headless_machine.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/headless_run.h"
#include "support/reference_player.h"

namespace gubbos::testing {
namespace {

struct PanelCase {
  int level;
  std::uint32_t seed;
  const char* profile;
};

// Won; lost with every weapon used; mines laid by the one trick; the finale.
constexpr PanelCase kCases[] = {
    {1, 1, "good"}, {4, 25, "casual"}, {8, 1, "one-trick"}, {10, 1, "good"}};

std::string Text(const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; }

// The panel's own drawing over a busy background, read back.
struct PanelDrawn : gameplay::testing::PlayFixture {
  PanelDrawn() {
    program.draw.ActiveFont = graphics::PlayFont;
    program.display.DrawTarget = program.display.Screen();
    auto screen = machine.screen();
    for (std::size_t i = 150 * 320; i < screen.size(); ++i)
      screen[i] = static_cast<std::uint8_t>(13 + i % 3);
  }
};

TEST_F(PanelDrawn, EveryWeaponLineAndCountReadsBackAsDrawn) {
  // Nothing printed yet: the panel picture is no figure.
  EXPECT_FALSE(ReadWeaponLine(machine.presentedPixels()));
  EXPECT_FALSE(ReadOutFigure(machine.presentedPixels()));
  EXPECT_FALSE(ReadInFigure(machine.presentedPixels()));
  for (std::uint8_t w = gameplay::kMachineGun; w <= gameplay::kGun; ++w) {
    for (const int rounds : {0, 1, 7, 10, 11, 19, 20, 48, 99, 100, 101, 111, 180, 255}) {
      play.SelectedWeapon = w;
      play.Ammo[w] = static_cast<std::uint8_t>(rounds);
      play.panel.DrawWeaponStatus();
      const auto line = ReadWeaponLine(machine.presentedPixels());
      ASSERT_TRUE(line) << int(w) << " " << rounds;
      EXPECT_EQ(line->weapon, w);
      EXPECT_EQ(line->rounds, rounds) << int(w);
    }
  }
  for (int out = 0; out <= 40; ++out) {
    for (const int in : {0, 1, 2, 9, 10, 40}) {
      play.OutCount = static_cast<std::uint8_t>(out);
      play.InCount = static_cast<std::uint8_t>(in);
      play.panel.DrawCounts();
      EXPECT_EQ(ReadOutFigure(machine.presentedPixels()), out);
      EXPECT_EQ(ReadInFigure(machine.presentedPixels()), in);
    }
  }
  // A stray pixel in a figure's area makes it no figure at all.
  machine.screen()[190 * 320 + 185] = 13;
  machine.screen()[185 * 320 + 130] = 13;
  EXPECT_FALSE(ReadOutFigure(machine.presentedPixels()));
  EXPECT_FALSE(ReadWeaponLine(machine.presentedPixels()));
}

TEST(PanelReading, GivesTheGamesFiguresOverAPlayedAttempt) {
  const std::string data = ForgedDataDir();
  if (!std::filesystem::exists(std::filesystem::path(data) / "GUB1-1.GRF"))
    GTEST_SKIP() << "no forged data in " << data;
  std::set<int> weaponsSeen;
  for (const PanelCase& c : kCases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed) + " " +
                 c.profile);
    platform::HeadlessOptions options;
    options.dataDir = data;
    options.seed = c.seed;
    platform::HeadlessMachine machine(options);
    auto program = std::make_unique<shell::Program>(machine);
    program->hooks.startLevel = static_cast<std::uint8_t>(c.level);
    const gameplay::Play& play = program->play;
    ReferencePlayerSettings settings = ReferencePlayerSettings::Named(c.profile);
    settings.handSeed = c.seed;
    ReferencePlayer player(machine, *program, c.level, settings);

    // Frames where a reading differs from the game: frame, figure, read, game.
    std::ostringstream wrong;
    int wrongRows = 0, frames = 0, unreadable = 0;
    std::set<int> outsSeen, insSeen;
    std::uint32_t lastFrame = 0;
    int printedOut = -1, printedIn = -1;  // the figures the last frame drew
    machine.onRetrace = [&](std::int64_t) {
      if (play.FrameCount > lastFrame && play.Result == gameplay::PlayResult::Running) {
        lastFrame = play.FrameCount;
        const ShownScreen screen = machine.presentedPixels();
        // The arrow is 16 pixels tall: from row 170 down it may reach the text row.
        const bool arrowNear = machine.cursorVisible() && machine.mouseScreenY() + 16 > 185;
        auto check = [&](const char* figure, const std::optional<int>& read,
                         std::optional<int> game) {
          if (read == game || (!read && arrowNear)) {
            if (!read && game) ++unreadable;
            return;
          }
          if (++wrongRows <= 20)
            wrong << "| " << lastFrame << " | " << figure << " | " << Text(read) << " | "
                  << Text(game) << " |\n";
        };
        const auto line = ReadWeaponLine(screen);
        const bool chosen = play.SelectedWeapon <= gameplay::kGun;
        check("weapon", line ? std::optional<int>(line->weapon) : std::nullopt,
              chosen ? std::optional<int>(play.SelectedWeapon) : std::nullopt);
        check("rounds", line ? std::optional<int>(line->rounds) : std::nullopt,
              chosen ? std::optional<int>(play.Ammo[play.SelectedWeapon]) : std::nullopt);
        if (printedOut >= 0) {
          const auto out = ReadOutFigure(screen), in = ReadInFigure(screen);
          check("Out", out, printedOut);
          check("In", in, printedIn);
          if (out) outsSeen.insert(*out);
          if (in) insSeen.insert(*in);
        }
        if (line) weaponsSeen.insert(line->weapon);
        printedOut = play.OutCount;
        printedIn = play.InCount;
        ++frames;
      }
      player.OnRetrace();
    };
    shell::StartModules(*program);
    shell::MainBody(*program);
    machine.onRetrace = nullptr;

    EXPECT_EQ(wrongRows, 0) << "| frame | figure | read | game |\n" << wrong.str();
    EXPECT_GT(frames, 100);
    EXPECT_LT(unreadable, frames / 10);
    // The attempt showed the panel at work: gubbos coming and going.
    EXPECT_GE(outsSeen.size(), 3u);
    if (play.Result == gameplay::PlayResult::Lost) {
      EXPECT_GE(insSeen.size(), 2u);
    }
  }
  // More than one weapon's line was read.
  EXPECT_GE(weaponsSeen.size(), 2u);
}

}  // namespace
}  // namespace gubbos::testing

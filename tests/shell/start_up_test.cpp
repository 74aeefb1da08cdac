#include <gtest/gtest.h>

#include "program_harness.h"

namespace huemill::testing {
namespace {

constexpr const char* kMenuBox = "│ [G]IF or [B]LD/PLT Input File or [Q]uit │";

TEST(StartUp, BannerWaitsForAKeyThenTheMainMenuAsks) {
  ProgramHarness program;
  auto& run = program.Run("xQY");
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.screens.size(), 4u);
  // Before the first key: the banner and the green prompt covering " Initializing ".
  const std::string first = run.Screen(0);
  const std::string titleRow =
      "║" + std::string(32, ' ') + "HUEMILL v3.0" + std::string(33, ' ') + "║";
  EXPECT_EQ(RowOf(first, 2), titleRow);
  EXPECT_EQ(RowOf(first, 23), std::string(25, ' ') + "  Press any key to continue.");
  EXPECT_EQ(run.attributes[0].substr(22 * 161 + 27 * 2, 2), "02");
  // The main menu: rows 8–24 hold only the yellow question box.
  const std::string menu = run.Screen(1);
  EXPECT_EQ(RowOf(menu, 14), std::string(18, ' ') + kMenuBox);
  EXPECT_EQ(run.attributes[1].substr(13 * 161 + 20 * 2, 2), "0E");
  for (int row : {8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
    EXPECT_EQ(RowOf(menu, row), "") << "row " << row;
  }
  EXPECT_NE(run.Screen(2).find("│ Exit to DOS ? [Y/n] │"), std::string::npos);
  EXPECT_EQ(run.attributes[2].substr(13 * 161 + 30 * 2, 2), "0F");
  // After quitting: the banner alone at the top of a cleared screen.
  const auto last = Rows(run.Last());
  EXPECT_EQ(last[1], titleRow);
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(last[row - 1], "") << "row " << row;
  EXPECT_EQ(run.console.tones.front(), (Tone{1000, 1}));  // the exit question's key tone
}

TEST(StartUp, DisplaysWithoutSixteenColoursAreRefused) {
  for (auto kind : {display::AdapterKind::Cga, display::AdapterKind::Mono}) {
    ProgramHarness program(kind);
    auto& run = program.Run("x");
    EXPECT_EQ(run.exitStatus, 1);
    ASSERT_EQ(run.screens.size(), 2u);
    EXPECT_NE(run.Screen(0).find("│ Color EGA (w/ 32KB RAM min.) required.  Aborting. │"),
              std::string::npos);
    EXPECT_EQ(run.Screen(0).find("HUEMILL"), std::string::npos);  // never reaches the banner
    EXPECT_EQ(run.console.tones, (std::vector<Tone>{{200, 4}, {100, 5}}));
    EXPECT_EQ(run.Last(), run.Screen(0));  // ends at once, screen untouched
  }
}

TEST(StartUp, AnEgaStartsNormallyWithoutThe256ColourMode) {
  ProgramHarness program(display::AdapterKind::Ega);
  auto& run = program.Run("xQY");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(program.mode13Unavailable);
  EXPECT_NE(run.Screen(1).find(kMenuBox), std::string::npos);
  ProgramHarness vga;
  vga.Run("xQY");
  EXPECT_FALSE(vga.mode13Unavailable);
}

TEST(MainMenu, LowerCaseActsAndOtherKeysBeepAndRedraw) {
  ProgramHarness program;
  auto& run = program.Run("x1{Esc}{Enter} {Up}qy");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.console.beeps, 5);
  // Every refused key leaves the same menu, redrawn.
  for (std::size_t i = 2; i <= 6; ++i) EXPECT_EQ(run.Screen(i), run.Screen(1)) << i;
}

TEST(MainMenu, DecliningTheExitLeadsToTheVideoModeMenu) {
  ProgramHarness program;
  auto& run = program.Run("xQN");
  ASSERT_EQ(run.exitStatus, -1);
  EXPECT_NE(run.Last().find("(L)aboratory    STD EGA 640x350x16"), std::string::npos);
  EXPECT_NE(run.Last().find("(Q)uit"), std::string::npos);
}

}  // namespace
}  // namespace huemill::testing

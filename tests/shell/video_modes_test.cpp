/*
 * Drives the whole program through ProgramHarness with scripted keystrokes and checks the recorded
 * screens, attributes, beep count, exit status, session state and files in a temporary directory.
 * The fixture writes one 320 × 200 GIF, "pic.gif", before any run, so the loading keys of kLoad
 * always find it. Run builds a fresh harness for each key script and prepends kLoad. After(k) then
 * counts screens from the first key the test itself supplies. Session() and After() always refer
 * to the latest Run, so a test that runs twice checks only the second run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "program_harness.h"
#include "support/gif_builder.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

// The keys that start the program and load the one GIF of the current directory.
constexpr std::string_view kLoad = "xG{Enter}";
// Must equal the number of keys in kLoad, with a braced name counting as one key: "x", "G" and
// "{Enter}" make 3. After depends on it to skip the loading screens.
constexpr std::size_t kLoadKeys = 3;

// Counts matches, including overlapping ones, because each search resumes one character after the
// last hit: "aaa" holds "aa" twice.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class VideoModes : public ::testing::Test {
 protected:
  // Writing the picture here rather than in Run means it exists before the first harness starts.
  VideoModes() : dir(true) {
    GifPicture gif;
    gif.pixels.resize(320 * 200);
    for (std::size_t i = 0; i < gif.pixels.size(); ++i) {
      // Pixel i lies at column i % 320 and row i / 320 and gets (column + row) & 0xFF, so pixel
      // 321 (row 1, column 1) is 2.
      gif.pixels[i] = static_cast<std::uint8_t>((i % 320 + i / 320) & 0xFF);
    }
    dir.Write("pic.gif", BuildGif(gif));
  }

  // Replacing program destroys the previous harness, so a ProgramRun reference from an earlier Run
  // must not be kept past the next call.
  ProgramRun& Run(const std::string& keys, display::AdapterKind kind = display::AdapterKind::Vga) {
    program = std::make_unique<ProgramHarness>(kind);
    return program->Run(std::string(kLoad) + keys);
  }
  // The screen while the program waited for key number k after the three loading keys.
  std::string After(std::size_t k) const { return program->run.Screen(kLoadKeys + k); }
  // Dereferences the harness, so Run must have been called first.
  const shell::Session& Session() const { return *program->session; }

  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(VideoModes, TheMenuIsDrawnAndRefusedKeysBeepWithoutRedrawing) {
  // After loading, {Esc}, {Enter}, 0, 9 and Z are refused, one beep each; q and Y end the run with
  // status 0.
  auto& run = Run("{Esc}{Enter}09ZqY");
  EXPECT_EQ(run.exitStatus, 0);
  const std::string menu = After(0);
  EXPECT_EQ(RowOf(menu, 9),
            "    (1)  32 KB RAM  STD EGA 320x200x16   (5) Everex/EVGA       EEGA 640x480x16");
  EXPECT_EQ(RowOf(menu, 16), "    (N)ew Picture" + std::string(19, ' ') +
                                 "   °°(P) Paradise/Compaq   EEGA 800x600x16");
  EXPECT_EQ(RowOf(menu, 23), " °°°For Tseng/STB/Orchid/Genoa/Sigma compatible EEGA/SVGA cards.");
  EXPECT_EQ(run.console.beeps, 5);
  // After(1) to After(5) are the screens waiting for the second to sixth keys, so each refused key
  // must leave the menu exactly as drawn.
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(After(k), menu) << k;
}

TEST_F(VideoModes, TheSetUpScreenShowsEachChoice) {
  struct Case {
    std::string key;
    std::string row10, row11, row12, row14;
  };
  const std::string zone = std::string(14, ' ');
  // The adapter's name stands at the next print zone, column 57.
  auto atZone = [&](const std::string& first, const std::string& name) {
    // Pads so the name starts at column 57; for example, 14 spaces plus the 35 characters of
    // "Video Mode/Aspect Ratio : EGA 128KB" make 49, so 7 spaces follow.
    return first + std::string(56 - first.size(), ' ') + name;
  };
  // For "l", the 70 % factor scales 640 × 350 to 448 × 245.
  const Case cases[] = {
      {"3", atZone(zone + "Video Mode/Aspect Ratio : EGA 128KB", "EGA 128KB"),
       zone + "Image Width  (pixels)   : 640", zone + "Image Height (pixels)   : 350",
       zone + "Resizing Factor (1-100) : 100 %"},
      {"4", atZone(zone + "Video Mode/Aspect Ratio : VGA 640x480", "VGA 256KB"),
       zone + "Image Width  (pixels)   : 640", zone + "Image Height (pixels)   : 480",
       zone + "Resizing Factor (1-100) : 100 %"},
      {"7", atZone(zone + "EEGA/SVGA Mode (hex)    : &H25", "Tseng EEGA"),
       zone + "Image Width  (pixels)   : 640", zone + "Image Height (pixels)   : 480",
       zone + "Resizing Factor (1-100) : 100 %"},
      {"l", atZone(zone + "Video Mode/Aspect Ratio : EGA 640x350", "EGA 128KB"),
       zone + "Image Width  (pixels)   : 448", zone + "Image Height (pixels)   : 245",
       zone + "Resizing Factor (1-100) : 70 %"},
      {"t", atZone(zone + "EEGA/SVGA Mode (hex)    : &H29", "Tseng/STB/Orchid/Genoa"),
       zone + "Image Width  (pixels)   : 800", zone + "Image Height (pixels)   : 600",
       zone + "Resizing Factor (1-100) : 100 %"},
  };
  for (const auto& c : cases) {
    // Key 0 chooses the mode, N keeps the set-up, {Esc} aborts at the continue question, and QY
    // quits. After(1) therefore waits for N, After(2) for {Esc} and After(3) for Q.
    Run(c.key + "N{Esc}QY");
    const std::string setUp = After(1);
    EXPECT_EQ(RowOf(setUp, 10), c.row10) << c.key;
    EXPECT_EQ(RowOf(setUp, 11), c.row11) << c.key;
    EXPECT_EQ(RowOf(setUp, 12), c.row12) << c.key;
    EXPECT_EQ(RowOf(setUp, 14), c.row14) << c.key;
    EXPECT_EQ(RowOf(setUp, 15), zone + "Pathname                : " + Capitals(dir.Path()))
        << c.key;
    EXPECT_EQ(RowOf(setUp, 16), zone + "Filename (default path) : pic16.GIF") << c.key;
    EXPECT_EQ(RowOf(setUp, 18), zone + "Change set-up ? [Y]es [N]o [H]elp") << c.key;
    // The continue question, then Esc: back to a freshly drawn menu.
    EXPECT_NE(After(2).find("│ [C]ontinue or [Esc] to Abort │"), std::string::npos) << c.key;
    EXPECT_NE(After(3).find("(L)aboratory"), std::string::npos) << c.key;
  }
}

TEST_F(VideoModes, TheUserModeTakesItsNumberAndSizeWithinTheLimits) {
  auto& run =
      Run("XY&H62{Enter}2049{Enter}"                                   // 2049 is too wide: again
          "98{Enter}2048{Enter}{Enter}{Enter}{Enter}PICTURE12{Enter}"  // too long a name: again
          "{Enter}{Enter}{Enter}{Enter}{Enter}PIC.GIF{Enter}"          // a dot: again
          "{Enter}{Enter}{Enter}{Enter}{Enter}PICTURE1{Enter}"
          "N{Esc}QY");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.console.beeps, 3);
  EXPECT_EQ(Session().displayMode.modeNumber, 0x62);
  EXPECT_EQ(Session().displayMode.screenWidth, 2048);
  EXPECT_EQ(Session().displayMode.screenHeight, 480);
  EXPECT_EQ(Session().outputName, "PICTURE1");
  // Counting back from the end past the closing keys reaches the set-up screen as it was last
  // drawn.
  const std::string redrawn = run.Screen(run.screens.size() - 5);
  EXPECT_EQ(RowOf(redrawn, 10), std::string(14, ' ') + "EEGA/SVGA Mode (hex)    : &H62" +
                                    std::string(12, ' ') + "User EEGA")
      << redrawn;
  EXPECT_EQ(RowOf(redrawn, 11), std::string(14, ' ') + "Image Width  (pixels)   : 2048");
  EXPECT_NE(redrawn.find("Filename (default path) : PICTURE1.GIF"), std::string::npos);
}

TEST_F(VideoModes, ARefusedSizeIsKeptAndRefusedAgainUntilAValidOneIsTyped) {
  struct Case {
    std::string keys;  // from the first prompt of the user mode to the last
    int width, height;
  };
  // Each pass answers the prompts in the same order: mode number, width, height, two more prompts,
  // then the name. A refused value stays the default for the next pass.
  const Case cases[] = {
      // 3000 wide beeps; Return at the next pass keeps 3000, which beeps again; then 2048.
      {"{Enter}3000{Enter}"
       "{Enter}{Enter}"
       "{Enter}2048{Enter}{Enter}{Enter}{Enter}x{Enter}",
       2048, 480},
      {"{Enter}{Enter}2500{Enter}"
       "{Enter}{Enter}{Enter}"
       "{Enter}{Enter}600{Enter}{Enter}{Enter}x{Enter}",
       640, 600},
  };
  for (const auto& c : cases) {
    auto& run = Run("XY" + c.keys + "N{Esc}QY");
    EXPECT_EQ(run.exitStatus, 0) << c.keys;
    // One beep for the typed size and one for the same size kept by Return.
    EXPECT_EQ(run.console.beeps, 2) << c.keys;
    EXPECT_EQ(Session().displayMode.screenWidth, c.width) << c.keys;
    EXPECT_EQ(Session().displayMode.screenHeight, c.height) << c.keys;
  }
}

TEST_F(VideoModes, TypedAnswersDoNotShowTheOldValuesTail) {
  Run("3Y50{Enter}{Enter}ab{Enter}N{Esc}"
      "F50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}QY");
  const std::string zone(14, ' ');
  EXPECT_EQ(RowOf(After(5), 14), zone + "Resizing Factor (1-100) : 50");  // was "100 %"
  EXPECT_EQ(RowOf(After(5), 15), zone + "Pathname (end with '\\') : " + Capitals(dir.Path()));
  EXPECT_EQ(RowOf(After(8), 16), zone + "Filename (no extension) : ab");  // was "pic16.GIF"
  const std::string column22(21, ' ');
  EXPECT_EQ(RowOf(After(15), 10), column22 + "RED Color Level (0-200): 50");
  EXPECT_EQ(RowOf(After(16), 11), column22 + "GRN Color Level (0-200): 100");  // Return keeps it
}

TEST_F(VideoModes, TheUserModeStartsFromThePreviousChoice) {
  struct Case {
    std::string keys;  // earlier choices, each aborted at the continue question
    std::string number;
    std::string width, height;
  };
  const Case cases[] = {
      {"", "&H25", "640", "480"},
      {"AN{Esc}", "&H53", "800", "560"},
      {"5N{Esc}", "&H25", "640", "480"},
      {"6N{Esc}3N{Esc}", "&H73", "640", "350"},
  };
  for (const auto& c : cases) {
    auto& run = Run(c.keys + "XN{Esc}QY");
    const std::string setUp = run.Screen(run.screens.size() - 5);
    // The trailing space keeps a shorter number from matching the start of a longer one.
    EXPECT_NE(setUp.find("EEGA/SVGA Mode (hex)    : " + c.number + " "), std::string::npos)
        << c.keys << '\n'
        << setUp;
    EXPECT_EQ(RowOf(setUp, 11), std::string(14, ' ') + "Image Width  (pixels)   : " + c.width)
        << c.keys;
    EXPECT_EQ(RowOf(setUp, 12), std::string(14, ' ') + "Image Height (pixels)   : " + c.height)
        << c.keys;
  }
}

TEST_F(VideoModes, ATinyImageIsRefusedAtTheSetUpScreen) {
  auto& run =
      Run("1Y2{Enter}{Enter}pic{Enter}Nk"
          "Y75{Enter}{Enter}pic{Enter}N{Esc}QY");
  EXPECT_EQ(run.exitStatus, 0);
  bool refused = false;
  // Every screen is scanned, so the test does not depend on which key index shows the message.
  for (const auto& screen : run.screens) {
    refused |= screen.find("Image too small: it needs at least 8 x 2 pixels.") != std::string::npos;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(Session().displayMode.resizingFactor, 75);
}

TEST_F(VideoModes, AnEgaRefusesTheVgaModeWithTheTrapsMessage) {
  // After(3) waits for k, while the refusal is shown, and After(4) shows the menu again.
  auto& run = Run("4NCkQY", display::AdapterKind::Ega);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(After(3).find("│ VGA 640x480 video mode is not supported by your video card. │"),
            std::string::npos)
      << After(3);
  EXPECT_NE(After(4).find("(L)aboratory"), std::string::npos);
}

TEST_F(VideoModes, AMissingWorkingCopyIsAFileErrorAndTheMenuFollows) {
  std::filesystem::remove(dir.Path() + "pic.gif");
  // The file is removed before the harness exists, so loading fails. kLoad is bypassed, so screen
  // indices are absolute rather than relative to After.
  program = std::make_unique<ProgramHarness>();
  auto& run = program->Run("xQN3NCkQY");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.Screen(6).find("│  Path or File not found.  │"), std::string::npos)
      << run.Screen(6);
  EXPECT_EQ(program->session->displayMode.modeName, "");
}

TEST_F(VideoModes, AnExistingGifIsAnnouncedBeforeTheContinueQuestion) {
  std::filesystem::create_directory(dir.Path() + "out");
  dir.Write("out/pic.GIF", "old");
  // The keys from After(0) are 3, Y, {Enter}, o, u, t, /, {Enter}, p, i, c, {Enter}, N, {Esc}, so
  // After(13) waits for {Esc} while the question is shown.
  Run("3Y{Enter}out/{Enter}pic{Enter}N{Esc}QY");
  const std::string asked = After(13);
  EXPECT_EQ(RowOf(asked, 11), std::string(30, ' ') + "Overwrite PIC.GIF ?") << asked;
  // The attribute dump is read at a row stride of 161 and two characters per cell; the cell
  // checked is where the question starts.
  EXPECT_EQ(program->run.attributes[kLoadKeys + 13].substr(10 * 161 + 30 * 2, 2), "0E");
  EXPECT_EQ(dir.Read("out/pic.GIF"), "old");  // nothing written by aborting
}

TEST_F(VideoModes, TheLaboratoryGaugesFollowThePlusAndMinusKeys) {
  // The keys from After(0) are L, N, C, R, +, +, {Space}, +, {Esc}. After(3) waits for R, After(5)
  // follows one "+", After(6) follows two, and After(7) follows the {Space} that changes the mode.
  Run("LNCR++{Space}+{Esc}QY");
  const std::string once = After(5);   // after one "+"
  const std::string twice = After(6);  // after two
  auto squaresOnRow = [](const std::string& screen, int row) {
    const std::string line = RowOf(screen, row);
    // Only squares left of the "RED Contrast" label are counted, so a second gauge on the same row
    // is excluded.
    return Count(line.substr(0, line.find("RED Contrast")), "■");
  };
  EXPECT_EQ(squaresOnRow(After(3), 33), 10);
  EXPECT_EQ(squaresOnRow(once, 33), 10);  // 1.05f is just below 1.05: 10.4999995 rounds to 10
  EXPECT_EQ(squaresOnRow(twice, 33), 11);
  EXPECT_EQ(squaresOnRow(twice, 34), 10);  // GRN untouched
  EXPECT_NE(RowOf(twice, 31).find("MODE : R COLOR"), std::string::npos) << RowOf(twice, 31);
  EXPECT_NE(RowOf(After(7), 31).find("MODE : R CONTRAST"), std::string::npos);
  EXPECT_EQ(Session().planeSettings.contrast[2], 12);
  EXPECT_EQ(RowOf(After(3), 1).substr(57), "HUEMILL v2.00");
  EXPECT_EQ(Rows(After(3)).size(), 43u);
}

TEST_F(VideoModes, FineTuningKeepsWholeLevelsAndLimitsTypedValues) {
  // The nine Returns keep every value the F dialog offers, which shows how the adjusted levels are
  // stored.
  Run("LNCR++{Esc}F{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}QY");
  const auto& kept = Session().planeSettings;
  EXPECT_EQ(kept.colourFactor[2], 1.1f);  // 1.0999999 became the whole level 110
  EXPECT_EQ(kept.colourFactor[1], 1.0f);
  EXPECT_EQ(kept.ditherDensity, 1);

  // A new harness starts from the defaults, not from the first run. The nine answers fill the four
  // colour levels, then the four contrasts, then the dither density, in the order the expectations
  // check them.
  Run("F250{Enter}-5{Enter}12.5{Enter}13.5{Enter}255{Enter}99999{Enter}x{Enter}{Enter}0{Enter}QY");
  const auto& typed = Session().planeSettings;
  EXPECT_EQ(typed.colourFactor[2], 2.0f);   // RED 250 → 200
  EXPECT_EQ(typed.colourFactor[1], 0.0f);   // GRN -5 → 0
  EXPECT_EQ(typed.colourFactor[0], 0.12f);  // BLU 12.5 → 12
  EXPECT_EQ(typed.colourFactor[3], 0.14f);  // WHT 13.5 → 14
  EXPECT_EQ(typed.contrast[2], 200);
  EXPECT_EQ(typed.contrast[1], 200);
  EXPECT_EQ(typed.contrast[0], 0);
  EXPECT_EQ(typed.contrast[3], 0);
  EXPECT_EQ(typed.ditherDensity, 1);  // 0 becomes 1
  // After(1) waits for the first digit after F, so the dialog still shows its starting values.
  const std::string dialog = After(1);
  EXPECT_EQ(RowOf(dialog, 10), std::string(21, ' ') + "RED Color Level (0-200): 100");
  EXPECT_EQ(RowOf(dialog, 20), std::string(21, ' ') + "Dither Density  (1-200):   1");
  EXPECT_EQ(RowOf(dialog, 22), std::string(21, ' ') + "Press [Return] to keep values.");
}

TEST_F(VideoModes, NewPictureResetsTheSettingsAndTheWritersSaveFiles) {
  auto& run =
      Run("3NC{Enter}3NCP"
          "LNCR+{Esc}N"
          "QY");
  EXPECT_EQ(run.exitStatus, 0);
  // The settings equal a default PlaneSettings even though the earlier + changed one.
  EXPECT_EQ(Session().planeSettings, separation::PlaneSettings{});
  EXPECT_EQ(dir.Read("pic16.GIF").substr(0, 6), "GIF87a");
  for (const char* name : {"REDPLANE.PCX", "GRNPLANE.PCX", "BLUPLANE.PCX", "WHTPLANE.PCX"}) {
    const std::string pcx = dir.Read(name);
    ASSERT_GT(pcx.size(), 128u) << name;
    // A PCX file starts with the byte 0x0A and has a 128-byte header, so a complete plane file
    // must be longer than 128 bytes.
    EXPECT_EQ(pcx[0], '\x0A') << name;
  }
}

TEST_F(VideoModes, TooLittleRoomForTheOutputIsReported) {
  SmallFileSystem small("size=64k");
  // The test is skipped where a small file system cannot be mounted.
  HM_MOUNT_OR_SKIP(small);
  auto& run = Run("3Y{Enter}" + small.Path() + "{Enter}pic{Enter}NCkQY");
  EXPECT_EQ(run.exitStatus, 0);
  bool reported = false;
  for (const auto& screen : run.screens) {
    reported |= screen.find("│  Insufficient Disk Space !  │") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace huemill::testing

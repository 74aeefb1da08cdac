/*
 * Drives the whole program through scripted keys and checks how pictures reach the working copy
 * temp.bld. A 320 x 200 GIF is copied as is. Other sizes raise a warning and are resampled unless
 * the answer is N. Bad or cut files report and go back to the file chooser, and a .bld needs its
 * .plt partner. Each test writes its inputs into dir, runs through PictureRoad::Run and reads back
 * temp.bld. The key scripts start with x to pass the banner and then pick G or B from the main
 * menu.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "program_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

// Pixel values that differ from row to row and column to column.
std::vector<std::uint8_t> Pattern(int width, int height, int colours) {
  // The product is formed in int before the cast, so width * height must fit in int; 1024 x 768
  // gives 786432 cells.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Row-major index; e.g. x = 1, y = 1 with 256 colours gives (7 + 13) % 256 = 20, and every
      // value stays below colours, so it fits the GIF's bit depth.
      pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % colours);
    }
  }
  return pixels;
}

// The expected temp.bld is a fixed seven-byte header followed by the frame, so a 320 x 200 frame
// gives 64007 bytes.
std::string WorkingCopyOf(const std::vector<std::uint8_t>& frame) {
  std::string bytes = {'\xFD', '\x00', '\xA0', '\x00', '\x00', '\x00', '\xFA'};
  bytes.append(frame.begin(), frame.end());
  return bytes;
}

class PictureRoad : public ::testing::Test {
 protected:
  PictureRoad() : dir(true) {}

  // Each call replaces the harness, so a ProgramRun reference from an earlier call must not be
  // used after the next call; kind picks the display adapter the program sees.
  ProgramRun& Run(std::string_view keys, display::AdapterKind kind = display::AdapterKind::Vga) {
    program = std::make_unique<ProgramHarness>(kind);
    return program->Run(keys);
  }

  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(PictureRoad, A320x200GifIsPlacedPixelForPixelIntoTheWorkingCopy) {
  GifPicture gif;
  gif.pixels = Pattern(320, 200, 256);
  dir.Write("pic.gif", BuildGif(gif));
  // x passes the banner, G picks GIF input and Enter opens the file the chooser offers; the keys
  // run out at the video mode menu, hence exitStatus -1.
  auto& run = Run("xG{Enter}");
  EXPECT_EQ(run.exitStatus, -1);
  EXPECT_NE(run.Last().find("(L)aboratory    STD EGA 640x350x16"), std::string::npos);
  EXPECT_EQ(dir.Read("temp.bld"), WorkingCopyOf(gif.pixels));
  EXPECT_TRUE(run.console.tones.empty());  // no warning
}

TEST_F(PictureRoad, OtherSizesAreWarnedAboutWithTheirAdvice) {
  struct Case {
    int width, height, bits;
    std::string question;
  };
  const Case cases[] = {
      {640, 480, 4, " 640 x 480 x 16 GIF found.  MIDLIFT recommended.  Continue [Y/n]"},
      {320, 240, 1, " 320 x 240 x 2 GIF found.  NOT RECOMMENDED!  Continue [Y/n]"},
      {100, 100, 2, " 100 x 100 x 4 GIF found.  LOWLIFT recommended.  Continue [Y/n]"},
      {1024, 768, 8, " 1024 x 768 x 256 GIF found.  NIPPER recommended.  Continue [Y/n]"},
      {320, 100, 7, " 320 x 100 x 128 GIF found.  MIDLIFT recommended.  Continue [Y/n]"},
  };
  for (const auto& c : cases) {
    GifPicture gif;
    gif.screenWidth = c.width;
    gif.screenHeight = c.height;
    gif.bits = c.bits;
    gif.pixels = Pattern(c.width, c.height, 1 << c.bits);
    // Removing the previous case's working copy lets the final check show that this case wrote
    // none.
    std::filesystem::remove(dir.Path() + "temp.bld");
    dir.Write("pic.gif", BuildGif(gif));
    auto& run = Run("xG{Enter}N");
    // Screens are dumped before x, G, Enter and N, plus the final one, hence five; Screen(3) holds
    // the question.
    ASSERT_EQ(run.screens.size(), 5u) << c.question;
    const std::string asked = run.Screen(3);
    EXPECT_NE(asked.find("│ " + c.question + " │"), std::string::npos) << c.question << '\n'
                                                                       << asked;
    // Each attribute dump row is taken as 161 characters and each cell as two, and the box starts
    // half its width left of column 40; for the first case 64 + 2 = 66 gives column 7 and offset
    // 13 * 161 + 14 = 2107, where yellow 0E is expected.
    EXPECT_EQ(run.attributes[3].substr(
                  13 * 161 + (40 - static_cast<int>(c.question.size() + 2) / 2) * 2, 2),
              "0E")
        << c.question;
    // The same two-tone warning that start-up plays when it refuses a display.
    EXPECT_EQ(run.console.tones, (std::vector<Tone>{{200, 4}, {100, 5}})) << c.question;
    // N: back to the main menu, nothing decoded.
    EXPECT_NE(run.Last().find("[G]IF or [B]LD/PLT Input File or [Q]uit"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "temp.bld")) << c.question;
  }
}

TEST_F(PictureRoad, AResampledPictureGoesThroughTheMapsAfterAnyKeyButN) {
  GifPicture gif;
  gif.screenWidth = 640;
  gif.screenHeight = 400;
  gif.bits = 4;
  gif.pixels = Pattern(640, 400, 16);
  dir.Write("big.gif", BuildGif(gif));
  // Y is just one key other than N; 640 x 400 is not 320 x 200, so the picture is resampled into
  // the working copy.
  auto& run = Run("xG{Enter}Y");
  EXPECT_EQ(run.exitStatus, -1);
  const std::string copy = dir.Read("temp.bld");
  // 320 * 200 pixels plus the seven-byte header, which at skips.
  ASSERT_EQ(copy.size(), 64007u);
  auto at = [&](int x, int y) { return static_cast<std::uint8_t>(copy[7 + 320 * y + x]); };
  auto source = [&](int x, int y) { return gif.pixels[static_cast<std::size_t>(640 * y + x)]; };
  // Columns 0, 1, 2 land on column 0 and the first is kept; column 3 lands on column 1.
  // Rows 0, 1, 2 land on row 0 and the last decoded wins.
  EXPECT_EQ(at(0, 0), source(0, 2));
  EXPECT_EQ(at(1, 0), source(3, 2));
  EXPECT_EQ(at(318, 0), source(638, 2));                        // 638 and 639 both land on 318
  for (int y = 0; y < 200; ++y) EXPECT_EQ(at(319, y), 0) << y;  // never written
  // Row 199 likewise stays 0, like column 319.
  for (int x = 0; x < 320; ++x) EXPECT_EQ(at(x, 199), 0) << x;
}

TEST_F(PictureRoad, AWrongSignatureIsShownOnceAndTheNextGifOpens) {
  GifPicture bad;
  bad.version = "89a";
  bad.pixels = Pattern(320, 200, 256);
  dir.Write("a.gif", BuildGif(bad));
  GifPicture good;
  good.pixels = Pattern(320, 200, 256);
  dir.Write("b.gif", BuildGif(good));
  // Enter opens a.gif, k dismisses its message, Right moves to b.gif and Enter opens it.
  auto& run = Run("xG{Enter}k{Right}{Enter}");
  // Screen(3) is the screen before k, with the message still shown.
  EXPECT_NE(run.Screen(3).find("│ IFBad GIF siganture │"), std::string::npos) << run.Screen(3);
  EXPECT_NE(run.Screen(4).find("PATH :"), std::string::npos);  // back in the chooser
  EXPECT_EQ(dir.Read("temp.bld"), WorkingCopyOf(good.pixels));
}

TEST_F(PictureRoad, ATruncatedFileReturnsToTheChooserWithAnEmptyBox) {
  GifPicture gif;
  gif.pixels = Pattern(320, 200, 256);
  auto bytes = BuildGif(gif);
  // 6 signature bytes, 7 screen descriptor bytes and a 768-byte colour table of 256 entries, then
  // 4 bytes of the image descriptor.
  bytes.resize(6 + 7 + 768 + 4);  // ends inside the image descriptor
  dir.Write("cut.gif", bytes);
  // k dismisses the empty message box and Esc leaves the chooser for the main menu.
  auto& run = Run("xG{Enter}k{Esc}");
  EXPECT_NE(run.Screen(3).find("│  │"), std::string::npos) << run.Screen(3);
  EXPECT_NE(run.Screen(4).find("PATH :"), std::string::npos);
  EXPECT_NE(run.Last().find("[G]IF or [B]LD/PLT"), std::string::npos);
}

TEST_F(PictureRoad, AFileWithoutAnImageEndsTheProgram) {
  GifPicture gif;
  gif.withImage = false;
  dir.Write("none.gif", BuildGif(gif));
  auto& run = Run("xG{Enter}k");
  // Unlike the other faults, this one ends the program with status 0 after k.
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.Screen(3).find("│ Bad Image Block Separator │"), std::string::npos);
}

TEST_F(PictureRoad, APairLoadsWithItsPartnerFoundWithoutRegardToCase) {
  // Its header bytes differ from WorkingCopyOf's, yet the working copy gets the usual header, so
  // only the frame is carried over.
  std::vector<std::uint8_t> bld = {0xFD, 0x12, 0x34, 0x56, 0x78, 0x00, 0xFA};
  const auto frame = Pattern(320, 200, 256);
  bld.insert(bld.end(), frame.begin(), frame.end());
  dir.Write("picture.bld", bld);
  std::vector<std::uint8_t> plt = {0xFD, 0, 0, 0, 0, 0x00, 0x03};
  // Seven header bytes, then 768 palette bytes, all set to 21.
  plt.resize(7 + 768, 21);
  dir.Write("PICTURE.plt", plt);
  // B picks the .bld/.plt pair; PICTURE.plt is found for picture.bld despite the case difference.
  auto& run = Run("xB{Enter}");
  EXPECT_EQ(run.exitStatus, -1);
  EXPECT_EQ(dir.Read("temp.bld"), WorkingCopyOf(frame));
}

TEST_F(PictureRoad, AMissingPartnerIsReportedAndNothingIsLoaded) {
  // 64007 bytes, the size of a full .bld, but with no .plt beside it.
  dir.Write("lonely.bld", std::string(64007, '\x01'));
  auto& run = Run("xB{Enter}k{Esc}");
  EXPECT_NE(run.Screen(3).find("│ Matching .PLT file NOT FOUND ! │"), std::string::npos);
  EXPECT_EQ(run.console.beeps, 1);
  EXPECT_NE(run.Screen(4).find("PATH :"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "temp.bld"));
}

TEST_F(PictureRoad, SpaceAsksForAPathUntilItEndsWithASeparator) {
  TempDir other;
  GifPicture gif;
  gif.pixels = Pattern(320, 200, 256);
  other.Write("there.gif", BuildGif(gif));
  // The path without its trailing separator draws a beep and a new prompt; the second entry adds a
  // backslash and is accepted, and the last Enter opens there.gif.
  const std::string typed = other.Path().substr(0, other.Path().size() - 1);
  auto& run = Run("xG{Space}" + typed + "{Enter}" + typed + "\\{Enter}{Enter}");
  EXPECT_EQ(run.console.beeps, 1);
  EXPECT_EQ(dir.Read("temp.bld"), WorkingCopyOf(gif.pixels));
}

TEST_F(PictureRoad, WithoutThe256ColourModeThePictureIsDecodedInMemory) {
  GifPicture gif;
  gif.screenWidth = 160;
  gif.screenHeight = 100;
  gif.bits = 8;
  gif.pixels = Pattern(160, 100, 255);
  // Pattern with 255 colours gives 0 to 254, so the increment keeps every value within a byte.
  for (auto& p : gif.pixels) ++p;  // no zero pixels: the unwritten gaps stand out
  dir.Write("small.gif", BuildGif(gif));
  // An EGA offers no 256-colour mode, so decoding takes the in-memory path.
  Run("xG{Enter}Y", display::AdapterKind::Ega);
  // Copied out now, since the next Run replaces the harness and rewrites temp.bld.
  const std::string fromMemory = dir.Read("temp.bld");
  EXPECT_FALSE(program->display.CurrentModeKind() == display::ModeKind::Linear256);
  Run("xG{Enter}Y", display::AdapterKind::Vga);
  EXPECT_EQ(dir.Read("temp.bld"), fromMemory);  // the same picture, gaps at 0 on both paths
  EXPECT_EQ(static_cast<std::uint8_t>(fromMemory[7 + 2]), 0);  // column 2 lies between samples
  // 160 source columns spread over 320, so source column 2 lands on column 3 of the working copy.
  EXPECT_EQ(static_cast<std::uint8_t>(fromMemory[7 + 3]), gif.pixels[2]);
}

}  // namespace
}  // namespace huemill::testing

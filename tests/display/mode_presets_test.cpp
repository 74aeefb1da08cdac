/*
 * Checks the two display-mode preset helpers against hand-worked tables. ComputeOutputSize fills a
 * mode's output size from its screen size and resizing factor. FindCardPreset maps a menu key to a
 * card's mode number, screen size and entry kind.
 */
#include "display/mode_presets.h"

#include <gtest/gtest.h>

namespace huemill::display {
namespace {

TEST(ModePresets, OutputSizeIsTheScaledScreenWithTheWidthRoundedDownToEight) {
  struct Case {
    int screenWidth, screenHeight, factor;
    int width, height;
  };
  // Each case is the screen scaled by the factor, with the width then cut down to a multiple of 8.
  // For example, 640 at 33 % is 211.2, and ⌊211.2 ÷ 8⌋ × 8 = 208. The 320 at 2 % case gives 6.4,
  // which falls to a width of 0. The negative width only has to pass through unchanged, since −640
  // is already a multiple of 8.
  const Case cases[] = {
      {800, 600, 50, 400, 300},   // "E" at 50 %
      {320, 200, 75, 240, 150},   // "1" at 75 %: ⌊30⌋ × 8
      {640, 350, 33, 208, 115},   // "3" at 33 %: ⌊26.4⌋ × 8, ⌊115.5⌋
      {640, 350, 70, 448, 245},   // the Laboratory's limit
      {800, 560, 100, 800, 560},  // "A"
      {320, 200, 2, 0, 4},        // too small: refused by the set-up screen
      {2048, 2048, 100, 2048, 2048}, {-640, 480, 100, -640, 480},
  };
  for (const auto& c : cases) {
    DisplayMode mode;
    mode.screenWidth = c.screenWidth;
    mode.screenHeight = c.screenHeight;
    mode.resizingFactor = c.factor;
    ComputeOutputSize(mode);
    EXPECT_EQ(mode.outputWidth, c.width) << c.screenWidth << " at " << c.factor;
    EXPECT_EQ(mode.outputHeight, c.height) << c.screenHeight << " at " << c.factor;
  }
}

TEST(ModePresets, CardsHaveTheirModesAndSizes) {
  struct Case {
    char card;
    int mode, width, height;
    ExtendedEntry entry;
  };
  const Case cases[] = {
      {'5', 0x00, 640, 480, ExtendedEntry::Everex}, {'6', 0x73, 640, 480, ExtendedEntry::Bios},
      {'7', 0x25, 640, 480, ExtendedEntry::Bios},   {'8', 0x26, 640, 480, ExtendedEntry::Bios},
      {'A', 0x53, 800, 560, ExtendedEntry::Bios},   {'E', 0x02, 800, 600, ExtendedEntry::Everex},
      {'P', 0x58, 800, 600, ExtendedEntry::Bios},   {'T', 0x29, 800, 600, ExtendedEntry::Bios},
      {'V', 0x62, 800, 600, ExtendedEntry::Video7},
  };
  for (const auto& c : cases) {
    const auto preset = FindCardPreset(c.card);
    ASSERT_TRUE(preset) << c.card;
    EXPECT_EQ(preset->modeNumber, c.mode) << c.card;
    EXPECT_EQ(preset->screenWidth, c.width) << c.card;
    EXPECT_EQ(preset->screenHeight, c.height) << c.card;
    EXPECT_EQ(preset->entry, c.entry) << c.card;
  }
  // Only card keys have presets. X is the user-defined mode and 3 a standard mode, so both give an
  // empty result.
  EXPECT_FALSE(FindCardPreset('X'));
  EXPECT_FALSE(FindCardPreset('3'));
}

}  // namespace
}  // namespace huemill::display

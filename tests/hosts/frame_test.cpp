/*
 * Checks how RenderFrame turns a DisplayAdapter's state into a packed RGB frame: six-bit colour
 * levels, text cells drawn with a test font, blink phases, the cursor underline, planar and linear
 * graphics through palette and DAC registers, and resizing when the mode changes. Each test sets a
 * mode and some content on a fresh adapter, calls RenderFrame with the fonts, a blink-phase flag
 * and a show-cursor flag, then reads single pixels back through Pixel. Text cells are 8 × 16
 * pixels, so cell (row r, column c), counted from 1, starts at x = 8(c − 1), y = 16(r − 1).
 */
#include "hosts/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace huemill::hosts {
namespace {

using display::DisplayAdapter;

// Frames are row-major with width pixels per row. y is widened before the multiply so large frames
// cannot overflow int, e.g. (632, 384) in a 640-wide frame is index 384 × 640 + 632 = 246392.
std::uint32_t Pixel(const RgbFrame& frame, int x, int y) {
  return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

// A font whose glyph 'A' has only its top-left pixel set and whose glyph 'B' is solid: enough to
// tell foreground from background in each cell.
Fonts TestFonts() {
  Fonts fonts;
  // Glyphs take 16 bytes each, one per row, so 'A' * 16 is the top row of 'A'. Bit 0x80 is its
  // leftmost pixel, which is why (0, 0) is foreground and (1, 0) is background in the cases below.
  fonts.text['A' * 16] = 0x80;
  for (int row = 0; row < 16; ++row) fonts.text['B' * 16 + row] = 0xFF;
  fonts.textLoaded = true;
  return fonts;
}

// Colours are packed 0xRRGGBB with channels 0x00, 0x55, 0xAA or 0xFF, the expansions of the
// six-bit levels 0, 21, 42 and 63 checked in the first test.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST(RenderFrame, ExpandsSixBitLevelsToTheFullRange) {
  // The pairs fit v × 4 plus v ÷ 16: 62 gives 248 + 3 = 251 and 63 gives 252 + 3 = 255, so 0 and
  // 63 reach both ends of the 8-bit range.
  const int levels[][2] = {{0, 0}, {21, 85}, {42, 170}, {63, 255}, {1, 4}, {62, 251}};
  for (const auto& [six, eight] : levels) {
    EXPECT_EQ(ExpandLevel(static_cast<std::uint8_t>(six)), eight) << "level " << six;
  }
}

TEST(RenderFrame, TextCellsShowGlyphsInTheirAttributeColours) {
  DisplayAdapter display;
  const Fonts fonts = TestFonts();
  display.PutCell(0, 1, 1, 'A', 0x1E);    // yellow on blue
  display.PutCell(0, 25, 80, 'A', 0x4F);  // bright white on red, last cell of the screen
  display.PutCell(0, 2, 1, 'A', 0xF0);    // blink bit, black on grey (background bits 4–6 only)
  RgbFrame frame;
  // true selects the phase in which blinking glyphs are drawn; false leaves the cursor undrawn.
  RenderFrame(display, fonts, true, false, frame);
  // 80 × 25 cells of 8 × 16 pixels.
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);

  struct Case {
    int x, y;
    std::uint32_t colour;
    const char* what;
  };
  // Cell (25, 80) starts at x = 79 × 8 = 632 and y = 24 × 16 = 384. Cell (2, 1) starts at y = 16.
  const Case cases[] = {
      {0, 0, kYellow, "glyph pixel of cell (1, 1)"},
      {1, 0, kBlue, "background right of it"},
      {0, 15, kBlue, "last row of the cell"},
      {632, 384, kWhite, "glyph pixel of cell (25, 80)"},
      {639, 399, kRed, "bottom-right pixel of the screen"},
      {0, 16, kBlack, "glyph of a blinking cell, visible phase, black foreground"},
      {1, 16, kGrey, "background of the blinking cell: bit 7 does not brighten it"},
      {8, 0, kBlack, "an untouched cell"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(frame, c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
  }
}

TEST(RenderFrame, BlinkingCellsHideTheirGlyphInTheOffPhase) {
  DisplayAdapter display;
  const Fonts fonts = TestFonts();
  display.PutCell(0, 1, 1, 'A', 0x8E);  // blinking yellow on black
  display.PutCell(0, 1, 2, 'A', 0x0E);  // steady yellow on black
  RgbFrame on;
  RgbFrame off;
  // The same screen is rendered in both phases. Only the blinking cell at x 0 changes; the steady
  // one at x 8 does not.
  RenderFrame(display, fonts, true, false, on);
  RenderFrame(display, fonts, false, false, off);
  EXPECT_EQ(Pixel(on, 0, 0), kYellow);
  EXPECT_EQ(Pixel(off, 0, 0), kBlack);
  EXPECT_EQ(Pixel(on, 8, 0), kYellow);
  EXPECT_EQ(Pixel(off, 8, 0), kYellow);
}

TEST(RenderFrame, OnlyAVisibleBlinkingGlyphMakesTheTwoPhasesDiffer) {
  // A host redraws for the blink phases only when they differ: with no such cell an idle
  // screen costs nothing.
  struct Case {
    int mode;
    std::uint8_t character, attribute;
    bool blinks;
  };
  const Case cases[] = {
      {display::kModeText80, 'A', 0x8E, true},
      {display::kModeText80, 'A', 0x0E, false},      // steady
      {display::kModeText80, 'C', 0x8E, false},      // a glyph without pixels
      {display::kModeText80, ' ', 0xF0, false},      // a blank, blink bit or not
      {display::kModeEga640x350, 'A', 0x8E, false},  // graphics modes do not blink
  };
  const Fonts fonts = TestFonts();
  for (const Case& c : cases) {
    // A fresh adapter each case, so no cell from an earlier case is left on the screen.
    DisplayAdapter display;
    display.SetVideoMode(c.mode);
    // The cell goes in the last position, so a detected blink means the whole screen was scanned.
    display.PutCell(0, 25, 80, c.character, c.attribute);
    EXPECT_EQ(HasBlinkingCells(display, fonts), c.blinks)
        << "mode " << c.mode << ", '" << c.character << "' in " << int(c.attribute);
  }
}

TEST(RenderFrame, CursorIsAnUnderlineInTheCellsForegroundWhenShown) {
  const Fonts fonts = TestFonts();
  struct Case {
    bool cursorVisible;
    bool showCursor;
    bool underline;
  };
  // The underline appears only when the adapter's cursor is visible and the caller asks for it.
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    DisplayAdapter display;
    display.PutCell(0, 3, 5, ' ', 0x1A);  // light green on blue
    display.Locate(3, 5);
    display.SetCursorVisible(c.cursorVisible);
    RgbFrame frame;
    RenderFrame(display, fonts, true, c.showCursor, frame);
    // The cursor at row 3, column 5 gives left = (5 − 1) × 8 = 32 and top = (3 − 1) × 16 = 32. The
    // underline covers cell rows 14 and 15 in 0x1A's light green foreground; row 13 must stay
    // blue.
    const int left = 4 * 8;
    const int top = 2 * 16;
    const std::uint32_t expected = c.underline ? 0x55FF55 : kBlue;
    for (int x = left; x < left + 8; ++x) {
      EXPECT_EQ(Pixel(frame, x, top + 14), expected)
          << "visible " << c.cursorVisible << " shown " << c.showCursor << " x " << x;
      EXPECT_EQ(Pixel(frame, x, top + 15), expected);
      EXPECT_EQ(Pixel(frame, x, top + 13), kBlue) << "above the underline";
    }
  }
}

// Every pixel of a planar frame against the adapter's own per-pixel reading.
void ExpectFrameMatchesPixels(const DisplayAdapter& display, const RgbFrame& frame) {
  ASSERT_EQ(frame.width, display.Width());
  ASSERT_EQ(frame.height, display.Height());
  for (int y = 0; y < display.Height(); ++y) {
    for (int x = 0; x < display.Width(); ++x) {
      const display::Rgb6 c = display.AttributeColour(display.PixelAt(x, y));
      // Packs the expanded levels in the same 0xRRGGBB layout as the constants above.
      const std::uint32_t expected =
          (ExpandLevel(c.red) << 16) | (ExpandLevel(c.green) << 8) | ExpandLevel(c.blue);
      ASSERT_EQ(Pixel(frame, x, y), expected) << "pixel " << x << "," << y;
    }
  }
}

TEST(RenderFrame, PlanarModesShowEveryPixelsAttributeColour) {
  struct Case {
    int mode;           // standard mode, or 0 for an extended one
    int width, height;  // of the extended mode
  };
  // 804 pixels: a row ends inside a plane byte.
  const Case cases[] = {{display::kModeEga640x350, 0, 0},
                        {display::kModeEga320x200, 0, 0},
                        {display::kModeVga640x480, 0, 0},
                        {0, 804, 60}};
  // A fixed seed, so a failing pixel is the same on every run.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    DisplayAdapter display;
    display.SetVideoMode(display::kModeEga640x350);
    if (c.mode != 0) {
      display.SetVideoMode(c.mode);
    } else {
      display.SetExtendedMode(display::ExtendedEntry::Bios, 0x6A, c.width, c.height);
    }
    for (int plane = 0; plane < 4; ++plane) {
      // Random bytes in all four planes give each pixel an arbitrary four-bit attribute.
      for (auto& byte : display.Plane(plane)) byte = static_cast<std::uint8_t>(random());
    }
    // Distinct colours for all 16 attributes wherever palette registers count.
    for (int a = 0; a < 16; ++a)
      display.SetPaletteRegister(a, static_cast<std::uint8_t>(a * 4 + 1));
    RgbFrame frame;
    RenderFrame(display, TestFonts(), true, true, frame);
    SCOPED_TRACE("mode " + std::to_string(display.ModeNumber()));
    ExpectFrameMatchesPixels(display, frame);
  }
}

TEST(RenderFrame, PaletteAndDacRegistersChooseTheColours) {
  const Fonts fonts = TestFonts();
  DisplayAdapter ega;
  ega.SetVideoMode(display::kModeEga640x350);
  ega.SetPaletteRegister(1, 0x38);  // rgbRGB: intensified black
  ega.SetPaletteRegister(2, 0x04);  // red at 42
  // Pixels 7 and 8 straddle the boundary between the first and second plane bytes. Pixel 6 is
  // checked below to stay black, showing the writes do not spill into neighbours.
  ega.WritePixel(7, 0, 1);          // last pixel of the first plane byte
  ega.WritePixel(8, 0, 2);          // first pixel of the next
  ega.WritePixel(639, 349, 15);
  RgbFrame frame;
  RenderFrame(ega, fonts, true, false, frame);
  // 0x38 sets only the low-intensity bits, each at level 21, so white at 0x55.
  EXPECT_EQ(Pixel(frame, 7, 0), 0x555555u);
  EXPECT_EQ(Pixel(frame, 8, 0), kRed);
  EXPECT_EQ(Pixel(frame, 639, 349), kWhite);
  EXPECT_EQ(Pixel(frame, 6, 0), kBlack);

  DisplayAdapter vga;
  vga.SetVideoMode(display::kModeVga640x480);
  // DAC register 5 becomes magenta (63, 0, 63 → 0xFF00FF). Attribute 5 shows it, while register 4
  // is untouched.
  vga.SetDacRegister(5, 63, 0, 63);
  vga.WritePixel(100, 479, 5);
  vga.WritePixel(101, 479, 4);
  // The frame from the EGA render is reused and must grow from 350 to 480 rows.
  RenderFrame(vga, fonts, true, false, frame);
  ASSERT_EQ(frame.height, 480);
  EXPECT_EQ(Pixel(frame, 100, 479), 0xFF00FFu);
  EXPECT_EQ(Pixel(frame, 101, 479), kRed) << "attribute 4 keeps its standard colour";
}

TEST(RenderFrame, TheLinearModeShowsBytesThroughTheDac) {
  DisplayAdapter display;
  display.SetVideoMode(display::kModeVga320x200x256);
  display.SetDacRegister(200, 10, 20, 30);
  display.SetDacRegister(1, 63, 0, 0);
  // 320 × 199 + 319 = 63999, the last byte of the 320 × 200 screen. Each byte is a DAC index.
  display.LinearMemory()[320 * 199 + 319] = 200;
  display.LinearMemory()[1] = 1;
  RgbFrame frame;
  RenderFrame(display, TestFonts(), true, false, frame);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  EXPECT_EQ(Pixel(frame, 319, 199), 0x285179u);  // 10, 20, 30 → 40, 81, 121
  EXPECT_EQ(Pixel(frame, 1, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(frame, 0, 0), kBlack);
}

TEST(RenderFrame, FrameFollowsModeChangesInPlace) {
  DisplayAdapter display;
  const Fonts fonts = TestFonts();
  RgbFrame frame;
  display.SetVideoMode(display::kModeVga640x480);
  RenderFrame(display, fonts, true, false, frame);
  display.SetVideoMode(display::kModeVga320x200x256);
  // One frame object follows 640 × 480, then 320 × 200, then the 640 × 400 text screen, and its
  // pixel count is resized each time.
  RenderFrame(display, fonts, true, false, frame);
  EXPECT_EQ(frame.pixels.size(), 320u * 200u);
  display.SetVideoMode(display::kModeText80);
  display.PutCell(0, 1, 1, 'B', 0x07);
  RenderFrame(display, fonts, true, false, frame);
  EXPECT_EQ(frame.pixels.size(), 640u * 400u);
  // 'B' is solid and 0x07 is grey on black, so the cell's bottom-right pixel is grey.
  EXPECT_EQ(Pixel(frame, 7, 15), kGrey);
}

}  // namespace
}  // namespace huemill::hosts

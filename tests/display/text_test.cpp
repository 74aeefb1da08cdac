#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "display/display_adapter.h"

namespace huemill::display {
namespace {

// The characters of a row of the text screen, columns first … last.
std::string RowText(const DisplayAdapter& display, int row, int first = 1, int last = 80) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(display.CellAt(row, column).character);
  }
  return text;
}

TEST(TextAttribute, CombinesForegroundBlinkAndBackground) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {7, 0, 0x07}, {15, 1, 0x1F}, {30, 0, 0x8E}, {16, 7, 0xF0}, {2, 9, 0x12},
  };
  for (const Case& c : cases) {
    DisplayAdapter display;
    display.SetTextColour(c.foreground);
    display.SetTextBackground(c.background);
    EXPECT_EQ(display.TextAttribute(), c.attribute)
        << "foreground " << c.foreground << " background " << c.background;
  }
}

TEST(TextPrinting, WritesAtTheCursorAndWrapsAtTheRightEdge) {
  DisplayAdapter display;
  display.SetTextColour(30);
  display.SetTextBackground(1);
  display.PrintText(3, 78, "ABCDE");
  EXPECT_EQ(RowText(display, 3, 77, 80), " ABC");
  EXPECT_EQ(RowText(display, 4, 1, 3), "DE ");
  EXPECT_EQ(display.CellAt(3, 78), (TextCell{'A', 0x9E}));
  EXPECT_EQ(display.CellAt(4, 2), (TextCell{'E', 0x9E}));
  EXPECT_EQ(display.CellAt(4, 3), (TextCell{' ', 0x07}));
  EXPECT_EQ(display.CursorRow(), 4);
  EXPECT_EQ(display.CursorColumn(), 3);
  // Cell (4, 2) of page 0 is the byte pair at ((4 − 1) × 80 + 1) × 2.
  EXPECT_EQ(display.PeekText(482), 'E');
  EXPECT_EQ(display.PeekText(483), 0x9E);

  display.NewLine();
  EXPECT_EQ(display.CursorRow(), 5);
  EXPECT_EQ(display.CursorColumn(), 1);
}

TEST(TextPrinting, LeavingTheLastRowScrollsTheScreen) {
  DisplayAdapter display;
  display.SetTextColour(14);
  display.PutCell(0, 1, 1, 'a', 0x1E);  // scrolls off the top
  display.PutCell(0, 2, 5, 'b', 0x2F);  // moves to row 1
  display.PutCell(0, 25, 80, 'c', 0x4F);
  display.PrintText(25, 80, "YZ");  // Y fills the last cell; Z needs a new row
  EXPECT_EQ(display.CellAt(1, 1), (TextCell{' ', 0x07}));
  EXPECT_EQ(display.CellAt(1, 5), (TextCell{'b', 0x2F}));
  EXPECT_EQ(display.CellAt(24, 80), (TextCell{'Y', 14}));
  EXPECT_EQ(display.CellAt(25, 1), (TextCell{'Z', 14}));
  EXPECT_EQ(RowText(display, 25, 2, 80), std::string(79, ' '));
  EXPECT_EQ(display.CellAt(25, 80).attribute, 0x07);
  EXPECT_EQ(display.CursorRow(), 25);
  EXPECT_EQ(display.CursorColumn(), 2);

  display.NewLine();
  EXPECT_EQ(display.CellAt(24, 1), (TextCell{'Z', 14}));
  EXPECT_EQ(display.CellAt(23, 80), (TextCell{'Y', 14}));
  EXPECT_EQ(display.CellAt(25, 1), (TextCell{' ', 0x07}));
  EXPECT_EQ(display.CursorRow(), 25);
  EXPECT_EQ(display.CursorColumn(), 1);
  // Other pages are not part of the scroll.
  EXPECT_EQ(display.PeekText(kTextPageBytes), ' ');
}

TEST(DirectCells, WritesUseTheGridAndDropWhatFallsOutside) {
  DisplayAdapter display;
  display.PutCell(0, 14, 30, 0xDA, 0x07);
  EXPECT_EQ(display.PeekText(((14 - 1) * 80 + 29) * 2), 0xDA);
  EXPECT_EQ(display.CellAt(14, 30), (TextCell{0xDA, 0x07}));
  display.PutCell(1, 1, 1, 'P', 0x70);  // page 1 is not what the screen shows
  EXPECT_EQ(display.PeekText(kTextPageBytes), 'P');
  EXPECT_EQ(display.CellAt(1, 1), (TextCell{' ', 0x07}));
  EXPECT_EQ(display.CursorRow(), 1);  // direct writes leave the cursor alone
  EXPECT_EQ(display.CursorColumn(), 1);

  struct Case {
    int offset;
    bool kept;
  };
  for (const Case c :
       {Case{0, true}, {32767, true}, {32768, false}, {-1, false}, {1 << 20, false}}) {
    DisplayAdapter fresh;
    fresh.PokeText(c.offset, 0xAB);
    EXPECT_EQ(fresh.PeekText(c.offset), c.kept ? 0xAB : 0x00) << "offset " << c.offset;
    int changed = 0;
    for (int i = 0; i < kTextMemoryBytes; ++i) changed += fresh.PeekText(i) == 0xAB;
    EXPECT_EQ(changed, c.kept ? 1 : 0) << "offset " << c.offset;
  }

  // Cells are not clipped to the grid, only to the memory: its last cell is the pair at 32766.
  display.PutCell(7, 26, 48, 'L', 0x1F);  // 7 × 4096 + (25 × 80 + 47) × 2 = 32766
  EXPECT_EQ(display.PeekText(32766), 'L');
  EXPECT_EQ(display.PeekText(32767), 0x1F);
  display.PutCell(7, 26, 49, 'M', 0x2F);  // 32768: dropped
  EXPECT_EQ(display.PeekText(32767), 0x1F);
  display.PutCell(-1, 1, 1, 'N', 0x2F);
  EXPECT_EQ(display.PeekText(0), ' ');
}

TEST(DirectCells, CellAtOutsideTheGridIsBlankAndBlack) {
  DisplayAdapter display;
  for (const auto& [row, column] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-5, -5}}) {
    EXPECT_EQ(display.CellAt(row, column), (TextCell{' ', 0})) << row << "," << column;
  }
}

// A font whose glyph g row r is g + 17 r, so every row and glyph differs.
std::array<std::uint8_t, 2048> PatternFont() {
  std::array<std::uint8_t, 2048> font{};
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < 8; ++r) font[8 * g + r] = static_cast<std::uint8_t>(g + 17 * r);
  }
  return font;
}

TEST(GraphicsText, GlyphsGoIntoAllPlanesOnAttributeZero) {
  struct Case {
    int gridRows;  // 25: cells 14 pixels high; 43: the Laboratory's 8
    int cellHeight;
  };
  const std::array<std::uint8_t, 2048> font = PatternFont();
  for (const Case c : {Case{25, 14}, Case{43, 8}}) {
    DisplayAdapter display;
    display.SetVideoMode(kModeEga640x350);
    display.SetTextGrid(80, c.gridRows);
    display.SetGraphicsFont(font);
    display.FillRectangle(0, 0, 639, 349, 5);
    display.SelectPlanes(2, 1);  // text ignores the access state
    display.SetTextColour(16 + 12);
    display.PrintText(3, 4, "A");
    const int top = 2 * c.cellHeight;
    for (int r = 0; r < 8; ++r) {
      const int at = (top + r) * 80 + 3;
      const std::uint8_t glyph = font[8 * 'A' + r];
      // Foreground 12 = planes 2 and 3; the background is attribute 0.
      const std::array<std::uint8_t, 4> want = {0, 0, glyph, glyph};
      for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(display.Plane(n)[at], want[n]) << "grid " << c.gridRows << " row " << r;
      }
    }
    EXPECT_EQ(display.PixelAt(23, top - 1), 5) << "grid " << c.gridRows;
    EXPECT_EQ(display.PixelAt(24, top + 8), 5) << "grid " << c.gridRows;
    EXPECT_EQ(display.PixelAt(32, top), 5) << "grid " << c.gridRows;
    EXPECT_EQ(display.CellAt(3, 4), (TextCell{'A', 12}));
    EXPECT_EQ(display.CellAt(3, 5), (TextCell{' ', 0}));
    EXPECT_EQ(display.CursorColumn(), 5);
    EXPECT_EQ(display.WriteMask(), 2);
  }
}

TEST(GraphicsText, CellsOffTheScreenAreRecordedButNotDrawn) {
  const std::array<std::uint8_t, 2048> font = PatternFont();
  // Mode 0Dh is 40 bytes wide: columns 41–80 would land on the next pixel row.
  DisplayAdapter narrow;
  narrow.SetVideoMode(kModeEga320x200);
  narrow.SetGraphicsFont(font);
  narrow.SetTextGrid(80, 25);
  narrow.SetTextColour(15);
  narrow.PrintText(1, 41, "W");
  for (int n = 0; n < 4; ++n) EXPECT_EQ(std::ranges::count(narrow.Plane(n), 0), kPlaneBytes);
  EXPECT_EQ(narrow.CellAt(1, 41), (TextCell{'W', 15}));

  // A 20-line screen with 4 rows of 5 pixels: row 4's glyph is cut at the bottom edge.
  DisplayAdapter shallow;
  shallow.SetExtendedMode(ExtendedEntry::Bios, 0x70, 640, 20);
  shallow.SetGraphicsFont(font);
  shallow.SetTextGrid(80, 4);
  shallow.SetTextColour(1);
  shallow.PrintText(4, 1, std::string(1, '\x01'));  // glyph 1: no row is zero
  for (int y = 15; y < 20; ++y) EXPECT_EQ(shallow.Plane(0)[y * 80], font[8 + y - 15]) << y;
  EXPECT_EQ(std::count(shallow.Plane(0).begin() + 20 * 80, shallow.Plane(0).end(), 0),
            kPlaneBytes - 20 * 80);
}

TEST(GraphicsText, PartlyVisibleCellKeepsThePixelsBeyondTheEdge) {
  // 100 pixels at 12 bytes a row: a row's pixels 96–103 are the next row's 0–7, of which only
  // 96–99 are on the screen.
  DisplayAdapter display;
  display.SetExtendedMode(ExtendedEntry::Bios, 0x70, 100, 40);
  display.SetGraphicsFont(PatternFont());
  display.SetTextGrid(13, 5);
  display.FillRectangle(0, 0, 99, 39, 2);
  display.SetTextColour(1);
  display.PrintText(1, 13, "\xFF");  // glyph FFh's first row is all ink
  EXPECT_EQ(display.PixelAt(96, 0), 1);
  EXPECT_EQ(display.PixelAt(99, 0), 1);
  for (int x = 4; x < 8; ++x) EXPECT_EQ(display.PixelAt(x, 1), 2) << "pixel " << x << ",1";
}

TEST(GraphicsText, LastRowDoesNotScrollThePicture) {
  DisplayAdapter display;
  display.SetVideoMode(kModeEga640x350);
  display.SetTextGrid(80, 43);
  display.SetGraphicsFont(PatternFont());
  display.SetTextColour(15);
  display.PrintText(1, 1, "T");
  display.PokeText(160, 'Q');       // text memory behind the picture, cell (2, 1)
  display.PrintText(43, 80, "AB");  // B wraps to column 1 of the same last row
  EXPECT_EQ(display.CellAt(1, 1), (TextCell{'T', 15}));
  EXPECT_EQ(display.CellAt(43, 80), (TextCell{'A', 15}));
  EXPECT_EQ(display.CellAt(43, 1), (TextCell{'B', 15}));
  EXPECT_EQ(display.CursorRow(), 43);
  EXPECT_EQ(display.CursorColumn(), 2);
  EXPECT_EQ(display.Plane(0)[0], PatternFont()[8 * 'T']);  // the top row's glyph stays put
  display.NewLine();
  EXPECT_EQ(display.CursorRow(), 43);
  EXPECT_EQ(display.CursorColumn(), 1);
  EXPECT_EQ(display.PeekText(160), 'Q');  // nor does the text memory behind it move
}

TEST(GraphicsText, ModeThirteenDrawsIntoLinearMemory) {
  const std::array<std::uint8_t, 2048> font = PatternFont();
  DisplayAdapter display;
  display.SetVideoMode(kModeVga320x200x256);
  display.SetGraphicsFont(font);
  display.SetTextColour(14);
  display.PrintText(2, 2, "B");
  for (int r = 0; r < 8; ++r) {
    for (int i = 0; i < 8; ++i) {
      const bool ink = font[8 * 'B' + r] & (0x80 >> i);
      EXPECT_EQ(display.LinearMemory()[(8 + r) * 320 + 8 + i], ink ? 14 : 0) << r << "," << i;
    }
  }
  EXPECT_EQ(display.CellAt(2, 2), (TextCell{'B', 14}));
}

}  // namespace
}  // namespace huemill::display

/*
 * Tests of the text-mode screen helpers. Each test draws onto a DisplayAdapter through a Pc built
 * from that adapter and a RecordingConsole, then reads cells back by 1-based row and column. Keys
 * for input routines are queued on the console before the call. The console's pause count and tone
 * list show how drawings were paced and which sounds played.
 */
#include "ui/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/screen_dump.h"
#include "support/recording_console.h"
#include "support/screen_text.h"

namespace huemill::ui {
namespace {

using testing::RecordingConsole;

class TextScreenTest : public ::testing::Test {
 protected:
  // Builds the row from columns 1 to 80, so string index i is column i + 1; later substr calls
  // rely on this offset.
  std::string Row(int row) const {
    std::string line;
    for (int c = 1; c <= 80; ++c) line += static_cast<char>(display.CellAt(row, c).character);
    return line;
  }
  std::uint8_t Attribute(int row, int column) const {
    return display.CellAt(row, column).attribute;
  }
  // The columns of a row holding anything but a blank.
  std::pair<int, int> InkedSpan(int row) const {
    // Zero means no inked cell was found, so a blank row gives {0, 0}.
    int first = 0, last = 0;
    for (int c = 1; c <= 80; ++c) {
      if (display.CellAt(row, c).character != ' ') {
        if (first == 0) first = c;
        last = c;
      }
    }
    return {first, last};
  }

  display::DisplayAdapter display;
  RecordingConsole console;
  Pc pc{display, console};
};

TEST_F(TextScreenTest, MessageBoxFramesTheTextWithOneBlankEachSide) {
  struct Case {
    std::string text;
    int frameLeft, frameRight;  // columns of the frame's sides
  };
  // The frame takes two sides, one blank on each side and the text; for 19 characters that is 23
  // columns, 29 to 51.
  const Case cases[] = {
      {"", 38, 41},                      // L = 2, c = 39
      {"1234567890123456789", 29, 51},   // L = 21, c = 30
      {"12345678901234567890", 28, 51},  // L = 22 even: interior 29 … 50
  };
  for (const auto& c : cases) {
    // Resetting the mode clears the previous case's frame, which would otherwise still ink row 13.
    display.SetVideoMode(display::kModeText80);
    ShowMessageBox(pc, c.text, 14, kYellow);
    EXPECT_EQ(InkedSpan(13), std::make_pair(c.frameLeft, c.frameRight)) << '"' << c.text << '"';
    EXPECT_EQ(display.CellAt(14, c.frameLeft).character, 0xB3) << c.text;
    EXPECT_EQ(display.CellAt(14, c.frameRight).character, 0xB3) << c.text;
    EXPECT_EQ(display.CellAt(13, c.frameLeft).character, 0xDA) << c.text;
    EXPECT_EQ(display.CellAt(15, c.frameRight).character, 0xD9) << c.text;
    EXPECT_EQ(Attribute(13, c.frameLeft), 0x07) << c.text;  // grey frame
    // Index frameLeft is column frameLeft + 1, the first interior cell, so this reads the leading
    // blank, the text and the trailing blank.
    EXPECT_EQ(Row(14).substr(c.frameLeft, c.text.size() + 2), " " + c.text + " ") << c.text;
    // Column frameLeft + 2 is the cell after the leading blank, drawn in the yellow the call asked
    // for.
    EXPECT_EQ(Attribute(14, c.frameLeft + 2), 0x0E) << c.text;
  }
}

TEST_F(TextScreenTest, ExplosionOfA77ColumnWindowTakes13Drawings) {
  DrawWindow(pc, {.left = 2,
                  .top = 14,
                  .right = 78,
                  .bottom = 14,
                  .style = FrameStyle::Single,
                  .explode = true,
                  .foreground = kGrey});
  // The console pauses once per drawing, so 13 pauses stand for 13 drawings.
  EXPECT_EQ(console.pauses, 13);
  // The frame sits one column outside left and right and one row above top: columns 1 to 79 on row
  // 13.
  EXPECT_EQ(InkedSpan(13), std::make_pair(1, 79));
  EXPECT_EQ(InkedSpan(12), std::make_pair(0, 0));  // one row: no vertical growth
}

TEST_F(TextScreenTest, ExplosionGrowsFromTheCentreThreeColumnsAndOneRowPerStep) {
  // Record the frame's extent after every drawing.
  std::vector<std::pair<int, int>> topRows;
  // Pause is overridden to take a snapshot of the screen after each drawing, before the next one
  // grows the frame.
  struct Spy : RecordingConsole {
    std::function<void()> onPause;
    void Pause(int ms) override {
      RecordingConsole::Pause(ms);
      onPause();
    }
  } spy;
  Pc spyPc{display, spy};
  std::vector<std::pair<int, int>> spans;
  std::vector<int> tops;
  spy.onPause = [&] {
    spans.push_back(InkedSpan(10));
    // The top is the first row, scanning down from row 1, that holds any ink.
    int top = 0;
    for (int r = 1; r <= 25 && top == 0; ++r) {
      if (InkedSpan(r).first != 0) top = r;
    }
    tops.push_back(top);
  };
  DrawWindow(spyPc, {.left = 31,
                     .top = 10,
                     .right = 49,
                     .bottom = 18,
                     .style = FrameStyle::Double,
                     .explode = true,
                     .foreground = kWhite});
  // Centre column 40, centre row 14; the first drawing is already one step out.
  ASSERT_EQ(spans.size(), 4u);
  // One row further up per step, ending on row 9, one above the window's top row 10.
  EXPECT_EQ(tops, (std::vector<int>{12, 11, 10, 9}));
  // The final frame spans columns 30 to 50, one column outside 31 to 49.
  EXPECT_EQ(InkedSpan(13).first, 30);
  EXPECT_EQ(spans.back(), std::make_pair(30, 50));
}

TEST_F(TextScreenTest, ClearWorkAreaBlanksRows8To24AndKeepsTheBanner) {
  for (int r = 1; r <= 25; ++r) {
    display.Locate(r, 1);
    display.PrintString(std::string(79, 'x'));
  }
  for (int r = 8; r <= 24; ++r) display.PutCell(0, r, 80, 'x', 0x07);
  // The call asks for rows 9 to 23, yet the loop below expects every attribute on rows 8 to 24 to
  // become 0.
  ClearWorkArea(pc, 9, 23);
  for (int r = 8; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(display.CellAt(r, c).attribute, 0) << r << "," << c;
    }
  }
  // Only 79 columns were printed, so only those are compared on the rows outside the cleared area.
  EXPECT_EQ(Row(7).substr(0, 79), std::string(79, 'x'));
  EXPECT_EQ(Row(25).substr(0, 79), std::string(79, 'x'));
}

TEST_F(TextScreenTest, WindowTitleAndShadow) {
  DrawWindow(pc, {.left = 10,
                  .top = 5,
                  .right = 20,
                  .bottom = 6,
                  .title = "AB",
                  .style = FrameStyle::Double,
                  .shadow = true,
                  .foreground = 0x1E,
                  .background = 3});
  // attribute: background 3, blink from foreground bit 4, foreground 14.
  EXPECT_EQ(Attribute(4, 9), 0x30 | 0x80 | 0x0E);
  // Index 8 is column 9, one left of the window: the corner, the bracketed title, then the top
  // line.
  EXPECT_EQ(Row(4).substr(8, 6), "\xC9[AB]\xCD");
  // Shadow: two cells left of the middle and bottom rows, a row below from column 7.
  EXPECT_EQ(Attribute(5, 7), 0x0E);
  EXPECT_EQ(Attribute(7, 8), 0x0E);
  EXPECT_EQ(Attribute(8, 7), 0x0E);
  EXPECT_EQ(Attribute(8, 19), 0x0E);  // w + 2 = 13 cells: columns 7 … 19
  EXPECT_EQ(Attribute(8, 20), 0x07);  // untouched
}

TEST_F(TextScreenTest, BannerHasItsFrameTitleAndRule) {
  ShowBanner(pc);
  const std::string dump = hosts::TextDump(display);
  const auto lines = huemill::testing::Rows(dump);
  ASSERT_EQ(lines.size(), 25u);
  // rfind with position 0 is a starts-with test; the dump renders the box characters as Unicode.
  EXPECT_EQ(lines[0].rfind("╔", 0), 0u);
  EXPECT_EQ(lines[1], "║" + std::string(32, ' ') + "HUEMILL v3.0" + std::string(33, ' ') + "║");
  // Row reads raw code-page bytes where the dump shows Unicode; index 33 is column 34.
  EXPECT_EQ(Row(2).substr(33, 12), "HUEMILL v3.0");
  EXPECT_EQ(Attribute(2, 34), 0x0A);
  // Columns 4 to 76 of row 3 hold the double rule.
  EXPECT_EQ(Row(3).substr(3, 73), std::string(73, '\xCD'));
  // Index 0 is column 1 and index 78 is column 79, the two bottom corners of the banner frame.
  EXPECT_EQ(Row(7)[0], '\xC8');
  EXPECT_EQ(Row(7)[78], '\xBC');
  EXPECT_EQ(Attribute(1, 1), 0x0F);
}

TEST_F(TextScreenTest, GaugeDrawsLabelSquaresAndBlanks) {
  DrawGauge(pc, "RED Color    :", 3, 5, 2, 4);
  // The label starts at column 2 and is followed by three squares and blanks to column 35.
  EXPECT_EQ(Row(5).substr(1, 34), "RED Color    :\xFE\xFE\xFE" + std::string(17, ' '));
  EXPECT_EQ(Attribute(5, 2), 0x04);
  EXPECT_EQ(display.CursorRow(), 6);
}

TEST_F(TextScreenTest, SettingFieldParsesRoundsAndClamps) {
  struct Case {
    const char* typed;
    int before, after;
  };
  // Halves round to even (12.5 → 12, 13.5 → 14, 0.5 → 0), results clamp to 0…200, an empty entry
  // keeps the old value, blanks inside are skipped ("4 2" → 42), &H62 is 98, 1d2 is 100, and
  // parsing stops at the first other character.
  const Case cases[] = {
      {"250", 7, 200},  {"-5", 7, 0},      {"12.5", 7, 12},   {"13.5", 7, 14},
      {"abc", 7, 0},    {"", 7, 7},        {"99999", 7, 200}, {"1e300", 7, 200},
      {"  42x", 7, 42}, {"4 2", 7, 42},    {"&H62", 7, 98},   {"0.5", 7, 0},
      {"1.5", 7, 2},    {"200.5", 7, 200}, {"1d2", 7, 100},   {"-0", 7, 0},
  };
  for (const auto& c : cases) {
    console.Queue(std::string(c.typed) + "{Enter}");
    // The starting value of 7 tells a kept value apart from a parsed 0.
    int value = c.before;
    ReadSettingField(pc, 10, value);
    EXPECT_EQ(value, c.after) << '"' << c.typed << '"';
  }
}

TEST_F(TextScreenTest, LineInputEchoesAndEditsAtTheCursor) {
  display.SetTextColour(kWhite);
  display.Locate(8, 1);
  display.PrintString("PATH ->");
  // Backspace erases the x, so the echoed row shows a blank where it stood.
  console.Queue("abx{Backspace}c{Enter}");
  EXPECT_EQ(ReadLine(pc), "abc");
  EXPECT_EQ(Row(8).substr(0, 11), "PATH ->abc ");
  // After Return the cursor sits at column 1 of the next row, hidden.
  EXPECT_EQ(display.CursorRow(), 9);
  EXPECT_EQ(display.CursorColumn(), 1);
  EXPECT_FALSE(display.CursorVisible());
}

TEST_F(TextScreenTest, LongLineInputScrollsWithinTheRowAndKeepsEveryCharacter) {
  // From column 70 only columns 70 to 79 are usable, so the row shows the last ten characters
  // while all 30 are returned.
  display.Locate(8, 70);
  const std::string typed = "/a/rather/long/directory/name/";
  console.Queue(typed + "{Enter}");
  EXPECT_EQ(ReadLine(pc), typed);
  EXPECT_EQ(Row(8).substr(69, 10), typed.substr(typed.size() - 10));
  EXPECT_EQ(display.CellAt(8, 80).character, ' ');  // the last column is never written
  // Input never wraps onto the next row.
  EXPECT_EQ(display.CellAt(9, 1).character, ' ');
}

TEST_F(TextScreenTest, TypingBlanksTheOldValueAndAnEmptiedLineShowsItAgain) {
  struct Case {
    std::string keys;
    std::string returned;
    std::string shown;  // the row from column 41 after Return, trailing blanks removed
  };
  // The first typed key blanks the old "100 %" and Esc clears what was typed. A line emptied by
  // Backspace or Esc shows the old value again when Return gives an empty result.
  const Case cases[] = {
      {"50{Enter}", "50", "50"},  // not "500 %"
      {"{Enter}", "", "100 %"},
      {"5{Backspace}{Enter}", "", "100 %"},
      {"12{Esc}{Enter}", "", "100 %"},
      {"12{Esc}7{Enter}", "7", "7"},
      {"1234{Backspace}{Enter}", "123", "123"},
  };
  for (const auto& c : cases) {
    display.SetVideoMode(display::kModeText80);
    // The 26-character prompt runs from column 15 to 40, so column 41 is the first cell of the old
    // value.
    display.Locate(14, 15);
    display.PrintString("Resizing Factor (1-100) : 100 %");
    display.Locate(14, 41);
    console.Queue(c.keys);
    EXPECT_EQ(ReadLine(pc), c.returned) << c.keys;
    std::string shown = Row(14).substr(40);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown) << c.keys;
    EXPECT_EQ(Row(14).substr(14, 26), "Resizing Factor (1-100) : ") << c.keys;
  }
}

TEST_F(TextScreenTest, SoundsHaveTheirFrequenciesAndLengths) {
  AlertTones(pc);
  KeyTone(pc);
  Beep(pc);
  // The three tones come from AlertTones and KeyTone in call order; Beep goes through the
  // console's Beep, not Sound.
  EXPECT_EQ(console.tones, (std::vector<testing::Tone>{{200, 4}, {100, 5}, {1000, 1}}));
  EXPECT_EQ(console.beeps, 1);
}

}  // namespace
}  // namespace huemill::ui

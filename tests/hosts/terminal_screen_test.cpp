#include "hosts/terminal_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace huemill::hosts {
namespace {

// A small terminal: plays the painter's output back into a grid of cells, so tests check what
// a terminal would show rather than the bytes. Knows cursor placement (CUP), erase display,
// SGR (16 colours, bright, blink, 24-bit), cursor show/hide, and UTF-8 text without autowrap.
class MiniTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    int fg = 39;  // SGR foreground number (30–37, 90–97), or 38 for 24-bit
    int bg = 49;  // SGR background number (40–47), or 48 for 24-bit
    bool blink = false;
    std::uint32_t fgRgb = 0;
    std::uint32_t bgRgb = 0;
  };

  MiniTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows) {}

  // Plays bytes; returns how many glyphs were written.
  int Play(const std::string& bytes) {
    int written = 0;
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        EXPECT_LT(i + 1, bytes.size());
        EXPECT_EQ(bytes[i + 1], '[') << "only control sequences are expected";
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      std::size_t next = i;
      const std::optional<char32_t> codePoint = platform::DecodeUtf8(bytes, next);
      EXPECT_TRUE(codePoint.has_value()) << "bad UTF-8 at byte " << i;
      if (!codePoint) return written;
      EXPECT_GE(*codePoint, U' ') << "control character written as text";
      if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) {
        Cell& cell = cells_[row_ * columns_ + column_];
        cell = pen_;
        cell.glyph = bytes.substr(i, next - i);
      } else {
        ADD_FAILURE() << "glyph written outside the terminal at " << row_ << "," << column_;
      }
      if (column_ < columns_ - 1) ++column_;  // no autowrap: the last column keeps the cursor
      ++written;
      i = next;
    }
    return written;
  }

  const Cell& At(int row, int column) const { return cells_[row * columns_ + column]; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  bool CursorShown() const { return cursorShown_; }

 private:
  std::vector<int> Numbers(const std::string& params) {
    std::vector<int> numbers;
    std::stringstream in(params);
    std::string item;
    while (std::getline(in, item, ';')) numbers.push_back(item.empty() ? 0 : std::stoi(item));
    return numbers;
  }

  void Control(const std::string& params, char final) {
    if (final == 'H') {
      const std::vector<int> n = Numbers(params);
      row_ = (n.size() > 0 ? n[0] : 1) - 1;
      column_ = (n.size() > 1 ? n[1] : 1) - 1;
    } else if (final == 'J') {
      EXPECT_EQ(params, "2");
      for (Cell& cell : cells_) cell = Cell{};
    } else if (final == 'm') {
      const std::vector<int> n = Numbers(params);
      for (std::size_t k = 0; k < n.size(); ++k) {
        if (n[k] == 0) {
          pen_ = Cell{};
        } else if (n[k] == 5) {
          pen_.blink = true;
        } else if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          const std::uint32_t rgb = (n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4];
          (n[k] == 38 ? pen_.fgRgb : pen_.bgRgb) = rgb;
          (n[k] == 38 ? pen_.fg : pen_.bg) = n[k];
          k += 4;
        } else if ((n[k] >= 30 && n[k] <= 37) || (n[k] >= 90 && n[k] <= 97)) {
          pen_.fg = n[k];
        } else if (n[k] >= 40 && n[k] <= 47) {
          pen_.bg = n[k];
        } else {
          ADD_FAILURE() << "unexpected SGR " << n[k];
        }
      }
    } else if ((final == 'h' || final == 'l') && params == "?25") {
      cursorShown_ = final == 'h';
    } else {
      ADD_FAILURE() << "unexpected control sequence " << params << final;
    }
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 0;
  int column_ = 0;
  bool cursorShown_ = true;
};

std::string Utf8Of(std::uint8_t c) {
  std::string s;
  platform::AppendUtf8(s, platform::Cp437ToUnicode(c));
  return s;
}

TEST(TerminalScreen, AttributesBecomeAnsiColours) {
  struct Case {
    std::uint8_t attribute;
    std::string sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},    // grey on black
      {0x0E, "\x1b[0;93;40m"},    // yellow: bright, not bold
      {0x0F, "\x1b[0;97;40m"},    // bright white
      {0x0A, "\x1b[0;92;40m"},    // light green
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x1C, "\x1b[0;91;44m"},    // light red on blue
      {0x35, "\x1b[0;35;46m"},    // magenta on cyan
      {0x8E, "\x1b[0;93;40;5m"},  // blinking yellow
      {0xF0, "\x1b[0;30;47;5m"},  // blink bit with grey background: background stays dark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextAttributeSgr(c.attribute), c.sgr) << "attribute " << int(c.attribute);
  }
}

TEST(TerminalScreen, TextModeShowsEveryCellAndRedrawsOnlyChanges) {
  display::DisplayAdapter display;
  const hosts::Fonts fonts;
  for (int column = 1; column <= 80; ++column) display.PutCell(0, 1, column, 0xCD, 0x0F);
  display.PutCell(0, 1, 1, 0xC9, 0x0F);    // ╔
  display.PutCell(0, 14, 20, '[', 0x0E);   // yellow question text
  display.PutCell(0, 25, 80, 0xB0, 0x9E);  // ░, blinking, in the very last cell
  display.PutCell(0, 12, 40, 0x01, 0x07);  // a control code shows its glyph ☺
  display.Locate(14, 22);
  display.SetCursorVisible(true);

  TerminalPainter painter;
  MiniTerminal terminal(80, 25);
  std::string out;
  painter.Paint(display, fonts, 80, 25, true, out);
  terminal.Play(out);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(terminal.At(row - 1, column - 1).glyph,
                Utf8Of(display.CellAt(row, column).character))
          << "cell " << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.At(0, 0).glyph, "╔");
  EXPECT_EQ(terminal.At(0, 0).fg, 97);
  EXPECT_EQ(terminal.At(13, 19).fg, 93);
  EXPECT_EQ(terminal.At(13, 19).bg, 40);
  EXPECT_FALSE(terminal.At(13, 19).blink);
  EXPECT_EQ(terminal.At(24, 79).glyph, "░");
  EXPECT_TRUE(terminal.At(24, 79).blink);
  EXPECT_EQ(terminal.At(11, 39).glyph, "☺");
  EXPECT_TRUE(terminal.CursorShown());
  EXPECT_EQ(terminal.CursorRow(), 13);
  EXPECT_EQ(terminal.CursorColumn(), 21);

  out.clear();
  painter.Paint(display, fonts, 80, 25, false, out);
  EXPECT_EQ(terminal.Play(out), 0) << "nothing changed, nothing is written";
  EXPECT_FALSE(terminal.CursorShown()) << "not waiting for a key";

  display.PutCell(0, 14, 20, 'Q', 0x0F);
  out.clear();
  painter.Paint(display, fonts, 80, 25, false, out);
  EXPECT_EQ(terminal.Play(out), 1);
  EXPECT_EQ(terminal.At(13, 19).glyph, "Q");
  EXPECT_EQ(terminal.At(13, 19).fg, 97);

  painter.Invalidate();
  out.clear();
  painter.Paint(display, fonts, 80, 25, false, out);
  EXPECT_EQ(terminal.Play(out), 80 * 25) << "after Invalidate every cell is drawn again";
  EXPECT_EQ(terminal.At(13, 19).glyph, "Q");
}

// Columns [from, to) of a terminal row as plain text (glyphs only).
std::string RowText(const MiniTerminal& terminal, int row, int to, int from = 0) {
  std::string text;
  for (int column = from; column < to; ++column) text += terminal.At(row, column).glyph;
  return text;
}

TEST(TerminalScreen, TextScreensAreCentredAndSmallTerminalsShowANotice) {
  display::DisplayAdapter display;
  display.PutCell(0, 1, 1, 'A', 0x07);
  display.PutCell(0, 25, 80, 'Z', 0x07);
  struct Case {
    int columns, rows;
    int top, left;  // where cell (1, 1) lands; -1: the notice instead
  };
  const Case cases[] = {
      {80, 25, 0, 0},   {81, 26, 0, 0},   {100, 30, 2, 10}, {240, 100, 37, 80},
      {79, 25, -1, -1}, {80, 24, -1, -1}, {40, 10, -1, -1}, {20, 3, -1, -1},
  };
  for (const Case& c : cases) {
    TerminalPainter painter;
    MiniTerminal terminal(c.columns, c.rows);  // fails the test on any glyph written outside
    std::string out;
    painter.Paint(display, hosts::Fonts{}, c.columns, c.rows, true, out);
    terminal.Play(out);
    const std::string where = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    if (c.top < 0) {
      const std::string notice = "enlarge the terminal to 80 × 25";
      const std::string row = RowText(terminal, c.rows / 2, c.columns);
      if (c.columns >= 31) {
        EXPECT_NE(row.find(notice), std::string::npos) << where << ": " << row;
      } else {
        EXPECT_EQ(row, notice.substr(0, c.columns)) << where << ": cut at the right edge";
      }
      EXPECT_FALSE(terminal.CursorShown()) << where;
      continue;
    }
    EXPECT_EQ(terminal.At(c.top, c.left).glyph, "A") << where;
    EXPECT_EQ(terminal.At(c.top + 24, c.left + 79).glyph, "Z") << where;
    if (c.left > 0) {
      EXPECT_EQ(terminal.At(c.top, c.left - 1).fg, 39) << where << ": left untouched";
    }
  }
}

TEST(TerminalScreen, TheScreenComesBackWhenTheTerminalIsEnlarged) {
  display::DisplayAdapter display;
  display.PutCell(0, 14, 20, 'Q', 0x0E);
  display.Locate(14, 21);
  display.SetCursorVisible(true);
  TerminalPainter painter;
  std::string out;
  painter.Paint(display, hosts::Fonts{}, 60, 20, true, out);
  MiniTerminal small(60, 20);
  small.Play(out);
  EXPECT_NE(RowText(small, 10, 60).find("enlarge the terminal to 80 × 25"), std::string::npos);

  out.clear();
  painter.Paint(display, hosts::Fonts{}, 90, 27, true, out);
  MiniTerminal large(90, 27);  // a fresh terminal: the paint must clear and draw everything
  large.Play(out);
  EXPECT_EQ(large.At(14, 24).glyph, "Q");
  EXPECT_EQ(large.At(14, 24).fg, 93);
  EXPECT_EQ(RowText(large, 13, 90).find("enlarge"), std::string::npos) << "the notice is gone";
  EXPECT_TRUE(large.CursorShown());
  EXPECT_EQ(large.CursorRow(), 14);
  EXPECT_EQ(large.CursorColumn(), 25);
}

TEST(TerminalScreen, ACellWhoseForegroundIsItsBackgroundIsWrittenBlank) {
  struct Case {
    std::uint8_t attribute;
    bool hidden;
  };
  const Case cases[] = {
      {0x00, true},   // black on black
      {0x11, true},   // blue on blue
      {0x77, true},   // grey on grey
      {0x80, true},   // black on black, blinking
      {0x19, false},  // light blue on blue: bright is not the same colour
      {0x07, false}, {0x70, false},
  };
  for (const Case& c : cases) {
    display::DisplayAdapter display;
    display.PutCell(0, 3, 5, 0xDB, c.attribute);  // █
    TerminalPainter painter;
    MiniTerminal terminal(80, 25);
    std::string out;
    painter.Paint(display, hosts::Fonts{}, 80, 25, false, out);
    terminal.Play(out);
    EXPECT_EQ(terminal.At(2, 4).glyph, c.hidden ? " " : "█") << "attribute " << int(c.attribute);
    const std::string final = FinalTextScreen(display);
    EXPECT_EQ(final.find("█") == std::string::npos, c.hidden)
        << "attribute " << int(c.attribute) << " on the restored terminal";
  }
}

TEST(TerminalScreen, GraphicsModesBecomeAveragedHalfBlocksInA4By3Area) {
  display::DisplayAdapter display;
  display.SetVideoMode(display::kModeVga320x200x256);
  display.SetDacRegister(1, 63, 0, 0);
  display.SetDacRegister(2, 0, 0, 63);
  // Rows 0–99 a dither of red and black, rows 100–199 blue.
  auto memory = display.LinearMemory();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) memory[y * 320 + x] = y >= 100 ? 2 : (x + y) % 2 ? 1 : 0;
  }

  TerminalPainter painter;
  MiniTerminal terminal(80, 25);
  std::string out;
  painter.Paint(display, hosts::Fonts{}, 80, 25, true, out);
  terminal.Play(out);
  EXPECT_FALSE(terminal.CursorShown());
  // 80 × 50 half cells: the 4:3 area is 66 wide, columns 7–72, all 50 rows high; each half
  // cell covers about 4.8 × 4 pixels.
  struct Case {
    int row, column;
    std::uint32_t upper, lower;
    const char* what;
  };
  const Case cases[] = {
      {0, 7, 0x800000, 0x800000, "first column: the dither's average, not one of its pixels"},
      {11, 40, 0x800000, 0x800000, "dithered half"},
      {12, 40, 0x800000, 0x0000FF, "the cell across the edge: dither above, blue below"},
      {24, 72, 0x0000FF, 0x0000FF, "last column of the picture"},
  };
  for (const Case& c : cases) {
    const MiniTerminal::Cell& cell = terminal.At(c.row, c.column);
    EXPECT_EQ(cell.glyph, "▀") << c.what;
    EXPECT_EQ(cell.fgRgb, c.upper) << c.what;
    EXPECT_EQ(cell.bgRgb, c.lower) << c.what;
  }
  for (int column : {6, 73}) {
    EXPECT_EQ(terminal.At(0, column).glyph, " ") << "column " << column << " is outside";
    EXPECT_EQ(terminal.At(0, column).bg, 49) << "column " << column << " is left as cleared";
  }

  // Back to text: the terminal is cleared and the text drawn.
  display.SetVideoMode(display::kModeText80);
  display.PutCell(0, 1, 1, 'T', 0x07);
  out.clear();
  painter.Paint(display, hosts::Fonts{}, 80, 25, false, out);
  terminal.Play(out);
  EXPECT_EQ(terminal.At(0, 0).glyph, "T");
  EXPECT_EQ(terminal.At(12, 40).glyph, " ");
}

// A graphics font in which every glyph shows: its code in the top row, a bar in row 7.
Fonts MarkedFonts() {
  Fonts fonts;
  for (int g = 0; g < 256; ++g) {
    fonts.graphics[g * 8] = static_cast<std::uint8_t>(g);
    fonts.graphics[g * 8 + 7] = 0x7E;
  }
  fonts.graphicsLoaded = true;
  return fonts;
}

TEST(TerminalScreen, TextOnAGraphicsScreenIsWrittenAsCharactersOverThePicture) {
  // The Laboratory's screen: 640 × 350, 80 × 43 cells of 8 × 8 pixels, a picture at the left,
  // the panel at the right and the gauges below.
  const Fonts fonts = MarkedFonts();
  display::DisplayAdapter display;
  display.SetGraphicsFont(std::span<const std::uint8_t, 2048>(fonts.graphics));
  display.SetVideoMode(display::kModeEga640x350);
  display.SetTextGrid(80, 43);
  display.FillRectangle(0, 0, 447, 247, 4);  // the picture: red
  display.SetTextColour(15);
  display.PrintText(1, 58, "HUEMILL v2.00");
  display.PrintText(12, 58, "[+] Increase");
  display.SetTextColour(12);
  display.PrintText(32, 1, "RED");
  display.SetTextColour(15);
  display.PrintText(32, 5, "Color    :");
  display.SetTextColour(14);
  display.PrintText(10, 10, "GONE");  // drawn first, then painted over by the picture
  display.FillRectangle(0, 64, 200, 90, 4);
  const std::uint32_t white = RgbOf(display.AttributeColour(15));
  const std::uint32_t lightRed = RgbOf(display.AttributeColour(12));
  const std::uint32_t black = RgbOf(display.AttributeColour(0));

  TerminalPainter painter;
  MiniTerminal terminal(120, 45);
  std::string out;
  painter.Paint(display, fonts, 120, 45, false, out);
  terminal.Play(out);

  // Which terminal row shows a text row: the one holding the middle of its glyphs.
  auto terminalRow = [](int screenRow) { return (8 * (screenRow - 1) + 4) * 90 / 350 / 2; };
  struct Case {
    int screenRow;
    int column;  // the first terminal column whose middle lies on the text (1.5 a screen cell)
    std::string text;
    std::uint32_t ink;
  };
  const Case cases[] = {
      {1, 85, "HUEMILL v2.00", white},  // from 57 × 1.5 = 85.5 cells, the middle of column 85
      {12, 85, "[+] Increase", white},
      {32, 0, "RED Color", lightRed},  // one run: single blanks do not split it
  };
  for (const Case& c : cases) {
    const int row = terminalRow(c.screenRow);
    const int end = c.column + static_cast<int>(c.text.size());
    EXPECT_EQ(RowText(terminal, row, end, c.column), c.text) << "screen row " << c.screenRow;
    EXPECT_EQ(terminal.At(row, c.column).fgRgb, c.ink) << c.text;
    EXPECT_EQ(terminal.At(row, c.column).bgRgb, black) << c.text;
  }
  EXPECT_EQ(terminal.At(terminalRow(32), 4).fgRgb, white) << "each character in its own colour";
  EXPECT_EQ(terminal.At(terminalRow(32), 10).glyph, " ")
      << "the rest of the run's cells: cleared, not half blocks";
  EXPECT_EQ(terminal.At(terminalRow(32), 19).glyph, ":") << "two blanks start a new run";
  EXPECT_EQ(RowText(terminal, terminalRow(10), 120).find("GONE"), std::string::npos)
      << "text painted over is not shown";
  EXPECT_EQ(terminal.At(terminalRow(10), 20).glyph, "▀");
  EXPECT_EQ(terminal.At(5, 30).glyph, "▀") << "the picture stays half blocks";

  // Nothing changed: nothing written.
  out.clear();
  painter.Paint(display, fonts, 120, 45, false, out);
  EXPECT_EQ(terminal.Play(out), 0);
}

TEST(TerminalScreen, TwoTextRowsOnOneCellRowAreNotMixed) {
  // At 80 × 25 the Laboratory's 43 text rows fall on 25 cell rows: screen rows 20 and 21 both
  // on cell row 11. The first keeps it whole; the second does not write into it.
  const Fonts fonts = MarkedFonts();
  display::DisplayAdapter display;
  display.SetGraphicsFont(std::span<const std::uint8_t, 2048>(fonts.graphics));
  display.SetVideoMode(display::kModeEga640x350);
  display.SetTextGrid(80, 43);
  display.SetTextColour(15);
  display.PrintText(20, 59, "[U]ndo Changes");
  display.PrintText(21, 59, "[D]ither IT");
  TerminalPainter painter;
  MiniTerminal terminal(80, 25);
  std::string out;
  painter.Paint(display, fonts, 80, 25, false, out);
  terminal.Play(out);
  // Screen column 59 starts at 464 of 640 pixels: 7 + 464 × 66 / 640 = 54.85, column 55.
  EXPECT_EQ(RowText(terminal, 11, 55 + 14, 55), "[U]ndo Changes");
}

// The text without its SGR sequences.
std::string PlainText(const std::string& ansi) {
  std::string plain;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      while (i < ansi.size() && ansi[i] != 'm') ++i;
    } else {
      plain += ansi[i];
    }
  }
  return plain;
}

TEST(TerminalScreen, FinalScreenKeepsRowsUpToTheLastVisibleOne) {
  display::DisplayAdapter display;
  display.PutCell(0, 1, 1, 'A', 0x0A);
  display.PutCell(0, 1, 2, 'B', 0x0A);
  display.PutCell(0, 1, 5, ' ', 0x07);  // a blank in grey: trailing, dropped
  display.PutCell(0, 3, 3, ' ', 0x10);  // a blank on blue shows
  const std::string screen = FinalTextScreen(display);
  EXPECT_EQ(PlainText(screen), "AB\n\n   \n");
  EXPECT_NE(screen.find("\x1b[0;92;40mA"), std::string::npos) << "colours are kept";
  EXPECT_EQ(FinalTextScreen(display::DisplayAdapter{}), "") << "an empty screen prints nothing";
}

}  // namespace
}  // namespace huemill::hosts

#include "hosts/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "hosts/letterbox.h"
#include "platform/cp437.h"

namespace huemill::hosts {
namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr std::uint8_t kNoticeAttribute = 0x07;  // grey on black, as DOS wrote its messages
constexpr int kGlyphRows = 8;                    // text on graphics screens is 8 pixels high
// xterm draws no sixel picture larger than this a side (its default limit), nothing at all.
constexpr int kLargestSixelSide = 1000;
constexpr char kKittyDeleteAll[] = "\x1b_Ga=d\x1b\\";  // every kitty picture on the screen

bool IsBlankCharacter(std::uint8_t character) {
  return character == 0 || character == ' ' || character == 0xFF;
}

// A cell whose foreground is its background shows nothing, whatever its character.
bool IsHiddenAttribute(std::uint8_t attribute) {
  return (attribute & 15) == ((attribute >> 4) & 7);
}

bool IsBlankCell(const display::TextCell& cell) {
  return (IsBlankCharacter(cell.character) || IsHiddenAttribute(cell.attribute)) &&
         (cell.attribute & 0x70) == 0;
}

char32_t TextGlyph(const display::TextCell& cell) {
  return IsHiddenAttribute(cell.attribute) ? U' ' : platform::Cp437ToUnicode(cell.character);
}

void AppendNumber(std::string& out, unsigned value) {
  std::array<char, 10> digits{};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

void AppendRgb(std::string& out, std::uint32_t rgb) {
  AppendNumber(out, (rgb >> 16) & 0xFF);
  out += ';';
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

}  // namespace

int AnsiColourIndex(int pcColour) {
  static constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOfPc[pcColour & 7] + (pcColour & 8);
}

std::string TextAttributeSgr(std::uint8_t attribute) {
  const int foreground = AnsiColourIndex(attribute & 15);
  const int background = AnsiColourIndex((attribute >> 4) & 7);
  std::string sgr = "\x1b[0;";
  sgr += std::to_string(foreground < 8 ? 30 + foreground : 90 + foreground - 8);
  sgr += ';';
  sgr += std::to_string(40 + background);
  if (attribute & 0x80) sgr += ";5";
  sgr += 'm';
  return sgr;
}

std::string EnlargeNotice(int columns, int rows) {
  return "enlarge the terminal to " + std::to_string(columns) + " \u00D7 " + std::to_string(rows);
}

void TerminalPainter::Paint(const display::DisplayAdapter& display, const Fonts& fonts, int columns,
                            int rows, bool showCursor, std::string& out) {
  if (columns <= 0 || rows <= 0) return;
  const bool textMode = display.IsTextMode();
  if (!valid_ || textMode != textMode_ || display.ModeSerial() != modeSerial_ ||
      columns != columns_ || rows != rows_) {
    if (kittyPictureShown_) out += kKittyDeleteAll;  // a clear leaves kitty's pictures
    kittyPictureShown_ = false;
    out += "\x1b[0m\x1b[2J";
    pictureValid_ = false;
    valid_ = true;
    textMode_ = textMode;
    modeSerial_ = display.ModeSerial();
    columns_ = columns;
    rows_ = rows;
    shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
    cursorRow_ = cursorColumn_ = -1;
    pen_ = Pen::Unknown;
  }
  const int leastColumns = std::max(kLeastTerminalColumns, textMode ? display.TextColumns() : 0);
  const int leastRows = std::max(kLeastTerminalRows, textMode ? display.TextRows() : 0);
  tooSmall_ = columns < leastColumns || rows < leastRows;
  wanted_.assign(shown_.size(), Cell{});
  if (tooSmall_) {
    ComposeNotice(leastColumns, leastRows);
  } else if (textMode) {
    ComposeText(display);
  } else if (!UsesPixels()) {
    ComposeGraphics(display, fonts);
  }
  Write(out);
  if (!tooSmall_ && !textMode && UsesPixels()) PaintPicture(display, fonts, out);

  const int cursorRow = display.CursorRow() - 1;
  const int cursorColumn = display.CursorColumn() - 1;
  if (!tooSmall_ && textMode && showCursor && display.CursorVisible() && cursorRow >= 0 &&
      cursorRow < display.TextRows() && cursorColumn >= 0 && cursorColumn < display.TextColumns()) {
    MoveTo(textTop_ + cursorRow, textLeft_ + cursorColumn, out);
    out += "\x1b[?25h";
  } else {
    out += "\x1b[?25l";
  }
}

void TerminalPainter::UsePixels(PixelProtocol protocol, int cellWidth, int cellHeight) {
  if (cellWidth <= 0 || cellHeight <= 0) protocol = PixelProtocol::None;
  if (protocol == protocol_ && cellWidth == cellWidth_ && cellHeight == cellHeight_) return;
  protocol_ = protocol;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  picture_ = protocol == PixelProtocol::None ? nullptr : std::make_unique<PixelPicture>(protocol);
  valid_ = false;
}

// The screen as one picture in the largest 4:3 area of whole cells (for sixel at most 1000
// pixels a side), the last row left free so that a sixel picture never scrolls the terminal. It is
// written again only when the screen changed; the text drawn on the screen is in its pixels.
void TerminalPainter::PaintPicture(const display::DisplayAdapter& display, const Fonts& fonts,
                                   std::string& out) {
  RenderFrame(display, fonts, true, false, frame_);
  if (pictureValid_ && frame_.width == pictureShown_.width &&
      frame_.height == pictureShown_.height && frame_.pixels == pictureShown_.pixels) {
    return;
  }
  const int usableRows = std::max(1, rows_ - 1);
  int width = columns_ * cellWidth_;
  int height = usableRows * cellHeight_;
  if (protocol_ == PixelProtocol::Sixel) {
    width = std::min(width, kLargestSixelSide);
    height = std::min(height, kLargestSixelSide);
  }
  const Area area = FitFourByThree(width, height);
  const int columns = std::max(1, area.width / cellWidth_);
  const int rows = std::max(1, area.height / cellHeight_);
  if (kittyPictureShown_) out += kKittyDeleteAll;
  MoveTo((usableRows - rows) / 2, (columns_ - columns) / 2, out);
  picture_->Append(frame_, columns, rows, cellWidth_, cellHeight_, out);
  kittyPictureShown_ = protocol_ == PixelProtocol::Kitty;
  cursorRow_ = cursorColumn_ = -1;  // where a picture leaves the cursor differs by terminal
  pictureShown_.width = frame_.width;
  pictureShown_.height = frame_.height;
  pictureShown_.pixels = frame_.pixels;
  pictureValid_ = true;
}

void TerminalPainter::ComposeNotice(int leastColumns, int leastRows) {
  const std::string notice = EnlargeNotice(leastColumns, leastRows);
  std::u32string glyphs;
  for (std::size_t at = 0; at < notice.size();) {
    if (const auto c = platform::DecodeUtf8(notice, at)) glyphs += *c;
  }
  const int row = rows_ / 2;
  const int left = std::max(0, (columns_ - static_cast<int>(glyphs.size())) / 2);
  for (int i = 0; i < static_cast<int>(glyphs.size()) && left + i < columns_; ++i) {
    Wanted(row, left + i) = Cell{glyphs[i], true, kNoticeAttribute, 0};
  }
}

void TerminalPainter::ComposeText(const display::DisplayAdapter& display) {
  const int rows = display.TextRows();
  const int columns = display.TextColumns();
  textTop_ = (rows_ - rows) / 2;
  textLeft_ = (columns_ - columns) / 2;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const display::TextCell cell = display.CellAt(row + 1, column + 1);
      Wanted(textTop_ + row, textLeft_ + column) = Cell{TextGlyph(cell), true, cell.attribute, 0};
    }
  }
}

void TerminalPainter::ComposeGraphics(const display::DisplayAdapter& display, const Fonts& fonts) {
  RenderFrame(display, fonts, true, false, frame_);
  // Each cell shows two half cells, one above the other, about square on a usual terminal font.
  const Area area = FitFourByThree(columns_, rows_ * 2);
  // The same screen at the same size (a polling loop, a blink) needs no averaging again.
  if (area.width != averagedWidth_ || area.height != averagedHeight_ ||
      frame_.width != averaged_.width || frame_.height != averaged_.height ||
      frame_.pixels != averaged_.pixels) {
    averager_.Average(frame_, area.width, area.height, halves_);
    averagedWidth_ = area.width;
    averagedHeight_ = area.height;
    averaged_.width = frame_.width;
    averaged_.height = frame_.height;
    averaged_.pixels = frame_.pixels;
  }
  if (halves_.empty()) return;
  auto half = [&](int halfRow, int column) -> std::uint32_t {
    const int y = halfRow - area.y;
    if (y < 0 || y >= area.height) return 0;  // the black of the tube around the picture
    return halves_[static_cast<std::size_t>(y) * area.width + (column - area.x)];
  };
  for (int row = area.y / 2; row <= (area.y + area.height - 1) / 2; ++row) {
    for (int column = area.x; column < area.x + area.width; ++column) {
      Wanted(row, column) =
          Cell{kUpperHalfBlock, false, half(2 * row, column), half(2 * row + 1, column)};
    }
  }
  ComposeGraphicsText(display, fonts, area.x, area.y, area.width, area.height);
}

// The text the program drew on a graphics screen (the adapter's record of it, checked against
// the picture so text drawn over since is left out) is written as characters in its colours.
// Half cells are far coarser than the 8 × 8 glyphs, so a run of text (words with single blanks
// between them) is written one character a cell from the first cell whose middle lies on it, in
// the cell row holding the middle of its glyphs; every other cell its glyphs touch is cleared to
// the background the text was drawn on, so no smudge of the glyphs is left around the text.
void TerminalPainter::ComposeGraphicsText(const display::DisplayAdapter& display,
                                          const Fonts& fonts, int areaX, int areaY, int areaWidth,
                                          int areaHeight) {
  const int frameWidth = frame_.width;
  const int frameHeight = frame_.height;
  const int cellHeight = display.CellHeight();
  const int glyphRows = std::min(kGlyphRows, cellHeight);
  const std::uint32_t paper = RgbOf(display.AttributeColour(0));
  const int firstRow = areaY / 2;
  const int lastRow = (areaY + areaHeight - 1) / 2;
  const int areaRight = areaX + areaWidth;  // one past the area's last column
  // Screen pixels as terminal columns and half rows (fractional).
  auto toColumns = [&](double x) { return areaX + x * areaWidth / frameWidth; };
  auto toHalfRows = [&](double y) { return areaY + y * areaHeight / frameHeight; };

  // Is the cell's glyph still on the screen as it was drawn?
  auto stillShown = [&](int row, int column, const display::TextCell& cell) {
    if (IsBlankCharacter(cell.character)) return false;
    const int x0 = 8 * (column - 1);
    const int y0 = cellHeight * (row - 1);
    if (x0 >= frameWidth || y0 >= frameHeight) return false;
    const std::uint32_t ink = RgbOf(display.AttributeColour(cell.attribute));
    if (ink == paper) return false;
    const std::uint8_t* glyph = &fonts.graphics[cell.character * kGlyphRows];
    for (int y = 0; y < glyphRows && y0 + y < frameHeight; ++y) {
      const std::uint32_t* pixels = &frame_.pixels[static_cast<std::size_t>(y0 + y) * frameWidth];
      for (int x = 0; x < 8 && x0 + x < frameWidth; ++x) {
        if (pixels[x0 + x] != ((glyph[y] & (0x80 >> x)) ? ink : paper)) return false;
      }
    }
    return true;
  };

  struct Run {
    int screenRow = 0;
    int first = 0;  // screen columns, 1-based, inclusive
    int last = 0;
    int textRow = 0;  // terminal row and first column of its characters
    int from = 0;
    int coverLeft =
        0;  // terminal cells its glyphs touch: columns [left, right), rows [top, bottom]
    int coverRight = 0;
    int coverTop = 0;
    int coverBottom = 0;
  };
  std::vector<Run> runs;
  const int screenColumns = display.TextColumns();
  std::vector<std::uint8_t> inked(static_cast<std::size_t>(screenColumns) * display.TextRows());
  for (int screenRow = 1; screenRow <= display.TextRows(); ++screenRow) {
    const int y0 = cellHeight * (screenRow - 1);
    if (y0 >= frameHeight) break;
    const int y1 = std::min(y0 + glyphRows, frameHeight);
    const std::size_t firstRun = runs.size();
    for (int column = 1; column <= screenColumns; ++column) {
      if (!stillShown(screenRow, column, display.CellAt(screenRow, column))) continue;
      inked[static_cast<std::size_t>(screenRow - 1) * screenColumns + column - 1] = 1;
      if (runs.size() > firstRun && column - runs.back().last <= 2) {
        runs.back().last = column;
      } else {
        runs.push_back(Run{screenRow, column, column});
      }
    }
    for (std::size_t i = firstRun; i < runs.size(); ++i) {
      Run& run = runs[i];
      const double left = 8.0 * (run.first - 1);
      const double right = std::min(8.0 * run.last, static_cast<double>(frameWidth));
      run.coverLeft = std::clamp(static_cast<int>(std::floor(toColumns(left))), areaX, areaRight);
      run.coverRight =
          std::clamp(static_cast<int>(std::ceil(toColumns(right))), run.coverLeft, areaRight);
      run.from =
          std::clamp(static_cast<int>(std::ceil(toColumns(left) - 0.5)), areaX, areaRight - 1);
      run.coverTop =
          std::clamp(static_cast<int>(std::floor(toHalfRows(y0))) / 2, firstRow, lastRow);
      run.coverBottom =
          std::clamp((static_cast<int>(std::ceil(toHalfRows(y1))) - 1) / 2, firstRow, lastRow);
      run.textRow = std::clamp(static_cast<int>(std::floor(toHalfRows((y0 + y1) / 2.0))) / 2,
                               firstRow, lastRow);
    }
  }

  // Clear first, then write, so no run's clearing wipes out a neighbour's text.
  const Cell blank{U' ', false, paper, paper};
  for (const Run& run : runs) {
    for (int row = run.coverTop; row <= run.coverBottom; ++row) {
      for (int column = run.coverLeft; column < run.coverRight; ++column) {
        Wanted(row, column) = blank;
      }
    }
  }
  // In a terminal with fewer rows than the screen has text rows, two rows can fall on one cell
  // row: the first keeps it, and a run that would write over its characters is left out rather
  // than mixed into them.
  std::vector<int> writtenBy(wanted_.size(), 0);  // the screen row whose text a cell shows
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const bool nextAlongside = i + 1 < runs.size() && runs[i + 1].screenRow == run.screenRow;
    const int limit = std::min(std::max(run.from + 1, nextAlongside ? runs[i + 1].from : areaRight),
                               std::min(areaRight, run.from + run.last - run.first + 1));
    const std::size_t rowStart = static_cast<std::size_t>(run.textRow) * columns_;
    bool taken = false;
    for (int column = run.from; column < limit; ++column) {
      const int owner = writtenBy[rowStart + column];
      taken = taken || (owner != 0 && owner != run.screenRow);
    }
    if (taken) continue;
    for (int column = run.from; column < limit; ++column) {
      const int screenColumn = run.first + (column - run.from);
      writtenBy[rowStart + column] = run.screenRow;
      if (!inked[static_cast<std::size_t>(run.screenRow - 1) * screenColumns + screenColumn - 1]) {
        Wanted(run.textRow, column) = blank;
        continue;
      }
      const display::TextCell text = display.CellAt(run.screenRow, screenColumn);
      Wanted(run.textRow, column) = Cell{platform::Cp437ToUnicode(text.character), false,
                                         RgbOf(display.AttributeColour(text.attribute)), paper};
    }
  }
}

void TerminalPainter::Write(std::string& out) {
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * columns_ + column;
      const Cell& wanted = wanted_[at];
      if (shown_[at] == wanted) continue;
      shown_[at] = wanted;
      MoveTo(row, column, out);
      SetPen(wanted, out);
      platform::AppendUtf8(out, wanted.glyph == 0 ? U' ' : wanted.glyph);
      // At the last column the cursor stays put (autowrap is off): its place is then unsure.
      cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
    }
  }
}

void TerminalPainter::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(row + 1));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(column + 1));
  out += 'H';
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalPainter::SetPen(const Cell& cell, std::string& out) {
  if (cell.glyph == 0) {  // back to what the terminal's clear left
    if (pen_ != Pen::Plain) out += "\x1b[0m";
    pen_ = Pen::Plain;
    return;
  }
  if (cell.pcColours) {
    if (pen_ != Pen::Pc || penInk_ != cell.ink)
      out += TextAttributeSgr(static_cast<std::uint8_t>(cell.ink));
    pen_ = Pen::Pc;
    penInk_ = cell.ink;
    return;
  }
  const bool inkChanges = pen_ != Pen::Rgb || penInk_ != cell.ink;
  const bool paperChanges = pen_ != Pen::Rgb || penPaper_ != cell.paper;
  if (inkChanges || paperChanges) {
    out += "\x1b[";
    if (pen_ != Pen::Rgb) out += "0;";  // no blink or other rendition carried over
    if (inkChanges) {
      out += "38;2;";
      AppendRgb(out, cell.ink);
    }
    if (paperChanges) {
      if (inkChanges) out += ';';
      out += "48;2;";
      AppendRgb(out, cell.paper);
    }
    out += 'm';
  }
  pen_ = Pen::Rgb;
  penInk_ = cell.ink;
  penPaper_ = cell.paper;
}

std::string FinalTextScreen(const display::DisplayAdapter& display) {
  std::string out;
  std::string pendingLines;
  for (int row = 1; row <= display.TextRows(); ++row) {
    int last = 0;
    for (int column = 1; column <= display.TextColumns(); ++column) {
      if (!IsBlankCell(display.CellAt(row, column))) last = column;
    }
    if (last == 0) {
      pendingLines += '\n';  // written only if a later row shows something
      continue;
    }
    out += pendingLines;
    pendingLines.clear();
    std::string sgr;
    for (int column = 1; column <= last; ++column) {
      const display::TextCell cell = display.CellAt(row, column);
      std::string cellSgr = TextAttributeSgr(cell.attribute);
      if (cellSgr != sgr) {
        out += cellSgr;
        sgr = std::move(cellSgr);
      }
      platform::AppendUtf8(out, TextGlyph(cell));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace huemill::hosts

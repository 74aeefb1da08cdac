#include "hosts/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "hosts/letterbox.h"
#include "platform/cp437.h"

namespace huemill::hosts {
namespace {

constexpr std::uint64_t kNothingShown = std::numeric_limits<std::uint64_t>::max();
constexpr char32_t kUpperHalfBlock = U'\u2580';

bool IsBlankCell(const display::TextCell& cell) {
  const bool blankCharacter =
      cell.character == 0 || cell.character == ' ' || cell.character == 0xFF;
  return blankCharacter && (cell.attribute & 0x70) == 0;
}

std::string ColourSgr(std::uint32_t foreground, std::uint32_t background) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um",
                (foreground >> 16) & 0xFF, (foreground >> 8) & 0xFF, foreground & 0xFF,
                (background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
  return text.data();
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

void TerminalPainter::Paint(const display::DisplayAdapter& display, const Fonts& fonts, int columns,
                            int rows, bool showCursor, std::string& out) {
  if (columns <= 0 || rows <= 0) return;
  const bool textMode = display.IsTextMode();
  if (!valid_ || textMode != textMode_ || display.ModeSerial() != modeSerial_ ||
      columns != columns_ || rows != rows_) {
    out += "\x1b[0m\x1b[2J";
    valid_ = true;
    textMode_ = textMode;
    modeSerial_ = display.ModeSerial();
    columns_ = columns;
    rows_ = rows;
    shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                  kNothingShown);
    cursorRow_ = cursorColumn_ = -1;
    sgr_.clear();
  }
  if (textMode) {
    PaintText(display, showCursor, out);
  } else {
    PaintGraphics(display, fonts, out);
    out += "\x1b[?25l";
  }
}

void TerminalPainter::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalPainter::PaintText(const display::DisplayAdapter& display, bool showCursor,
                                std::string& out) {
  const int rows = std::min(rows_, display.TextRows());
  const int columns = std::min(columns_, display.TextColumns());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const display::TextCell cell = display.CellAt(row + 1, column + 1);
      const std::uint64_t value = (std::uint64_t{cell.character} << 8) | cell.attribute;
      std::uint64_t& shown = shown_[static_cast<std::size_t>(row) * columns_ + column];
      if (shown == value) continue;
      shown = value;
      MoveTo(row, column, out);
      std::string sgr = TextAttributeSgr(cell.attribute);
      if (sgr != sgr_) {
        out += sgr;
        sgr_ = std::move(sgr);
      }
      platform::AppendUtf8(out, platform::Cp437ToUnicode(cell.character));
      // At the last column the cursor stays put (autowrap is off): its place is then unsure.
      cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
    }
  }
  const int cursorRow = display.CursorRow() - 1;
  const int cursorColumn = display.CursorColumn() - 1;
  if (showCursor && display.CursorVisible() && cursorRow >= 0 && cursorRow < rows &&
      cursorColumn >= 0 && cursorColumn < columns) {
    MoveTo(cursorRow, cursorColumn, out);
    out += "\x1b[?25h";
  } else {
    out += "\x1b[?25l";
  }
}

void TerminalPainter::PaintGraphics(const display::DisplayAdapter& display, const Fonts& fonts,
                                    std::string& out) {
  RenderFrame(display, fonts, true, false, frame_);
  // Each cell shows two pixels, one above the other, about square on a usual terminal font.
  const Area area = FitFourByThree(columns_, rows_ * 2);
  auto sample = [&](int x, int y) -> std::uint32_t {
    x -= area.x;
    y -= area.y;
    if (x < 0 || y < 0 || x >= area.width || y >= area.height) return 0;
    const int sx = SourceIndex(x, frame_.width, area.width);
    const int sy = SourceIndex(y, frame_.height, area.height);
    return frame_.pixels[static_cast<std::size_t>(sy) * frame_.width + sx];
  };
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const std::uint32_t upper = sample(column, 2 * row);
      const std::uint32_t lower = sample(column, 2 * row + 1);
      const std::uint64_t value = (std::uint64_t{upper} << 32) | lower;
      std::uint64_t& shown = shown_[static_cast<std::size_t>(row) * columns_ + column];
      if (shown == value) continue;
      shown = value;
      MoveTo(row, column, out);
      std::string sgr = ColourSgr(upper, lower);
      if (sgr != sgr_) {
        out += sgr;
        sgr_ = std::move(sgr);
      }
      platform::AppendUtf8(out, kUpperHalfBlock);
      cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
    }
  }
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
      platform::AppendUtf8(out, platform::Cp437ToUnicode(cell.character));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace huemill::hosts

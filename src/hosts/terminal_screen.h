// What the terminal host writes: the display adapter's state as ANSI/UTF-8 output. Text modes
// go cell by cell in the 16 ANSI colours (blink as SGR 5); graphics modes as 24-bit-colour
// half-block cells, the picture scaled into the terminal's largest 4:3 area. Only cells that
// changed since the last paint are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "hosts/frame.h"

namespace huemill::hosts {

// The ANSI colour number (0–7, +8 bright) of a PC text colour 0–15: the PC counts blue as bit
// 0, ANSI counts red as bit 0.
int AnsiColourIndex(int pcColour);

// The SGR sequence that selects a PC text attribute: foreground 30–37 or bright 90–97,
// background 40–47, SGR 5 for the blink bit.
std::string TextAttributeSgr(std::uint8_t attribute);

class TerminalPainter {
 public:
  // Appends to out what brings a terminal of columns × rows cells from the last painted state
  // to the display's current one. In a text mode the terminal cursor is left at the display's
  // cursor and shown when showCursor and the display's cursor is visible, else hidden.
  void Paint(const display::DisplayAdapter& display, const Fonts& fonts, int columns, int rows,
             bool showCursor, std::string& out);
  // Forgets what the terminal shows, so the next Paint clears it and draws every cell.
  void Invalidate() { valid_ = false; }

 private:
  void PaintText(const display::DisplayAdapter& display, bool showCursor, std::string& out);
  void PaintGraphics(const display::DisplayAdapter& display, const Fonts& fonts, std::string& out);
  void MoveTo(int row, int column, std::string& out);  // 0-based

  bool valid_ = false;
  bool textMode_ = true;
  std::uint32_t modeSerial_ = 0;
  int columns_ = 0;  // terminal size at the last paint
  int rows_ = 0;
  // What each terminal cell shows: character << 8 | attribute in text modes, upper << 32 |
  // lower colour in graphics modes.
  std::vector<std::uint64_t> shown_;
  int cursorRow_ = -1;  // where the terminal's cursor is, 0-based; -1 when unknown
  int cursorColumn_ = -1;
  std::string sgr_;  // the rendition in force, empty when unknown
  RgbFrame frame_;
};

// The final text screen for the restored terminal: rows 1 to the last row with anything
// visible, each in its colours with trailing blanks dropped, then a reset, one line each.
std::string FinalTextScreen(const display::DisplayAdapter& display);

}  // namespace huemill::hosts

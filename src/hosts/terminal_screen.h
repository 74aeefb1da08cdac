// What the terminal host writes: the display adapter's state as ANSI/UTF-8 output. Text modes
// go cell by cell in the 16 ANSI colours (blink as SGR 5), centred in the terminal; graphics
// modes as 24-bit-colour half-block cells, each half the average colour of the screen pixels it
// covers, in the terminal's largest 4:3 area, with the text the program drew on the picture
// written over it as characters; or, in a terminal that takes pictures in pixels, as one such
// picture. A terminal smaller than the screen needs shows a one-line notice instead. Only cells
// that changed since the last paint are written, and a picture only when the screen changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/area_average.h"
#include "hosts/fonts.h"
#include "hosts/frame.h"
#include "hosts/terminal_pixels.h"

namespace huemill::hosts {

// The smallest terminal that shows a whole screen, in cells.
inline constexpr int kLeastTerminalColumns = 80;
inline constexpr int kLeastTerminalRows = 25;

// The ANSI colour number (0–7, +8 bright) of a PC text colour 0–15: the PC counts blue as bit
// 0, ANSI counts red as bit 0.
int AnsiColourIndex(int pcColour);

// The SGR sequence that selects a PC text attribute: foreground 30–37 or bright 90–97,
// background 40–47, SGR 5 for the blink bit.
std::string TextAttributeSgr(std::uint8_t attribute);

// The line shown instead of the screen in a terminal smaller than columns × rows cells.
std::string EnlargeNotice(int columns, int rows);

class TerminalPainter {
 public:
  // Appends to out what brings a terminal of columns × rows cells from the last painted state
  // to the display's current one. In a text mode the terminal cursor is left at the display's
  // cursor and shown when showCursor and the display's cursor is visible, else hidden.
  void Paint(const display::DisplayAdapter& display, const Fonts& fonts, int columns, int rows,
             bool showCursor, std::string& out);
  // Forgets what the terminal shows, so the next Paint clears it and draws every cell.
  void Invalidate() { valid_ = false; }
  // Shows graphics screens as pictures in the protocol, the terminal's cells being cellWidth ×
  // cellHeight pixels; PixelProtocol::None, or a cell size of 0, means half blocks.
  void UsePixels(PixelProtocol protocol, int cellWidth, int cellHeight);
  // True when graphics screens are shown as pictures in pixels.
  bool UsesPixels() const { return protocol_ != PixelProtocol::None; }

 private:
  // What one terminal cell shows.
  struct Cell {
    char32_t glyph = 0;       // 0: left as the terminal's clear made it
    bool pcColours = false;   // colours are a PC attribute (text modes), else true colours
    std::uint32_t ink = 0;    // PC attribute byte, or 0x00RRGGBB of the glyph
    std::uint32_t paper = 0;  // 0x00RRGGBB behind the glyph (true colours only)
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  void ComposeNotice(int columns, int rows);
  void ComposeText(const display::DisplayAdapter& display);
  void ComposeGraphics(const display::DisplayAdapter& display, const Fonts& fonts);
  void PaintPicture(const display::DisplayAdapter& display, const Fonts& fonts, std::string& out);
  void ComposeGraphicsText(const display::DisplayAdapter& display, const Fonts& fonts, int areaX,
                           int areaY, int areaWidth, int areaHeight);
  Cell& Wanted(int row, int column) {
    return wanted_[static_cast<std::size_t>(row) * columns_ + column];
  }
  void Write(std::string& out);
  void MoveTo(int row, int column, std::string& out);  // 0-based
  void SetPen(const Cell& cell, std::string& out);

  bool valid_ = false;
  bool textMode_ = true;
  std::uint32_t modeSerial_ = 0;
  int columns_ = 0;  // terminal size at the last paint
  int rows_ = 0;
  int textTop_ = 0;  // where a text screen's first cell is, 0-based (it is centred)
  int textLeft_ = 0;
  bool tooSmall_ = false;
  std::vector<Cell> shown_;   // what each terminal cell shows, row-major
  std::vector<Cell> wanted_;  // what it should show
  int cursorRow_ = -1;        // where the terminal's cursor is, 0-based; -1 when unknown
  int cursorColumn_ = -1;
  // The rendition in force: unknown, the terminal's own, a PC attribute, or true colours.
  enum class Pen : std::uint8_t { Unknown, Plain, Pc, Rgb } pen_ = Pen::Unknown;
  std::uint32_t penInk_ = 0;
  std::uint32_t penPaper_ = 0;
  PixelProtocol protocol_ = PixelProtocol::None;
  int cellWidth_ = 0;  // pixels of a terminal cell, for pictures in pixels
  int cellHeight_ = 0;
  std::unique_ptr<PixelPicture> picture_;
  RgbFrame pictureShown_;           // the frame the picture on the terminal shows
  bool pictureValid_ = false;       // a picture of pictureShown_ is on the terminal
  bool kittyPictureShown_ = false;  // a kitty picture, which only a delete removes, is shown
  RgbFrame frame_;
  AreaAverager averager_;
  std::vector<std::uint32_t> halves_;  // the picture's area as half cells, row-major
  RgbFrame averaged_;                  // the frame halves_ was averaged from
  int averagedWidth_ = 0;              // the size of halves_, half cells
  int averagedHeight_ = 0;
};

// The final text screen for the restored terminal: rows 1 to the last row with anything
// visible, each in its colours with trailing blanks dropped, then a reset, one line each.
std::string FinalTextScreen(const display::DisplayAdapter& display);

}  // namespace huemill::hosts

// Turns the display adapter's state into true-colour pixels: what every host and the screenshot
// show. 6-bit register levels become 8-bit only here.
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/fonts.h"

namespace huemill::hosts {

struct RgbFrame {
  int width = 0;                      // pixels
  int height = 0;                     // pixels
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
};

// An 8-bit level from a 6-bit register level (0, 21, 42, 63 → 0, 85, 170, 255).
constexpr std::uint8_t ExpandLevel(std::uint8_t level6) {
  return static_cast<std::uint8_t>(((level6 & 63) << 2) | ((level6 & 63) >> 4));
}

// The true colour (0x00RRGGBB) of a register colour.
constexpr std::uint32_t RgbOf(display::Rgb6 c) {
  return (std::uint32_t{ExpandLevel(c.red)} << 16) | (std::uint32_t{ExpandLevel(c.green)} << 8) |
         ExpandLevel(c.blue);
}

// Renders the current screen: text modes as 8 × 16 cells (640 × 400 for 80 × 25), graphics
// modes at their pixel size, colours from the registers in force. blinkVisible chooses the
// phase of blinking cells; showCursor draws the cursor where the program expects input.
void RenderFrame(const display::DisplayAdapter& display, const Fonts& fonts, bool blinkVisible,
                 bool showCursor, RgbFrame& out);

// True when the screen looks different in the two blink phases: a text mode with a blinking
// cell whose glyph has pixels. A host need not redraw for the phases otherwise.
bool HasBlinkingCells(const display::DisplayAdapter& display, const Fonts& fonts);

}  // namespace huemill::hosts

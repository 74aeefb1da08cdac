/*
 * Renders the display adapter's current mode into an RgbFrame of 0x00RRGGBB pixels. RenderFrame
 * switches on the mode kind: text modes go to a glyph painter, the three planar kinds to a
 * bit-plane decoder, and 256-colour mode to a byte-per-pixel lookup. Each renderer first resizes
 * the frame to its mode's size. It then builds its colour table once from the registers through
 * RgbOf, so each pixel costs only an index lookup. HasBlinkingCells walks the same cells and font
 * to tell whether the two blink phases differ.
 */
#include "hosts/frame.h"

#include <array>

namespace huemill::hosts {
namespace {

constexpr int kCellWidth = 8;
constexpr int kTextCellHeight = 16;
constexpr int kCursorFirstRow = 14;  // the cursor is an underline in the cell's last two rows

// For a plane byte, its eight bits spread one to a byte, leftmost pixel (bit 7) in the lowest
// byte: OR-ing the spreads of the four planes, each shifted by its plane number, gives eight
// attributes at once.
constexpr std::array<std::uint64_t, 256> MakeBitSpread() {
  // Example: value 0xA0 has bits 7 and 5, the pixels 0 and 2, so its spread is 0x10001. Shifted by
  // at most 3, a 1 stays inside its own byte, so the four planes never spill into the next pixel.
  std::array<std::uint64_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    std::uint64_t spread = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      if (value & (0x80 >> pixel)) spread |= std::uint64_t{1} << (8 * pixel);
    }
    table[value] = spread;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kBitSpread = MakeBitSpread();

// Only sets the size; the vector keeps its storage, and the renderer overwrites the pixels it
// draws.
void Resize(RgbFrame& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void RenderText(const display::DisplayAdapter& display, const Fonts& fonts, bool blinkVisible,
                bool showCursor, RgbFrame& out) {
  const int columns = display.TextColumns();
  const int rows = display.TextRows();
  // 80 × 25 cells give 640 × 400 pixels.
  Resize(out, columns * kCellWidth, rows * kTextCellHeight);
  std::array<std::uint32_t, 16> colours{};
  for (int a = 0; a < 16; ++a) colours[a] = RgbOf(display.AttributeColour(a));

  const bool cursorShown = showCursor && display.CursorVisible();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const display::TextCell cell = display.CellAt(row, column);
      // Low nibble is the foreground, bits 4–6 the background (8 colours only), and bit 7 marks
      // blinking.
      const std::uint32_t fg = colours[cell.attribute & 15];
      const std::uint32_t bg = colours[(cell.attribute >> 4) & 7];
      // In the off phase a blinking cell loses its glyph, but its background is still painted.
      const bool hidden = (cell.attribute & 0x80) != 0 && !blinkVisible;
      const bool cursorHere =
          cursorShown && row == display.CursorRow() && column == display.CursorColumn();
      const std::uint8_t* glyph = &fonts.text[cell.character * kTextCellHeight];
      // Rows and columns are 1-based, hence the − 1 when finding the cell's top-left pixel.
      std::uint32_t* target =
          &out.pixels[static_cast<std::size_t>(row - 1) * kTextCellHeight * out.width +
                      static_cast<std::size_t>(column - 1) * kCellWidth];
      for (int y = 0; y < kTextCellHeight; ++y, target += out.width) {
        std::uint8_t bits = hidden ? 0 : glyph[y];
        // Applied after hidden, so the cursor underline shows in the foreground colour even in a
        // blinking cell's off phase.
        if (cursorHere && y >= kCursorFirstRow) bits = 0xFF;
        for (int x = 0; x < kCellWidth; ++x) target[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

void RenderPlanar(const display::DisplayAdapter& display, RgbFrame& out) {
  const int width = display.Width();
  const int height = display.Height();
  Resize(out, width, height);
  std::array<std::uint32_t, 16> colours{};
  for (int a = 0; a < 16; ++a) colours[a] = RgbOf(display.AttributeColour(a));

  const auto plane0 = display.Plane(0);
  const auto plane1 = display.Plane(1);
  const auto plane2 = display.Plane(2);
  const auto plane3 = display.Plane(3);
  const int wholeBytes = width / 8;
  // A width that is not a multiple of 8 leaves a last, partly used byte per row.
  const int restPixels = width % 8;
  std::uint32_t* target = out.pixels.data();
  for (int y = 0; y < height; ++y) {
    const int rowStart = display.PixelOffset(0, y);
    auto attributes = [&](int byte) {
      // The mask wraps offsets past the end of a plane back to its start.
      const int offset = (rowStart + byte) & (display::kPlaneBytes - 1);
      // Example: a pixel with bits in planes 0 and 2 gets 1 | 4 = 5 as its attribute.
      return kBitSpread[plane0[offset]] | (kBitSpread[plane1[offset]] << 1) |
             (kBitSpread[plane2[offset]] << 2) | (kBitSpread[plane3[offset]] << 3);
    };
    for (int byte = 0; byte < wholeBytes; ++byte) {
      std::uint64_t eight = attributes(byte);
      // The low byte holds the leftmost pixel; each shift by 8 brings the next pixel down.
      for (int pixel = 0; pixel < 8; ++pixel, eight >>= 8) *target++ = colours[eight & 15];
    }
    if (restPixels != 0) {
      std::uint64_t eight = attributes(wholeBytes);
      for (int pixel = 0; pixel < restPixels; ++pixel, eight >>= 8) {
        *target++ = colours[eight & 15];
      }
    }
  }
}

void RenderLinear(const display::DisplayAdapter& display, RgbFrame& out) {
  constexpr int kWidth = 320;
  // The height follows from the linear memory's byte count at 320 bytes a row.
  constexpr int kHeight = display::kLinearBytes / kWidth;
  Resize(out, kWidth, kHeight);
  std::array<std::uint32_t, 256> colours{};
  for (int v = 0; v < 256; ++v)
    colours[v] = RgbOf(display.LinearColour(static_cast<std::uint8_t>(v)));
  const auto memory = display.LinearMemory();
  for (std::size_t i = 0; i < memory.size(); ++i) out.pixels[i] = colours[memory[i]];
}

}  // namespace

bool HasBlinkingCells(const display::DisplayAdapter& display, const Fonts& fonts) {
  if (!display.IsTextMode()) return false;
  for (int row = 1; row <= display.TextRows(); ++row) {
    for (int column = 1; column <= display.TextColumns(); ++column) {
      const display::TextCell cell = display.CellAt(row, column);
      // Only blinking cells count, and below only those whose glyph has a set row; a blinking
      // space looks the same in both phases.
      if ((cell.attribute & 0x80) == 0) continue;
      const std::uint8_t* glyph = &fonts.text[cell.character * kTextCellHeight];
      for (int y = 0; y < kTextCellHeight; ++y) {
        if (glyph[y] != 0) return true;
      }
    }
  }
  return false;
}

void RenderFrame(const display::DisplayAdapter& display, const Fonts& fonts, bool blinkVisible,
                 bool showCursor, RgbFrame& out) {
  switch (display.CurrentModeKind()) {
    case display::ModeKind::Text:
      RenderText(display, fonts, blinkVisible, showCursor, out);
      return;
    case display::ModeKind::Linear256:
      RenderLinear(display, out);
      return;
    case display::ModeKind::Planar200Lines:
    case display::ModeKind::Planar350Lines:
    case display::ModeKind::PlanarDac:
      RenderPlanar(display, out);
      return;
  }
}

}  // namespace huemill::hosts

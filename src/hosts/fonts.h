// PC-style bitmap fonts, loaded at run time from the system's console fonts (never copied into
// the program): 8 × 16 cells for the text screen, 8 × 8 cells for text in graphics modes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace huemill::hosts {

struct Fonts {
  std::array<std::uint8_t, 256 * 16> text{};     // glyph g, row r at 16g + r; bit 7 leftmost
  std::array<std::uint8_t, 256 * 8> graphics{};  // glyph g, row r at 8g + r; bit 7 leftmost
  bool textLoaded = false;
  bool graphicsLoaded = false;
};

// Loads both fonts from their standard paths. What could not be loaded is named in problems
// (empty when all went well); a missing font leaves its glyphs blank.
Fonts LoadFonts(std::string& problems);

// Reads a PSF1 font (plain or gzip-compressed) with 256 glyphs of the given height into glyphs.
// Returns false when the file is missing or not such a font.
bool LoadPsfFont(const std::string& path, int height, std::span<std::uint8_t> glyphs);

}  // namespace huemill::hosts

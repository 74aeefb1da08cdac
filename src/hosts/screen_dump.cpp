/*
 * Turns the text grid into strings for the key script: characters as UTF-8 through the code page
 * 437 table, or attributes as hex.
 */
#include "hosts/screen_dump.h"

#include "platform/cp437.h"

namespace huemill::hosts {

std::string TextDump(const display::DisplayAdapter& display) {
  std::string out;
  for (int row = 1; row <= display.TextRows(); ++row) {
    std::string line;
    std::size_t visibleLength = 0;
    for (int column = 1; column <= display.TextColumns(); ++column) {
      const display::TextCell cell = display.CellAt(row, column);
      // Example: attribute 0xF7 has foreground 7 and background (0xF7 >> 4) & 7 = 7, so the cell
      // counts as blank.
      const bool hidden = (cell.attribute & 15) == ((cell.attribute >> 4) & 7);
      const std::uint8_t c = hidden ? ' ' : cell.character;
      platform::AppendUtf8(line, platform::Cp437ToUnicode(c));
      // NUL and spaces count as blank, so lines end at their last visible character.
      if (c != ' ' && c != 0) visibleLength = line.size();
    }
    line.resize(visibleLength);
    out += line;
    out += '\n';
  }
  return out;
}

std::string AttributeDump(const display::DisplayAdapter& display) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 1; row <= display.TextRows(); ++row) {
    for (int column = 1; column <= display.TextColumns(); ++column) {
      const std::uint8_t a = display.CellAt(row, column).attribute;
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace huemill::hosts

// The file chooser: a paged grid of names picked with the arrow keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/pc.h"

namespace huemill::ui {

inline constexpr int kNamesPerPage = 59;
inline constexpr int kSlotWidth = 8;  // name cells of a slot; a slot takes 16 columns

enum class ChooserOutcome : std::uint8_t {
  Picked,      // Return on a name
  ChangePath,  // Space: the user wants another directory
  Escaped,     // Esc
};

struct ChooserResult {
  ChooserOutcome outcome = ChooserOutcome::Escaped;
  std::string name;  // the picked file's full name
};

// Lets the user pick one of names, the files listed from directory (ending with '/', shown on
// row 8), page by page from the first.
ChooserResult ChooseFile(Pc& pc, const std::string& directory, std::span<const std::string> names);

// The 8 cells a name takes in its slot: the name without its last four characters (the dot and
// the extension), shortened with a "~" when longer, padded with blanks.
std::string SlotLabel(const std::string& name);

}  // namespace huemill::ui

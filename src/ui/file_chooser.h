// The file chooser: a paged grid of names picked with the arrow keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Lets the user pick one of the files of directory (ending with '/', shown on row 8) whose names
// match the DOS wildcard pattern, page by page from the first, in the order of
// platform::ListMatchingFiles. Each page is read from the directory when it is shown, and only
// its names are held, so a directory of any size costs one page of memory.
ChooserResult ChooseFile(Pc& pc, const std::string& directory, std::string_view pattern);

// The 8 cells a name takes in its slot: the name without its last four characters (the dot and
// the extension), shortened with a "~" when longer, padded with blanks.
std::string SlotLabel(const std::string& name);

}  // namespace huemill::ui

// The file chooser: a paged grid of names picked with the arrow keys.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "ui/pc.h"

namespace huemill::ui {

inline constexpr int kChooserEscaped = 99;
inline constexpr int kNamesPerPage = 59;
inline constexpr int kSlotWidth = 8;  // name cells of a slot; a slot takes 16 columns

// The chooser's paging, owned by the caller and reset by every ChooseFile.
struct ChooserPaging {
  int namesOnPage = 0;  // 0–59
  int page = 0;         // from 0
};

struct ChooserResult {
  int result = 0;    // 0, or kChooserEscaped after Esc
  std::string name;  // the picked file's full name; empty after Space (or Esc)
};

// Lets the user pick a file matching pattern ("*.gif") in directory (ending with '/').
// Return picks, Space asks for another directory (empty name), Esc gives up.
ChooserResult ChooseFile(Pc& pc, const std::string& directory, const std::string& pattern,
                         ChooserPaging& paging);

// The 8 cells a name takes in its slot: the name without its last four characters (the dot and
// the extension), shortened with a "~" when longer, padded with blanks.
std::string SlotLabel(const std::string& name);

}  // namespace huemill::ui

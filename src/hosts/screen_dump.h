// The text screen as text: what the key script's {text} and {attr} write.
#pragma once

#include <string>

#include "display/display_adapter.h"

namespace huemill::hosts {

// One line per row of the grid: code page 437 as UTF-8, a cell whose foreground equals its
// background written as a blank, trailing blanks removed.
std::string TextDump(const display::DisplayAdapter& display);
// The same rows with each cell's attribute as two upper-case hex digits.
std::string AttributeDump(const display::DisplayAdapter& display);

}  // namespace huemill::hosts

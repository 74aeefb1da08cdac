// The chosen screen mode, kept from one choice of the video-mode menu to the next.
#pragma once

#include <cstdint>
#include <string>

namespace huemill::display {

struct DisplayMode {
  char key = 0;               // "1"–"4", "L" or "X" (every extended mode) after the dispatch
  char card = 'X';            // the preset key pressed ("5"–"8", "A", "E", "P", "T", "V"), else "X"
  std::string adapterName;    // shown on the set-up screen's first line
  std::string modeName;       // the name in the video-mode trap's message
  int screenWidth = 0;        // pixels
  int screenHeight = 0;       // pixels
  int modeNumber = 0;         // BIOS number of an extended mode; 0 until one was chosen
  int resizingFactor = 0;     // per cent, 1–100; 0 until the set-up screen sets it
  int outputWidth = 0;        // W: pixels, a multiple of 8
  int outputHeight = 0;       // H: pixels
  bool setUpAborted = false;  // the user did not continue at the set-up screen
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

}  // namespace huemill::display

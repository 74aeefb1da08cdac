// The chosen screen mode, kept from one choice of the video-mode menu to the next.
#pragma once

#include <cstdint>
#include <string>

namespace huemill::display {

// The kind of display a video-mode menu key chose.
enum class ModeChoice : std::uint8_t {
  None,        // nothing chosen yet
  Ega320x200,  // key "1"
  Ega640x200,  // key "2"
  Ega640x350,  // key "3"
  Vga640x480,  // key "4"
  Laboratory,  // key "L": 640 × 350 with the tuning panel
  Extended,    // a card preset ("5"–"8", "A", "E", "P", "T", "V") or the user-defined mode "X"
};

struct DisplayMode {
  ModeChoice choice = ModeChoice::None;
  char card = 'X';          // the preset key pressed ("5"–"8", "A", "E", "P", "T", "V"), else "X"
  std::string adapterName;  // shown on the set-up screen's first line
  std::string modeName;     // the name in the video-mode trap's message
  int screenWidth = 0;      // pixels
  int screenHeight = 0;     // pixels
  int modeNumber = 0;       // BIOS number of an extended mode; 0 until one was chosen
  int resizingFactor = 0;   // per cent, 1–100; 0 until the set-up screen sets it
  int outputWidth = 0;      // W: pixels, a multiple of 8
  int outputHeight = 0;     // H: pixels
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// The 200-line modes show attribute 8 as black and have no intensity plane of their own.
constexpr bool IsTwoHundredLineChoice(ModeChoice choice) {
  return choice == ModeChoice::Ega320x200 || choice == ModeChoice::Ega640x200;
}

}  // namespace huemill::display

// The display choices of the video-mode menu: the named cards' extended modes, and the output
// size a screen gets at a resizing factor.
#pragma once

#include <optional>
#include <string_view>

#include "display/display_adapter.h"
#include "display/display_mode.h"

namespace huemill::display {

struct CardPreset {
  char card;  // the menu key
  std::string_view adapterName;
  int modeNumber;
  int screenWidth, screenHeight;
  ExtendedEntry entry;  // how the card's mode is entered
};

// The preset of a card key ("5"–"8", "A", "E", "P", "T", "V"), if it is one.
std::optional<CardPreset> FindCardPreset(char card);

// The extended mode the user-defined key starts from when none was chosen yet.
inline constexpr int kDefaultUserMode = 0x25;
inline constexpr int kDefaultUserWidth = 640;
inline constexpr int kDefaultUserHeight = 480;

// The largest screen side the set-up screen accepts, and the smallest output it lets through.
inline constexpr int kLargestScreenSide = 2048;
inline constexpr int kSmallestOutputWidth = 8;
inline constexpr int kSmallestOutputHeight = 2;
inline constexpr int kLaboratoryFactorLimit = 70;

// W = ⌊screenWidth × factor ÷ 800⌋ × 8 and H = ⌊screenHeight × factor ÷ 100⌋.
int OutputWidth(int screenWidth, int resizingFactor);
int OutputHeight(int screenHeight, int resizingFactor);
// Sets the mode's output size from its screen size and resizing factor.
void ComputeOutputSize(DisplayMode& mode);

}  // namespace huemill::display

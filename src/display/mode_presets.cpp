/*
 * Looks up the video-mode menu's card presets by their key and derives an output size from a
 * screen size and a resizing factor; ComputeOutputSize writes both results into a DisplayMode.
 */
#include "display/mode_presets.h"

#include <array>
#include <cmath>

namespace huemill::display {
namespace {

constexpr std::array<CardPreset, 9> kCards = {{
    {'5', "Everex EEGA", 0x00, 640, 480, ExtendedEntry::Everex},
    {'6', "Genoa EEGA", 0x73, 640, 480, ExtendedEntry::Bios},
    {'7', "Tseng EEGA", 0x25, 640, 480, ExtendedEntry::Bios},
    {'8', "Ahead EEGA", 0x26, 640, 480, ExtendedEntry::Bios},
    {'A', "ATI EGA Wonder", 0x53, 800, 560, ExtendedEntry::Bios},
    {'E', "Everex EEGA", 0x02, 800, 600, ExtendedEntry::Everex},
    {'P', "Paradise/AST/Compaq", 0x58, 800, 600, ExtendedEntry::Bios},
    {'T', "Tseng/STB/Orchid/Genoa", 0x29, 800, 600, ExtendedEntry::Bios},
    {'V', "Video7/Cirrus", 0x62, 800, 600, ExtendedEntry::Video7},
}};

}  // namespace

// A linear search over the nine entries; a key with no entry gives no preset.
std::optional<CardPreset> FindCardPreset(char card) {
  for (const auto& preset : kCards) {
    if (preset.card == card) return preset;
  }
  return std::nullopt;
}

// Dividing by 800 instead of 100 and then multiplying by 8 rounds the width down to a multiple of
// 8: a 640-pixel screen at 33 per cent gives ⌊26.4⌋ × 8 = 208.
int OutputWidth(int screenWidth, int resizingFactor) {
  return static_cast<int>(std::floor(static_cast<double>(screenWidth) * resizingFactor / 800.0)) *
         8;
}

int OutputHeight(int screenHeight, int resizingFactor) {
  return static_cast<int>(std::floor(static_cast<double>(screenHeight) * resizingFactor / 100.0));
}

void ComputeOutputSize(DisplayMode& mode) {
  mode.outputWidth = OutputWidth(mode.screenWidth, mode.resizingFactor);
  mode.outputHeight = OutputHeight(mode.screenHeight, mode.resizingFactor);
}

}  // namespace huemill::display

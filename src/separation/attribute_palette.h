// The colours of the 16 display attributes.
#pragma once

#include <array>
#include <cstdint>

#include "display/display_adapter.h"

namespace huemill::separation {

struct AttributePalette {
  std::array<std::int16_t, 16> red{};    // levels 0–63, by attribute
  std::array<std::int16_t, 16> green{};  // levels 0–63
  std::array<std::int16_t, 16> blue{};   // levels 0–63
  friend bool operator==(const AttributePalette&, const AttributePalette&) = default;
};

// The four levels a generated palette is made of.
struct PaletteLevels {
  int high = 0;    // a component that is "on"
  int middle = 0;  // added to "off" components by the intensity bit (16-colour palettes)
  int low = 0;     // a component that is "off"
  int white = 0;   // all three components of attribute 15 (16-colour palettes)
  friend bool operator==(const PaletteLevels&, const PaletteLevels&) = default;
};

// One attribute set while a palette is built.
struct AttributeStep {
  int attribute = 0;  // 0–15
  int red = 0;        // levels 0–63
  int green = 0;
  int blue = 0;
  friend bool operator==(const AttributeStep&, const AttributeStep&) = default;
};

// The attributes a palette sets, in the order they are set. At most 17: the 200-line modes set
// attribute 6 twice.
struct PalettePlan {
  std::array<AttributeStep, 17> steps{};
  int count = 0;
};

// The 6-bit rgbRGB code of a colour; levels other than 21, 42 and 63 contribute nothing.
std::uint8_t EgaColourCode(int red, int green, int blue);

// Stores the colour of an attribute (0–15; others are ignored) and loads it into the adapter
// as its current mode takes colours: the 200-line modes nothing (their colours are fixed),
// 640 × 480 the DAC register of the same number, every other mode the palette register, as an
// EGA colour code.
void SetAttribute(AttributePalette& palette, display::DisplayAdapter& adapter, int attribute,
                  int red, int green, int blue);

// The order in which a palette built from levels sets its attributes. With eightColour the
// attributes go 0, 8, 1, 9, … 7, 15 and 8–15 repeat 0–7; otherwise 0 … 15 with the intensity
// variants. In the 200-line modes attribute 6 is set again to (63, 42, low) and the levels of
// attributes 8–15 become high 63, middle 21, white 63.
PalettePlan PlanPalette(const PaletteLevels& levels, bool eightColour, display::ModeKind mode);

// Sets all 16 attributes in the order of PlanPalette for the adapter's current mode.
void BuildPalette(AttributePalette& palette, display::DisplayAdapter& adapter,
                  const PaletteLevels& levels, bool eightColour);

// The user palette of key "1" … "9"; "9" is a fixed table set in the order 0 … 15. Other keys,
// and every key in the 200-line modes (where palette keys are ignored), change nothing.
void SelectPalette(AttributePalette& palette, display::DisplayAdapter& adapter, char key);

// Palette "2": levels high 63, middle 21, low 0, white 63.
void LoadStandardPalette(AttributePalette& palette, display::DisplayAdapter& adapter);

// The table kept for the 200-line modes "1" and "2" (for the GIF writer); nothing reaches the
// adapter, whose own 200-line colours show there.
void LoadTwoHundredLinePalette(AttributePalette& palette);

}  // namespace huemill::separation

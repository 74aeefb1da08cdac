/*
 * Builds the sixteen colour attributes from levels on the 0–63 scale. PlanPalette turns a set of
 * levels into an ordered list of attribute steps without touching hardware. BuildPalette and
 * SelectPalette apply such a list through SetAttribute, which keeps the levels in the
 * AttributePalette and writes the DAC or the EGA palette register according to the current mode.
 * In 200-line modes only the stored levels change.
 */
#include "separation/attribute_palette.h"

#include <span>

#include "display/display_adapter.h"

namespace huemill::separation {
namespace {

// EGA code bits of one component at levels 21, 42 and 63.
struct CodeBits {
  // Level 21 sets only the secondary bit, 42 only the primary, and 63 both; any other level, 0
  // included, contributes nothing.
  std::uint8_t at21, at42, at63;
};
constexpr CodeBits kRedBits{0x20, 0x04, 0x24};
constexpr CodeBits kGreenBits{0x10, 0x02, 0x12};
constexpr CodeBits kBlueBits{0x08, 0x01, 0x09};

std::uint8_t ComponentCode(int level, const CodeBits& bits) {
  switch (level) {
    case 21:
      return bits.at21;
    case 42:
      return bits.at42;
    case 63:
      return bits.at63;
    default:
      return 0;
  }
}

bool IsTwoHundredLineMode(display::ModeKind mode) {
  return mode == display::ModeKind::Planar200Lines;
}

struct UserPalette {
  PaletteLevels levels;
  bool eightColour;
};

// Keys "1" … "8"; "9" is the fixed table below.
constexpr std::array<UserPalette, 8> kUserPalettes{{
    {{42, 21, 0, 42}, false},
    {{63, 21, 0, 63}, false},
    {{21, 0, 0, 0}, true},
    {{42, 0, 0, 0}, true},
    {{63, 0, 0, 0}, true},
    {{42, 0, 21, 0}, true},
    {{63, 0, 21, 0}, true},
    {{63, 0, 42, 0}, true},
}};

constexpr PaletteLevels kStandardLevels{63, 21, 0, 63};
constexpr PaletteLevels kTwoHundredLineLevels{42, 21, 0, 42};

// Palette "9": palette "2" with every red level below 63 raised by 21.
constexpr std::array<AttributeStep, 16> kFixedPalette{{
    {0, 21, 0, 0},
    {1, 21, 0, 63},
    {2, 21, 63, 0},
    {3, 21, 63, 63},
    {4, 63, 0, 0},
    {5, 63, 0, 63},
    {6, 63, 63, 0},
    {7, 63, 63, 63},
    {8, 42, 21, 21},
    {9, 42, 21, 63},
    {10, 42, 63, 21},
    {11, 42, 63, 63},
    {12, 63, 21, 21},
    {13, 63, 21, 63},
    {14, 63, 63, 21},
    {15, 63, 63, 63},
}};

void StoreAttribute(AttributePalette& palette, const AttributeStep& step) {
  palette.red[step.attribute] = static_cast<std::int16_t>(step.red);
  palette.green[step.attribute] = static_cast<std::int16_t>(step.green);
  palette.blue[step.attribute] = static_cast<std::int16_t>(step.blue);
}

void ApplySteps(AttributePalette& palette, display::DisplayAdapter& adapter,
                std::span<const AttributeStep> steps) {
  for (const AttributeStep& s : steps) {
    SetAttribute(palette, adapter, s.attribute, s.red, s.green, s.blue);
  }
}

}  // namespace

// Example: red 63, green 21, blue 0 gives 24h | 10h | 0 = 34h.
std::uint8_t EgaColourCode(int red, int green, int blue) {
  return static_cast<std::uint8_t>(ComponentCode(red, kRedBits) | ComponentCode(green, kGreenBits) |
                                   ComponentCode(blue, kBlueBits));
}

void SetAttribute(AttributePalette& palette, display::DisplayAdapter& adapter, int attribute,
                  int red, int green, int blue) {
  // Attributes out of range are dropped before StoreAttribute indexes the arrays with them.
  if (attribute < 0 || attribute > 15) return;
  StoreAttribute(palette, {attribute, red, green, blue});
  const display::ModeKind mode = adapter.CurrentModeKind();
  // In 200-line modes the levels are kept but no register is written. A DAC mode takes the 0–63
  // levels as they are; any other mode takes their six-bit EGA code.
  if (IsTwoHundredLineMode(mode)) return;
  if (mode == display::ModeKind::PlanarDac) {
    adapter.SetDacRegister(attribute, static_cast<std::uint8_t>(red),
                           static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue));
  } else {
    adapter.SetPaletteRegister(attribute, EgaColourCode(red, green, blue));
  }
}

PalettePlan PlanPalette(const PaletteLevels& levels, bool eightColour, display::ModeKind mode) {
  PalettePlan plan;
  auto add = [&plan](const AttributeStep& step) { plan.steps[plan.count++] = step; };
  const bool twoHundredLines = IsTwoHundredLineMode(mode);

  // Attributes 0–7: bit 2 red, bit 1 green, bit 0 blue, each at high or low.
  for (int k = 0; k < 8; ++k) {
    // k = 5 (binary 101) gives red high, green low, blue high.
    auto level = [&](int bit) { return (k >> bit) & 1 ? levels.high : levels.low; };
    AttributeStep step{k, level(2), level(1), level(0)};
    add(step);
    // The brown step follows the plain one for attribute 6, and steps are applied in order, so
    // brown wins. In eight-colour plans, its levels are also what attribute 14 copies.
    if (k == 6 && twoHundredLines) {
      step = {6, 63, 42, levels.low};  // the 200-line brown
      add(step);
    }
    // Eight-colour plans repeat attributes 0–7 in 8–15, with each copy right after its original.
    if (eightColour) add({k + 8, step.red, step.green, step.blue});
  }
  if (eightColour) return plan;

  // Attributes 8–15: "on" components at high, "off" ones at middle; 15 is white. The 200-line
  // modes switch to the bright levels here.
  const PaletteLevels bright = twoHundredLines ? PaletteLevels{63, 21, levels.low, 63} : levels;
  // Only k 0–6 are set here, since 15 is set apart as white. With levels 63, 21, 0, 63, attribute
  // 9 (k = 1) becomes 21, 21, 63.
  for (int k = 0; k < 7; ++k) {
    auto level = [&](int bit) { return (k >> bit) & 1 ? bright.high : bright.middle; };
    add({k + 8, level(2), level(1), level(0)});
  }
  add({15, bright.white, bright.white, bright.white});
  return plan;
}

void BuildPalette(AttributePalette& palette, display::DisplayAdapter& adapter,
                  const PaletteLevels& levels, bool eightColour) {
  const PalettePlan plan = PlanPalette(levels, eightColour, adapter.CurrentModeKind());
  ApplySteps(palette, adapter, std::span(plan.steps).first(plan.count));
}

void SelectPalette(AttributePalette& palette, display::DisplayAdapter& adapter, char key) {
  // Palette keys change nothing in 200-line modes or outside '1'–'9'. '9' takes the fixed table as
  // is; the others index kUserPalettes, with '1' as index 0.
  if (IsTwoHundredLineMode(adapter.CurrentModeKind()) || key < '1' || key > '9') return;
  if (key == '9') {
    ApplySteps(palette, adapter, kFixedPalette);
    return;
  }
  const UserPalette& user = kUserPalettes[key - '1'];
  BuildPalette(palette, adapter, user.levels, user.eightColour);
}

void LoadStandardPalette(AttributePalette& palette, display::DisplayAdapter& adapter) {
  BuildPalette(palette, adapter, kStandardLevels, false);
}

void LoadTwoHundredLinePalette(AttributePalette& palette) {
  const PalettePlan plan =
      PlanPalette(kTwoHundredLineLevels, false, display::ModeKind::Planar200Lines);
  // Only the stored levels are filled, never a register, using the plan a 200-line mode gets, its
  // brown and bright levels included.
  for (int i = 0; i < plan.count; ++i) StoreAttribute(palette, plan.steps[i]);
}

}  // namespace huemill::separation

/*
 * Maps Laboratory keys to plane groups, steps and clamps the per-plane colour factors and
 * contrasts, and turns a source palette into one plane's 256-entry intensity table.
 * ApplyIntensityTable then swaps every frame byte for its table entry, so a frame must be freshly
 * loaded before each plane's table is applied. The gauge and level helpers turn factors and
 * contrasts into read-out squares and dialog levels. They round through RoundHalfEven, so their
 * results do not depend on the floating-point rounding mode.
 */
#include "separation/separation_tables.h"

#include <algorithm>
#include <cmath>

namespace huemill::separation {
namespace {

constexpr Plane kRed = Plane::Red;
constexpr Plane kGrn = Plane::Grn;
constexpr Plane kBlu = Plane::Blu;
constexpr Plane kWht = Plane::Wht;

// In the order of PlaneGroup.
constexpr std::array<PlaneSelection, 8> kSelections{{
    {PlaneGroup::All, 'A', 15, {kWht, kRed, kGrn, kBlu}, 4},
    {PlaneGroup::Red, 'R', 4, {kRed}, 1},
    {PlaneGroup::Grn, 'G', 2, {kGrn}, 1},
    {PlaneGroup::Blu, 'B', 1, {kBlu}, 1},
    {PlaneGroup::Wht, 'W', 8, {kWht}, 1},
    {PlaneGroup::Yel, 'Y', 6, {kRed, kGrn}, 2},
    {PlaneGroup::Mag, 'M', 5, {kRed, kBlu}, 2},
    {PlaneGroup::Cyn, 'C', 3, {kBlu, kGrn}, 2},
}};

constexpr float kColourStep = 0.05f;
constexpr int kContrastStep = 12;
constexpr float kMaxFactor = 2.0f;
constexpr int kMaxContrast = 255;

// A product beyond every table's scale; keeps the conversion to int defined for any factor.
constexpr double kProductLimit = 1024.0;

}  // namespace

// kSelections is indexed by the enumerator's value, so its entries must stay in PlaneGroup order
// and the group must be one of the eight enumerators.
const PlaneSelection& SelectionOf(PlaneGroup group) {
  return kSelections[static_cast<std::size_t>(group)];
}

std::optional<PlaneGroup> PlaneGroupForKey(char key) {
  // Only ASCII a–z are upper-cased, so "r" and "R" both give Red; a key matching no letter gives
  // nullopt.
  const char upper = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
  for (const PlaneSelection& selection : kSelections) {
    if (selection.letter == upper) return selection.group;
  }
  return std::nullopt;
}

void ResetPlaneSettings(PlaneSettings& settings) {
  settings = PlaneSettings{};
}

void AdjustPlaneSettings(PlaneSettings& settings, PlaneGroup group, AdjustMode mode, bool up) {
  const int mask = SelectionOf(group).mask;
  // All four planes are clamped, selected or not, so a factor or contrast set out of range
  // elsewhere is pulled back on the next step.
  for (int plane = 0; plane < 4; ++plane) {
    const bool selected = (mask >> plane) & 1;
    if (mode == AdjustMode::Color) {
      float& factor = settings.colourFactor[plane];
      // A float step, so twenty steps of 0.05f from 1.0 need not land exactly on 2.0; the clamp
      // and the gauges' rounding absorb that.
      if (selected) factor = factor + (up ? kColourStep : -kColourStep);
      factor = std::clamp(factor, 0.0f, kMaxFactor);
    } else {
      std::int16_t& contrast = settings.contrast[plane];
      int value = contrast;
      // Summed in int before the clamp: contrast 250 + 12 = 262 clamps to 255 instead of wrapping
      // the int16.
      if (selected) value += up ? kContrastStep : -kContrastStep;
      contrast = static_cast<std::int16_t>(std::clamp(value, 0, kMaxContrast));
    }
  }
}

IntensityTable BuildIntensityTable(Plane plane, input::ConstPaletteSpan palette,
                                   const PlaneSettings& settings) {
  const int index = PlaneIndex(plane);
  // A float has 24 significant bits and a level at most 8, so the double product is exact.
  const double factor = settings.colourFactor[index];
  const int contrast = settings.contrast[index];
  const bool intensity = plane == Plane::Wht;
  // Component offset within an entry: red 0, green 1, blue 2.
  const int component = 2 - index;
  const int overflowValue = intensity ? 0 : 255;

  IntensityTable table{};
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* entry = &palette[3 * i];
    // The AND keeps only bits shared by all three levels: (63, 63, 42) gives 42, and (63, 42, 21)
    // gives 0.
    const int level = intensity ? (entry[0] & entry[1] & entry[2]) : entry[component];
    double product = level * factor;
    if (!(product >= 0.0)) product = 0.0;  // a negative or NaN factor gives nothing
    product = std::min(product, kProductLimit);
    // Level 42 with factor 1.0 gives 168; with factor 1.6, 67.2 rounds to 67 and × 4 is 268. That
    // overflow then becomes 255 on a colour plane and 0 on WHT.
    int v = static_cast<int>(RoundHalfEven(product)) * 4;
    if (v > 255) v = overflowValue;
    // The contrast is compared with the scaled value: with contrast 200, an intensity of 168 drops
    // to 0.
    if (v < contrast) v = 0;
    table[i] = static_cast<std::uint8_t>(v);
  }
  return table;
}

void ApplyIntensityTable(const IntensityTable& table, input::FrameSpan frame) {
  for (std::uint8_t& b : frame) b = table[b];
}

double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;  // exact for every value a table or gauge meets
  if (fraction > 0.5) return lower + 1.0;
  if (fraction < 0.5) return lower;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and −2.5 (lower −3, odd)
  // gives −2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

namespace {

// Gauges show 0–20 squares; out-of-range or NaN inputs stay inside that.
int ClampGauge(double squares) {
  // A NaN fails the comparison and shows as 0 squares.
  if (!(squares >= 0.0)) return 0;
  return static_cast<int>(std::min(squares, 20.0));
}

}  // namespace

int ColourGauge(float factor) {
  // A factor of 2.0 fills all 20 squares. 1.05f is slightly below 1.05, so its product rounds to
  // 10.
  return ClampGauge(RoundHalfEven(10.0 * factor));
}

int ContrastGauge(int contrast) {
  // Contrast 255 gives 20 squares, and one step of 12 gives 0.94, which rounds to 1.
  return ClampGauge(RoundHalfEven(contrast * 20.0 / 255.0));
}

int MixGauge(float factorA, float factorB) {
  // Truncated, not rounded: factors 1.0 and 0.95f show 9 squares.
  return ClampGauge(std::trunc(10.0 * std::min(factorA, factorB)));
}

int FactorToLevel(float factor) {
  // 1.05f × 100 is just under 105 and rounds to 105. Levels are clamped to 0–200, and NaN gives 0.
  const double level = RoundHalfEven(100.0 * factor);
  if (!(level >= 0.0)) return 0;
  return static_cast<int>(std::min(level, 200.0));
}

float LevelToFactor(int level) {
  // LevelToFactor(105) gives 1.05f, so a typed level survives FactorToLevel unchanged.
  return static_cast<float>(level) / 100.0f;
}

}  // namespace huemill::separation

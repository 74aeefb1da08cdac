// The tuning of the four planes and the tables that turn palette entries into plane intensities.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "input/picture.h"
#include "separation/plane_settings.h"

namespace huemill::separation {

// The planes one Laboratory adjustment acts on.
enum class PlaneGroup : std::uint8_t { All, Red, Grn, Blu, Wht, Yel, Mag, Cyn };

struct PlaneSelection {
  PlaneGroup group;
  char letter;                       // its key and name: "A", "R", "G", "B", "W", "Y", "M", "C"
  int mask;                          // attribute bits of the selected planes (plane n is 1 << n)
  std::array<Plane, 4> redrawOrder;  // the planes, in the order the Laboratory re-dithers them
  int count;                         // how many entries of redrawOrder are used
};

const PlaneSelection& SelectionOf(PlaneGroup group);
// The group a Laboratory key names (either case), if it names one.
std::optional<PlaneGroup> PlaneGroupForKey(char key);

enum class AdjustMode : std::uint8_t { Color, Contrast };

// Restores the defaults: factors 1.0, contrasts 0, dither density 1.
void ResetPlaneSettings(PlaneSettings& settings);

// One "+" or "-" step: COLOR adds ±0.05f to the selected factors in 32-bit float and clamps
// all four factors to 0.0–2.0; CONTRAST adds ±12 to the selected contrasts and clamps all four
// to 0–255.
void AdjustPlaneSettings(PlaneSettings& settings, PlaneGroup group, AdjustMode mode, bool up);

// Entry i: the plane intensity 0–255 of SourcePalette entry i.
using IntensityTable = std::array<std::uint8_t, 256>;

// The plane's intensities under its factor and contrast. Colour planes take their component,
// WHT the bitwise AND of all three; the product level × factor is rounded half to even, × 4,
// then an overflow becomes 255 (colour planes) or 0 (WHT), and values below the contrast 0.
// Levels above 63 (a damaged palette file) still give entries within 0–255.
IntensityTable BuildIntensityTable(Plane plane, input::ConstPaletteSpan palette,
                                   const PlaneSettings& settings);

// Replaces every byte b of the frame by table[b].
void ApplyIntensityTable(const IntensityTable& table, input::FrameSpan frame);

// Nearest integer, halves to the even neighbour, whatever the floating-point rounding mode.
double RoundHalfEven(double value);

// The Laboratory read-outs, each 0–20 squares.
// 10 × factor, rounded half to even (the product formed in double).
int ColourGauge(float factor);
// contrast × 20 ÷ 255, rounded half to even.
int ContrastGauge(int contrast);
// 10 × the smaller of two factors, truncated (the CYN, MAG and YEL read-outs).
int MixGauge(float factorA, float factorB);

// The numeric dialog's 0–200 colour level: factor × 100 rounded half to even.
int FactorToLevel(float factor);
// A typed level n becomes float(n) / 100.
float LevelToFactor(int level);

}  // namespace huemill::separation

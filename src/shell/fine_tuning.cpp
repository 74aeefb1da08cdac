// Fine Tuning: exact values for the nine plane settings, typed one after another.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "separation/separation_tables.h"
#include "shell/screens.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

using separation::Plane;
using separation::PlaneIndex;

// Each field's label starts here, and its value is printed straight after the label.
constexpr int kColumn = 22;

struct Field {
  int row;
  std::string_view label;
};

// Index i of these arrays belongs to kRowPlanes[i]. ReadSettingField edits at the same rows that
// PrintField used.
constexpr std::array<Field, 4> kLevelFields = {{
    {10, "RED Color Level (0-200): "},
    {11, "GRN Color Level (0-200): "},
    {12, "BLU Color Level (0-200): "},
    {13, "WHT Color Level (0-200): "},
}};
constexpr std::array<Field, 4> kContrastFields = {{
    {15, "RED Contrast    (0-200): "},
    {16, "GRN Contrast    (0-200): "},
    {17, "BLU Contrast    (0-200): "},
    {18, "WHT Contrast    (0-200): "},
}};
constexpr Field kDensityField = {20, "Dither Density  (1-200): "};

// The planes in the order of the rows.
constexpr std::array<Plane, 4> kRowPlanes = {Plane::Red, Plane::Grn, Plane::Blu, Plane::Wht};

// "%3d" right-aligns values of up to three digits, so for example 7 prints as "  7" and lines up
// under 200.
void PrintField(ui::Pc& pc, const Field& field, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%3d", value);
  pc.display.Locate(field.row, kColumn);
  pc.display.PrintString(std::string(field.label) + digits);
}

}  // namespace

// Keeps the video-mode trap of the menu it was entered from; nothing here can fail.
Screen RunFineTuning(Session& s) {
  using separation::FactorToLevel, separation::LevelToFactor;
  ui::Pc& pc = s.pc;
  separation::PlaneSettings& p = s.planeSettings;
  ui::ClearWorkArea(pc, 9, 23);
  pc.display.SetTextColour(ui::kGrey);
  for (std::size_t i = 0; i < kRowPlanes.size(); ++i) {
    const int plane = PlaneIndex(kRowPlanes[i]);
    // Levels are shown through FactorToLevel of the stored float factor, while contrasts are shown
    // as stored.
    PrintField(pc, kLevelFields[i], FactorToLevel(p.colourFactor[plane]));
    PrintField(pc, kContrastFields[i], p.contrast[plane]);
  }
  PrintField(pc, kDensityField, p.ditherDensity);
  pc.display.SetTextColour(ui::kYellow);
  pc.display.Locate(22, kColumn);
  pc.display.PrintString("Press [Return] to keep values.");
  pc.console.Refresh();

  // The fields are read in screen order: four levels, four contrasts, then density. Each read
  // starts from the current value.
  for (std::size_t i = 0; i < kRowPlanes.size(); ++i) {
    float& factor = p.colourFactor[PlaneIndex(kRowPlanes[i])];
    int level = FactorToLevel(factor);
    ui::ReadSettingField(pc, kLevelFields[i].row, level);
    // Even an untouched level is stored back as LevelToFactor(FactorToLevel(factor)), not as the
    // original float.
    factor = LevelToFactor(level);
  }
  for (std::size_t i = 0; i < kRowPlanes.size(); ++i) {
    std::int16_t& contrast = p.contrast[PlaneIndex(kRowPlanes[i])];
    int value = contrast;
    ui::ReadSettingField(pc, kContrastFields[i].row, value);
    contrast = static_cast<std::int16_t>(value);
  }
  int density = p.ditherDensity;
  ui::ReadSettingField(pc, kDensityField.row, density);
  // A density below 1 is raised to 1, so a typed 0 is stored as 1.
  p.ditherDensity = static_cast<std::int16_t>(density < 1 ? 1 : density);
  // The screen always returns to the video-mode menu.
  return Screen::VideoModeMenu;
}

}  // namespace huemill::shell

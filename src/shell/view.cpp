// The view: the separated picture, its palettes, the writers, and the Laboratory's tuning.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "display/display_adapter.h"
#include "platform/keys.h"
#include "separation/attribute_palette.h"
#include "separation/separation_tables.h"
#include "shell/display_road.h"
#include "shell/run_files.h"
#include "shell/screens.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

using display::ModeChoice;
using separation::Plane;
using separation::PlaneGroup;
using separation::PlaneSelection;

// The Laboratory's picture area, corners included: 449 × 246 pixels.
constexpr int kAreaRight = 448;
constexpr int kAreaBottom = 245;
constexpr int kPanelColumn = 58;

struct PanelLine {
  int row;
  int attribute;
  std::string_view text;
};

constexpr std::array<PanelLine, 19> kPanel = {{
    {1, 15, "HUEMILL v2.00"},
    {7, 7, "OPTIONS"},
    {9, 7, "[1-9] Palettes"},
    {11, 7, "[Esc] to Main"},
    {13, 7, " [+] Increase"},
    {14, 7, " [-] Decrease"},
    {16, 7, "[Spc] Toggle Mode"},
    {18, 7, " [U]ndo Changes"},
    {19, 7, " [D]ither IT"},
    {20, 7, " [V]iew IT"},
    {22, 7, " [A]LL Planes"},
    {23, 7, " [R]ED Plane"},
    {24, 7, " [G]RN Plane"},
    {25, 7, " [B]LU Plane"},
    {26, 7, " [W]HT Plane"},
    {27, 7, " [C]YN Plane"},
    {28, 7, " [M]AG Plane"},
    {29, 7, " [Y]EL Plane"},
}};

const PlaneSelection& Selection(const Session& s) {
  return separation::SelectionOf(s.lab.selection);
}

void DrawModeLine(Session& s) {
  std::string line = "MODE : ";
  line += Selection(s).letter;
  line += s.lab.contrastMode ? " CONTRAST" : " COLOR   ";
  s.pc.display.SetTextColour(15);
  s.pc.display.PrintText(31, kPanelColumn, line);
}

void DrawReadouts(Session& s) {
  using separation::ColourGauge, separation::ContrastGauge, separation::MixGauge;
  using separation::PlaneIndex;
  const separation::PlaneSettings& p = s.planeSettings;
  const auto factor = [&](Plane plane) { return p.colourFactor[PlaneIndex(plane)]; };
  const auto contrast = [&](Plane plane) { return p.contrast[PlaneIndex(plane)]; };
  struct Gauge {
    int row, column, attribute;
    std::string_view label;
    int filled;
  };
  const Gauge gauges[] = {
      {33, 1, 4, "RED Color    :", ColourGauge(factor(Plane::Red))},
      {33, 40, 12, "RED Contrast :", ContrastGauge(contrast(Plane::Red))},
      {34, 1, 2, "GRN Color    :", ColourGauge(factor(Plane::Grn))},
      {34, 40, 10, "GRN Contrast :", ContrastGauge(contrast(Plane::Grn))},
      {35, 1, 1, "BLU Color    :", ColourGauge(factor(Plane::Blu))},
      {35, 40, 9, "BLU Contrast :", ContrastGauge(contrast(Plane::Blu))},
      {37, 1, 7, "WHT Color    :", ColourGauge(factor(Plane::Wht))},
      {37, 40, 15, "WHT Contrast :", ContrastGauge(contrast(Plane::Wht))},
      {39, 1, 3, "CYN Color    :", MixGauge(factor(Plane::Grn), factor(Plane::Blu))},
      {40, 1, 5, "MAG Color    :", MixGauge(factor(Plane::Red), factor(Plane::Blu))},
      {41, 1, 6, "YEL Color    :", MixGauge(factor(Plane::Red), factor(Plane::Grn))},
  };
  for (const auto& g : gauges) ui::DrawGauge(s.pc, g.label, g.filled, g.row, g.column, g.attribute);
}

void DrawOptionsPanel(Session& s) {
  for (const auto& line : kPanel) {
    s.pc.display.SetTextColour(line.attribute);
    s.pc.display.PrintText(line.row, kPanelColumn, line.text);
  }
  DrawReadouts(s);
  DrawModeLine(s);
}

// The Laboratory's snapshot of the picture area lives in the WorkFrame storage.
void TakeSnapshot(Session& s) {
  s.pc.display.SaveRectangle(0, 0, kAreaRight, kAreaBottom, s.buffers->workFrame);
}

void PutSnapshot(Session& s, display::Combine combine) {
  s.pc.display.RestoreRectangle(0, 0, s.buffers->workFrame, combine);
}

// Each plane from a fresh working copy of "temp.bld", as the renderer turns the copy into the
// plane's intensities: the same road for the whole picture and for the Laboratory's "D".
FreshCopy WorkingCopyFromFile(Session& s) {
  return [&s] {
    LoadWorkingCopy(s.buffers->WorkingCopy());
    return s.buffers->WorkingCopy();
  };
}

void RenderPlanes(Session& s, std::span<const Plane> planes) {
  shell::RenderPlanes(s.pc.display, s.displayMode, planes, WorkingCopyFromFile(s),
                      s.buffers->Palette(), s.planeSettings, s.buffers->columnMap,
                      [&s] { s.pc.console.Refresh(); });
}

// "V": the area shows the snapshot's selected planes only, in their palette colours. The
// area is filled with the selected planes' attribute and the snapshot AND-ed onto it (for "A"
// that is the snapshot unchanged).
void ViewSelectedPlanes(Session& s) {
  const PlaneSelection& selection = Selection(s);
  s.pc.display.FillRectangle(0, 0, kAreaRight, kAreaBottom, selection.mask);
  PutSnapshot(s, display::Combine::And);
}

// "D": the selected planes are cleared in the area, the others kept, and rendered anew.
void ReditherSelectedPlanes(Session& s) {
  const PlaneSelection& selection = Selection(s);
  PutSnapshot(s, display::Combine::Replace);
  s.pc.display.FillRectangle(0, 0, kAreaRight, kAreaBottom, 15 - selection.mask);
  PutSnapshot(s, display::Combine::And);
  RenderPlanes(s,
               std::span(selection.redrawOrder).first(static_cast<std::size_t>(selection.count)));
  DrawOptionsPanel(s);
  TakeSnapshot(s);
}

// Steps 1–4: the mode of an extended choice, the four planes, the Laboratory's panel.
void StartView(Session& s) {
  const auto& m = s.displayMode;
  display::DisplayAdapter& d = s.pc.display;
  const bool laboratory = m.choice == ModeChoice::Laboratory;
  if (m.choice == ModeChoice::Extended) EnterExtendedMode(d, s.attributePalette, m);
  if (laboratory) d.FillRectangle(0, 0, kAreaRight, kAreaBottom, 0);
  RenderPicture(d, m, WorkingCopyFromFile(s), s.buffers->Palette(), s.planeSettings,
                s.buffers->columnMap, [&s] { s.pc.console.Refresh(); });
  if (laboratory) {
    DrawOptionsPanel(s);
    TakeSnapshot(s);
  }
  s.pc.console.Refresh();
}

void SaveGif(Session& s) {
  const std::string path = s.outputPath + s.outputName + ".GIF";
  RefuseToReplacePicture(path, s.pictureFiles);
  SaveGifFile(s.pc.display, path, GifJobFor(s.displayMode, s.attributePalette));
}

// The Laboratory's own keys; others are ignored.
void RunLaboratoryKey(Session& s, std::uint8_t key) {
  if (const auto group = separation::PlaneGroupForKey(static_cast<char>(key))) {
    s.lab.selection = *group;
    DrawModeLine(s);
    return;
  }
  switch (key) {
    case ' ':
      s.lab.contrastMode = !s.lab.contrastMode;
      DrawModeLine(s);
      break;
    case '+':
    case '-':
      separation::AdjustPlaneSettings(
          s.planeSettings, s.lab.selection,
          s.lab.contrastMode ? separation::AdjustMode::Contrast : separation::AdjustMode::Color,
          key == '+');
      DrawReadouts(s);
      break;
    case 'V':
      ViewSelectedPlanes(s);
      break;
    case 'D':
      ReditherSelectedPlanes(s);
      break;
    case 'U':
      separation::ResetPlaneSettings(s.planeSettings);
      StartView(s);
      break;
    default:
      break;
  }
}

}  // namespace

// Keeps the file-error trap the menu installed before the free-space check: a failing
// "temp.bld" or save shows its message and goes back to the menu.
Screen RunView(Session& s) {
  const bool laboratory = s.displayMode.choice == ModeChoice::Laboratory;
  StartView(s);
  for (;;) {
    const auto polled = s.pc.console.PollKey();
    if (!polled) continue;
    ui::KeyTone(s.pc);
    const std::uint8_t key = platform::UpperCase(polled->LastCharacter());
    if (key >= '1' && key <= '9') {
      separation::SelectPalette(s.attributePalette, s.pc.display, static_cast<char>(key));
    } else if (key == platform::kReturn) {
      SaveGif(s);
      return Screen::VideoModeMenu;
    } else if (key == 'P') {
      RefusePlaneFilesOverPicture(s.outputPath, s.pictureFiles);
      SavePlaneFiles(s.pc.display, s.outputPath, s.displayMode.outputWidth,
                     s.displayMode.outputHeight, [&s] { s.pc.console.Refresh(); });
      return Screen::VideoModeMenu;
    } else if (key == platform::kEscape) {
      return Screen::VideoModeMenu;
    } else if (laboratory) {
      RunLaboratoryKey(s, key);
    }
    s.pc.console.Refresh();
  }
}

}  // namespace huemill::shell

// The view: the separated picture, its palettes, the writers, and the Laboratory's tuning.
#include <array>
#include <string>
#include <string_view>

#include "display/display_adapter.h"
#include "display/mode_presets.h"
#include "input/work_files.h"
#include "output/gif_writer.h"
#include "output/plane_files.h"
#include "platform/keys.h"
#include "separation/attribute_palette.h"
#include "separation/plane_renderer.h"
#include "separation/separation_tables.h"
#include "shell/screens.h"
#include "ui/text_screen.h"

namespace huemill::separation {
namespace {

// The Laboratory's picture area, corners included: 449 × 246 pixels.
constexpr int kAreaRight = 448;
// Both corners are inclusive. Saving, filling and restoring all use this one rectangle, so the
// snapshot lines up with the fills that combine with it.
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

// A selection of 0 means no key has been pressed yet and counts as "A", all planes.
char SelectionLetter(const shell::Session& s) { return s.lab.selection == 0 ? 'A' : s.lab.selection; }

void DrawModeLine(shell::Session& s) {
  std::string line = "MODE : ";
  line += SelectionLetter(s);
  // " COLOR   " is padded to the length of " CONTRAST", so switching modes overwrites the longer
  // word completely.
  line += s.lab.contrastMode ? " CONTRAST" : " COLOR   ";
  s.pc.display.SetTextColour(15);
  s.pc.display.PrintText(31, kPanelColumn, line);
}

// Every read-out is recomputed from planeSettings on each call. CYN, MAG and YEL show the weaker
// of their two factors.
void DrawReadouts(shell::Session& s) {
  const PlaneSettings& p = s.planeSettings;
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

void DrawOptionsPanel(shell::Session& s) {
  for (const auto& line : kPanel) {
    s.pc.display.SetTextColour(line.attribute);
    s.pc.display.PrintText(line.row, kPanelColumn, line.text);
  }
  DrawReadouts(s);
  DrawModeLine(s);
}

// The Laboratory's snapshot of the picture area lives in the WorkFrame storage.
void TakeSnapshot(shell::Session& s) {
  // V and D restore from this snapshot, so it must be retaken after each re-dither, or later views
  // would show the old planes.
  s.pc.display.SaveRectangle(0, 0, kAreaRight, kAreaBottom, s.buffers->workFrame);
}

void PutSnapshot(shell::Session& s, display::Combine combine) {
  // Replace puts the saved pixels back as they were; And keeps only the attribute bits set both on
  // screen and in the snapshot.
  s.pc.display.RestoreRectangle(0, 0, s.buffers->workFrame, combine);
}

void ReloadWorkingCopy(shell::Session& s) { input::LoadWorkingCopy(s.buffers->WorkingCopy()); }

void RenderOnePlane(shell::Session& s, Plane plane) {
  // RenderPlane turns the working copy into one plane's intensities, so the copy is reloaded
  // before every plane.
  ReloadWorkingCopy(s);
  const auto& m = s.displayMode;
  RenderPlane(s.pc.display, plane, s.buffers->WorkingCopy(), s.buffers->Palette(), s.planeSettings,
              s.buffers->columnMap, m.outputWidth, m.outputHeight);
}

// "V": the area shows the snapshot's selected planes only, in their palette colours. The
// area is filled with the selected planes' attribute and the snapshot AND-ed onto it (for "A"
// that is the snapshot unchanged).
void ViewSelectedPlanes(shell::Session& s) {
  const PlaneSelection& selection = FindPlaneSelection(SelectionLetter(s));
  // For "Y" the mask is 6: filling with 6 and AND-ing the snapshot keeps only each pixel's red and
  // green bits.
  s.pc.display.FillRectangle(0, 0, kAreaRight, kAreaBottom, selection.mask);
  PutSnapshot(s, display::Combine::And);
}

// "D": the selected planes are cleared in the area, the others kept, and rendered anew.
void ReditherSelectedPlanes(shell::Session& s) {
  const PlaneSelection& selection = FindPlaneSelection(SelectionLetter(s));
  PutSnapshot(s, display::Combine::Replace);
  // Filling with 15 − mask and AND-ing clears the selected bits. For "R", mask 4 gives a fill of
  // 11, so bit 2 goes and the other planes stay.
  s.pc.display.FillRectangle(0, 0, kAreaRight, kAreaBottom, 15 - selection.mask);
  PutSnapshot(s, display::Combine::And);
  for (int i = 0; i < selection.count; ++i) {
    RenderOnePlane(s, selection.redrawOrder[static_cast<std::size_t>(i)]);
    // The screen is refreshed after each plane, so each pass shows as it finishes.
    s.pc.console.Refresh();
  }
  // The panel is redrawn and the snapshot retaken, so later V and D start from the new planes.
  DrawOptionsPanel(s);
  TakeSnapshot(s);
}

// Steps 1–4: the mode of an extended choice, the four planes, the Laboratory's panel.
void StartView(shell::Session& s) {
  const auto& m = s.displayMode;
  display::DisplayAdapter& d = s.pc.display;
  if (m.key == 'X') {
    // The extended mode is entered from EGA 640 × 350. It uses the card preset's entry, or the
    // BIOS entry when the card has no preset.
    d.SetVideoMode(display::kModeEga640x350);
    const auto preset = display::FindCardPreset(m.card);
    d.SetExtendedMode(preset ? preset->entry : display::ExtendedEntry::Bios, m.modeNumber,
                      m.screenWidth, m.screenHeight);
    LoadStandardPalette(s.attributePalette, d, m.key);
  }
  // In the Laboratory the area is cleared to attribute 0 before the planes are drawn.
  if (m.key == 'L') d.FillRectangle(0, 0, kAreaRight, kAreaBottom, 0);
  RenderAllPlanes(d, m.key, s.buffers->WorkingCopy(), s.buffers->Palette(), s.planeSettings,
                  s.buffers->columnMap, m.outputWidth, m.outputHeight,
                  [&s] { ReloadWorkingCopy(s); });
  if (m.key == 'L') {
    DrawOptionsPanel(s);
    TakeSnapshot(s);
  }
  s.pc.console.Refresh();
}

void SaveGif(shell::Session& s) {
  const auto& m = s.displayMode;
  output::GifFileJob job;
  // The file name is outputPath, outputName and ".GIF" concatenated.
  job.path = s.outputPath + s.outputName + ".GIF";
  job.screenWidth = m.screenWidth;
  job.screenHeight = m.screenHeight;
  job.outputWidth = m.outputWidth;
  job.outputHeight = m.outputHeight;
  // The GIF takes the attribute palette as it stands, including any palette key chosen during the
  // view.
  job.palette = s.attributePalette;
  output::WriteGifFile(s.pc.display, job);
}

}  // namespace

shell::Screen RunView(shell::Session& s) {
  const char mode = s.displayMode.key;
  const bool laboratory = mode == 'L';
  StartView(s);
  for (;;) {
    const auto polled = s.pc.console.PollKey();
    // Polling spins until a key arrives.
    if (!polled) continue;
    ui::KeyTone(s.pc);
    // Upper-cased, so lower-case letters reach the same cases.
    const std::uint8_t key = platform::UpperCase(polled->LastCharacter());
    if (key >= '1' && key <= '9') {
      // Palette keys are ignored in modes "1" and "2".
      if (mode != '1' && mode != '2') SelectPalette(s.attributePalette, s.pc.display, mode, key);
    } else if (key == platform::kReturn) {
      // Return saves the GIF and leaves; "P" writes the plane files and leaves; Escape leaves
      // without writing.
      SaveGif(s);
      return shell::Screen::VideoModeMenu;
    } else if (key == 'P') {
      output::WritePlaneFiles(s.pc.display, s.outputPath, s.displayMode.outputWidth,
                              s.displayMode.outputHeight, &s.pc.console);
      return shell::Screen::VideoModeMenu;
    } else if (key == platform::kEscape) {
      return shell::Screen::VideoModeMenu;
    } else if (laboratory) {
      switch (key) {
        case 'A': case 'R': case 'G': case 'B': case 'W': case 'Y': case 'M': case 'C':
          s.lab.selection = static_cast<char>(key);
          DrawModeLine(s);
          break;
        case ' ':
          s.lab.contrastMode = !s.lab.contrastMode;
          DrawModeLine(s);
          break;
        case '+':
        case '-':
          // Only the settings and read-outs change; the picture stays as it was until "D"
          // re-dithers it.
          AdjustPlaneSettings(s.planeSettings, SelectionLetter(s),
                              s.lab.contrastMode ? AdjustMode::Contrast : AdjustMode::Color,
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
          // "U" restores the defaults and restarts the view, so every plane is rendered again with
          // them.
          ResetPlaneSettings(s.planeSettings);
          StartView(s);
          break;
        default:
          break;
      }
    }
    s.pc.console.Refresh();
  }
}

}  // namespace huemill::separation

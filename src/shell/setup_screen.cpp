// The set-up screen every display choice passes before its mode is entered, and its notes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "display/mode_presets.h"
#include "platform/files.h"
#include "shell/display_road.h"
#include "shell/screens.h"
#include "shell/traps.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

using display::DisplayMode;
using display::ModeChoice;

// Every label and prompt starts at this column, through PrintAt.
constexpr int kColumn = 15;
constexpr int kPrintZone = 14;

// A number as the PC's BASIC prints it: a blank (or the minus sign), the digits, a blank.
std::string NumberText(int n) {
  // For example, 5 gives " 5 " and -3 gives "-3 ", because the minus sign takes the place of the
  // leading blank.
  std::string text = n < 0 ? "" : " ";
  text += std::to_string(n);
  text += ' ';
  return text;
}

std::string HexText(int n) {
  char digits[8];
  // Only the low 16 bits are printed, in upper case with no leading zeros, so -1 prints FFFF. At
  // most four digits and the terminator fit in the buffer.
  std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(n) & 0xFFFFu);
  return digits;
}

void PrintAt(ui::Pc& pc, int row, int attribute, std::string_view text) {
  pc.display.SetTextColour(attribute);
  pc.display.Locate(row, kColumn);
  pc.display.PrintString(text);
}

// Moves to the next 14-column print zone, or to the next row when none is left on this one.
void NextPrintZone(ui::Pc& pc) {
  // Zones start at columns 1, 15, 29 and so on. From column 37, (36 / 14 + 1) × 14 + 1 gives 43.
  // From column 60 it gives 71; on 80 columns that is past 67, so a new line is started.
  const int next = ((pc.display.CursorColumn() - 1) / kPrintZone + 1) * kPrintZone + 1;
  if (next > pc.display.TextColumns() - kPrintZone + 1) {
    pc.display.NewLine();
  } else {
    pc.display.Locate(pc.display.CursorRow(), next);
  }
}

void DrawSetUp(Session& s) {
  ui::Pc& pc = s.pc;
  const DisplayMode& m = s.displayMode;
  ui::ClearWorkArea(pc, 9, 23);
  if (m.choice == ModeChoice::Extended) {
    // The adapter name then follows in the next print zone and is cut so it ends before column 80.
    PrintAt(pc, 10, 10, "EEGA/SVGA Mode (hex)    : &H" + HexText(m.modeNumber));
  } else {
    PrintAt(pc, 10, 10, "Video Mode/Aspect Ratio : " + m.modeName);
  }
  NextPrintZone(pc);
  pc.display.PrintString(ui::FitHead(m.adapterName, 80 - pc.display.CursorColumn()));
  pc.display.NewLine();
  PrintAt(pc, 11, 10,
          "Image Width  (pixels)   :" +
              NumberText(display::OutputWidth(m.screenWidth, m.resizingFactor)));
  PrintAt(pc, 12, 10,
          "Image Height (pixels)   :" +
              NumberText(display::OutputHeight(m.screenHeight, m.resizingFactor)));
  PrintAt(pc, 14, 10, "Resizing Factor (1-100) :" + NumberText(m.resizingFactor) + "%");
  // The path is fitted by FitTail and the name by FitHead, each to 39 columns.
  PrintAt(pc, 15, 10, "Pathname                : " + ui::FitTail(ui::UpperCased(s.outputPath), 39));
  PrintAt(pc, 16, 10, "Filename (default path) : " + ui::FitHead(s.outputName + ".GIF", 39));
  PrintAt(pc, 18, 15, "Change set-up ? [Y]es [N]o [H]elp");
  pc.display.NewLine();
  pc.console.Refresh();
}

// One typed answer after a prompt at column 15.
std::string Ask(ui::Pc& pc, int row, std::string_view prompt) {
  PrintAt(pc, row, ui::kWhite, prompt);
  return ui::ReadLine(pc);
}

bool IsEmpty(const std::string& text) {
  // An empty or all-blank answer counts as no answer, and the value shown is kept.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

int TypedInteger(const std::string& text) {
  // The parsed number is rounded and clamped to -32768..32767.
  return ui::RoundClamped(ui::ParseNumber(text), -32768, 32767);
}

// The change prompts; false when an answer was refused and the prompts start again.
bool AskForChanges(Session& s) {
  ui::Pc& pc = s.pc;
  DisplayMode& m = s.displayMode;
  // Only the user-defined extended mode asks for its number and screen size. The typed mode number
  // is stored only after both sizes pass, so a refused size leaves the old mode number in place.
  if (m.choice == ModeChoice::Extended && m.card == 'X') {
    const std::string modeText = Ask(pc, 10, "EEGA/SVGA Mode (hex)    : ");
    for (auto [row, prompt, side] :
         {std::tuple{11, "Screen Width  (pixels)  : ", &m.screenWidth},
          std::tuple{12, "Screen Height (pixels)  : ", &m.screenHeight}}) {
      const std::string typed = Ask(pc, row, prompt);
      if (!IsEmpty(typed)) *side = TypedInteger(typed);
      // A refused size is kept, so an empty answer at the next pass is refused again.
      if (*side > display::kLargestScreenSide) {
        ui::Beep(pc);
        return false;
      }
    }
    if (!IsEmpty(modeText)) m.modeNumber = TypedInteger(modeText);
  }

  const std::string factor = Ask(pc, 14, "Resizing Factor (1-100) : ");
  if (!IsEmpty(factor)) {
    const double value = ui::ParseNumber(factor);
    // The range is checked before rounding: 0.5 is refused, while 100.4 is accepted and rounds to
    // 100.
    if (value < 1 || value > 100) {
      ui::Beep(pc);
      return false;
    }
    m.resizingFactor = ui::RoundClamped(value, 1, 100);
  }

  std::string path = Ask(pc, 15, "Pathname (end with '\\') : ");
  // An empty answer keeps the path. A path without a trailing separator beeps and falls back to
  // the current directory, but the prompts still go on.
  if (!path.empty()) {
    if (path.back() == '\\' || path.back() == '/') {
      s.outputPath = platform::NormaliseTypedDirectory(path);
    } else {
      ui::Beep(pc);
      s.outputPath = GetCurrentPath();
    }
  }

  // The name is stored as typed, even when it is refused below. An empty name becomes NONAME on
  // the next pass of RunSetUpScreen.
  s.outputName = Ask(pc, 16, "Filename (no extension) : ");
  // A directory separator would put the file somewhere else than the path says.
  if (s.outputName.size() > 8 || s.outputName.find_first_of("./\\") != std::string::npos) {
    ui::Beep(pc);
    return false;
  }
  return true;
}

// The output would be too small to render: say so and let the user change it.
bool RefuseTinyOutput(Session& s) {
  const DisplayMode& m = s.displayMode;
  // True means the message was shown and the caller should show the set-up again.
  if (display::OutputWidth(m.screenWidth, m.resizingFactor) >= display::kSmallestOutputWidth &&
      display::OutputHeight(m.screenHeight, m.resizingFactor) >= display::kSmallestOutputHeight) {
    return false;
  }
  ui::Beep(s.pc);
  ui::ShowMessageBox(s.pc, "Image too small: it needs at least 8 x 2 pixels.", ui::kMessageRow,
                     ui::kWhite);
  ui::WaitKey(s.pc);
  return true;
}

// The file-error trap while the output file is looked for; the video-mode trap again after.
SetUpOutcome RunClosingSteps(Session& s) {
  ui::Pc& pc = s.pc;
  DisplayMode& m = s.displayMode;
  // Eight pixels go to a byte in each plane, so a width of 640 gives 80 bytes per row.
  pc.display.SetBytesPerRow(m.screenWidth / 8);
  InstallTrap(s, Trap::FileError);
  ui::ClearWorkArea(pc, 9, 23);
  ui::PrintCentred(
      pc, ui::FitHead("Press [Return] after viewing to save " + s.outputName + ".GIF file.", 79),
      17, ui::kGrey);
  ui::PrintCentred(pc, "Press [P] after viewing to save color separated (RGBI) PCX files.", 18,
                   ui::kGrey);
  if (!display::IsTwoHundredLineChoice(m.choice)) {
    ui::PrintCentred(pc, "Press [1-9] to change 16 color palette.", 19, ui::kGrey);
  }
  if (platform::FileExists(s.outputPath + s.outputName + ".GIF")) {
    ui::KeyTone(pc);
    ui::PrintCentred(pc, ui::FitHead("Overwrite " + ui::UpperCased(s.outputName) + ".GIF ?", 79),
                     11, ui::kYellow);
  }
  ui::ShowMessageBox(pc, "[C]ontinue or [Esc] to Abort", ui::kMessageRow, ui::kWhite);
  const SetUpOutcome outcome =
      ui::ReadUpperKey(pc) == 'C' ? SetUpOutcome::Continue : SetUpOutcome::Abort;
  ui::KeyTone(pc);
  // The video-mode trap is back in force before the caller sees the outcome.
  InstallTrap(s, Trap::VideoMode);
  ui::ClearWorkArea(pc, 9, 23);
  return outcome;
}

constexpr std::array<std::string_view, 11> kNotes = {
    "Use preset EEGA (5,6,7,8,A,E,P,T,V).  If your video card does not have a",
    "preset video mode then use the closest equivalent based on its chip family;",
    "Tseng, Paradise, or Video7 (Cirrus).  Otherwise, (1) enter the decimal or",
    "hex value to set the EEGA mode and (2) horizontal and vertical dimensions.",
    "Always use a 100% Resizing Factor at the start; resize after setting the",
    "screen dimensions.  The E(x)tended EGA User Mode may NOT work with Video7",
    "and Everex chip-based video cards; use the preset video modes.",
    "",
    "The E(x)tended EGA User Mode may support exotic modes for: Boca MultiEGA,",
    "Genoa SuperEGA, Quad Prosync, Paradise Autoswitch, Tecmar EGA Master,",
    "Tatung Omnicard, Tseng EVA480, IGC EGAcard, NEC EGA and NSI Logic EGA+.",
};

}  // namespace

void ShowSetUpNotes(Session& s) {
  ui::Pc& pc = s.pc;
  ui::DrawWindow(pc, {.left = 2,
                      .top = 9,
                      .right = 78,
                      .bottom = 23,
                      .style = ui::FrameStyle::Single,
                      .foreground = ui::kLightGreen});
  ui::PrintCentred(pc, "Notes on the Preset and E(x)tended EGA User Mode", 9, ui::kYellow);
  pc.display.SetTextColour(ui::kGrey);
  for (std::size_t i = 0; i < kNotes.size(); ++i) {
    // An empty note leaves its row blank, because each note's row is 11 plus its index.
    if (kNotes[i].empty()) continue;
    pc.display.Locate(11 + static_cast<int>(i), 3);
    pc.display.PrintString(kNotes[i]);
  }
  ui::PrintCentred(pc, "Press any key to continue.", 23, ui::kYellow);
  // The cursor is parked at the top of the window while a key is awaited.
  pc.display.Locate(9, 1);
  ui::WaitKey(pc);
}

// Entered under the video-mode trap, which stays but for the closing steps.
SetUpOutcome RunSetUpScreen(Session& s) {
  DisplayMode& m = s.displayMode;
  for (;;) {
    // Each pass restores the defaults and refills an empty name or path before the screen is drawn
    // again.
    ApplySetUpDefaults(m);
    if (s.outputName.empty()) s.outputName = "NONAME";
    if (s.outputPath.empty()) s.outputPath = GetCurrentPath();
    DrawSetUp(s);
    const std::uint8_t key = ui::ReadUpperKey(s.pc);
    // H shows the notes and draws again. N ends the screen when the output is big enough. Any
    // other key leads to the change prompts.
    if (key == 'H') {
      ShowSetUpNotes(s);
      continue;
    }
    if (key == 'N') {
      if (RefuseTinyOutput(s)) continue;
      return RunClosingSteps(s);
    }
    // The prompts repeat until every answer in one pass is accepted, and then the outer loop
    // redraws the screen.
    while (!AskForChanges(s)) {
    }
  }
}

}  // namespace huemill::shell

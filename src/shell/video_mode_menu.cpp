// The video-mode menu: the hub once a picture is loaded.
#include <array>
#include <string_view>

#include "display/display_adapter.h"
#include "separation/attribute_palette.h"
#include "separation/separation_tables.h"
#include "shell/display_road.h"
#include "shell/run_files.h"
#include "shell/screens.h"
#include "shell/traps.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

using display::DisplayMode;

struct MenuLine {
  int row;
  int column;
  int attribute;
  std::string_view text;
};

// The right-hand column first, then the left-hand one, as the menu is drawn.
constexpr std::array<MenuLine, 21> kMenuText = {{
    {9, 42, 7, "(5) Everex/EVGA       EEGA 640x480x16"},
    {10, 42, 7, "(6) Genoa             EEGA 640x480x16"},
    {11, 42, 7, "(7) Tseng             EEGA 640x480x16"},
    {12, 42, 7, "(8) Ahead             EEGA 640x480x16"},
    {14, 42, 7, "(A) ATI Wonder/Tatung EEGA 800x560x16"},
    {15, 42, 7, "(E) Everex/EVGA       EEGA 800x600x16"},
    {16, 37, 7, "   \xF8\xF8(P) Paradise/Compaq   EEGA 800x600x16"},
    {17, 37, 7, "  \xF8\xF8\xF8(T) Tseng/Orchid/STB  EEGA 800x600x16"},
    {18, 42, 7, "(V) Video7            EEGA 800x600x16"},
    {9, 1, 15, "    (1)  32 KB RAM  STD EGA 320x200x16"},
    {10, 1, 15, "    (2)  64 KB RAM  STD EGA 640x200x16"},
    {11, 1, 15, "    (3) 128 KB RAM  STD EGA 640x350x16"},
    {12, 1, 15, "    (4) 256 KB RAM  STD VGA 640x480x16"},
    {14, 1, 10, "    (L)aboratory    STD EGA 640x350x16"},
    {15, 1, 14, "    (F)ine Tuning"},
    {16, 1, 14, "    (N)ew Picture"},
    {17, 1, 14, "    (Q)uit"},
    {19, 1, 15,
     "   \xF8"
     "E(x)tended EGA/SVGA User Mode"},
    {21, 1, 7, "   \xF8User-defined EEGA/SVGA mode (up to 800x600x16)."},
    {22, 1, 7,
     "  \xF8\xF8"
     "For Paradise/AST/Compaq/Dell or compatible EEGA/SVGA cards."},
    {23, 1, 7,
     " \xF8\xF8\xF8"
     "For Tseng/STB/Orchid/Genoa/Sigma compatible EEGA/SVGA cards."},
}};

void DrawMenu(ui::Pc& pc) {
  for (const auto& line : kMenuText) {
    pc.display.SetTextColour(line.attribute);
    pc.display.Locate(line.row, line.column);
    pc.display.PrintString(line.text);
    pc.display.NewLine();
  }
  pc.console.Refresh();
}

// The free space a display needs: W × H × 0.45 bytes, for the GIF it may save.
constexpr float kViewShare = 0.45f;

// After the set-up screen: the output size, the free-space check, and on to the view. The
// file-error trap is in force from the check through the view and its saves.
Screen StartView(Session& s) {
  DisplayMode& m = s.displayMode;
  PrepareOutput(m, s.buffers->columnMap);
  InstallTrap(s, Trap::FileError);
  RequireFreeSpace(s.outputPath, m.outputWidth, m.outputHeight, kViewShare);
  return Screen::View;
}

}  // namespace

// The video-mode trap while the menu waits, a mode is set and Fine Tuning runs.
Screen RunVideoModeMenu(Session& s) {
  s.pc.display.SetVideoMode(display::kModeText80);
  ui::ShowBanner(s.pc);
  InstallTrap(s, Trap::VideoMode);
  DrawMenu(s.pc);
  DisplayMode& m = s.displayMode;
  for (;;) {
    const char key = static_cast<char>(ui::ReadUpperKey(s.pc));
    switch (ChooseDisplay(m, key)) {
      case DisplayKey::Standard: {
        const SetUpOutcome outcome = RunSetUpScreen(s);
        EnterStandardMode(s.pc.display, s.attributePalette, m.choice);
        s.pc.console.Refresh();
        return outcome == SetUpOutcome::Continue ? StartView(s) : Screen::VideoModeMenu;
      }
      case DisplayKey::Extended:
        return RunSetUpScreen(s) == SetUpOutcome::Continue ? StartView(s) : Screen::VideoModeMenu;
      case DisplayKey::Other:
        break;
    }
    switch (key) {
      case 'Q':
        return Screen::ConfirmExit;
      case 'N':
        separation::ResetPlaneSettings(s.planeSettings);
        return Screen::MainMenu;
      case 'F':
        return Screen::FineTuning;
      default:
        ui::Beep(s.pc);
    }
  }
}

}  // namespace huemill::shell

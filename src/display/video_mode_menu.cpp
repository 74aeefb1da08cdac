// The video-mode menu: the hub once a picture is loaded.
#include <array>
#include <string_view>

#include "display/display_adapter.h"
#include "separation/separation_tables.h"
#include "shell/screens.h"
#include "shell/traps.h"
#include "ui/text_screen.h"

namespace huemill::display {
namespace {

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
    {19, 1, 15, "   \xF8" "E(x)tended EGA/SVGA User Mode"},
    {21, 1, 7, "   \xF8User-defined EEGA/SVGA mode (up to 800x600x16)."},
    {22, 1, 7, "  \xF8\xF8" "For Paradise/AST/Compaq/Dell or compatible EEGA/SVGA cards."},
    {23, 1, 7, " \xF8\xF8\xF8" "For Tseng/STB/Orchid/Genoa/Sigma compatible EEGA/SVGA cards."},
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

}  // namespace

shell::Screen RunVideoModeMenu(shell::Session& s) {
  s.pc.display.SetVideoMode(kModeText80);
  ui::ShowBanner(s.pc);
  s.trapText = shell::kVideoModeTrapText;
  shell::InstallTrap(s, shell::Trap::VideoMode);
  DrawMenu(s.pc);
  for (;;) {
    switch (ui::ReadUpperKey(s.pc)) {
      case 'Q':
        return shell::Screen::ConfirmExit;
      case 'N':
        separation::ResetPlaneSettings(s.planeSettings);
        return shell::Screen::MainMenu;
      default:
        ui::Beep(s.pc);
    }
  }
}

}  // namespace huemill::display

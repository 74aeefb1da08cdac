// The video-mode menu: the hub once a picture is loaded.
#include <array>
#include <string_view>

#include "display/display_adapter.h"
#include "display/mode_presets.h"
#include "display/setup_screen.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "separation/attribute_palette.h"
#include "separation/plane_renderer.h"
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

// The standard keys: what the dispatch stores and the mode the menu enters.
struct StandardChoice {
  char key;
  std::string_view adapterName;
  std::string_view modeName;
  int screenWidth, screenHeight;
  int modeNumber;
};

constexpr std::array<StandardChoice, 5> kStandardChoices = {{
    {'1', "EGA 32KB", "EGA 32KB", 320, 200, kModeEga320x200},
    {'2', "EGA 64KB", "EGA 64KB", 640, 200, kModeEga640x200},
    {'3', "EGA 128KB", "EGA 128KB", 640, 350, kModeEga640x350},
    {'4', "VGA 256KB", "VGA 640x480", 640, 480, kModeVga640x480},
    // The Laboratory runs on the 128 KB EGA mode of key "3".
    {'L', "EGA 128KB", "EGA 640x350", 640, 350, kModeEga640x350},
}};

constexpr std::string_view kUserAdapterName = "User EEGA";

// Enters the mode of a standard key after its set-up screen, with its palette.
void EnterStandardMode(shell::Session& s, const StandardChoice& choice) {
  DisplayAdapter& d = s.pc.display;
  d.SetVideoMode(choice.modeNumber);
  switch (choice.key) {
    case '1':
    case '2':
      // Attribute 8 shows black and fills the screen, so the WHT plane is set everywhere.
      d.SetPaletteRegister(8, 0);
      d.FloodFill(100, 100, 8);
      separation::LoadTwoHundredLinePalette(s.attributePalette);
      // The GIF's colour table says what the screen shows, and it shows attribute 8 black:
      // every pixel without red, green or blue is attribute 8 here.
      s.attributePalette.red[8] = s.attributePalette.green[8] = s.attributePalette.blue[8] = 0;
      break;
    case 'L':
      d.SetTextGrid(80, 43);
      separation::LoadStandardPalette(s.attributePalette, d, choice.key);
      break;
    default:
      separation::LoadStandardPalette(s.attributePalette, d, choice.key);
      break;
  }
  s.pc.console.Refresh();
}

// After the set-up screen: the output size, the free-space check, and on to the view.
shell::Screen StartView(shell::Session& s) {
  DisplayMode& m = s.displayMode;
  if (m.setUpAborted) return shell::Screen::VideoModeMenu;
  ComputeOutputSize(m);
  separation::BuildScreenColumnMap(m.outputWidth, s.buffers->columnMap);
  shell::InstallTrap(s, shell::Trap::FileError);
  const float need = static_cast<float>(m.outputWidth) * static_cast<float>(m.outputHeight) * 0.45f;
  if (static_cast<float>(platform::DiskFreeBytes(s.outputPath)) < need) {
    platform::RaiseError(platform::kInsufficientSpace);
  }
  return shell::Screen::View;
}

}  // namespace

shell::Screen RunVideoModeMenu(shell::Session& s) {
  s.pc.display.SetVideoMode(kModeText80);
  ui::ShowBanner(s.pc);
  s.trapText = shell::kVideoModeTrapText;
  shell::InstallTrap(s, shell::Trap::VideoMode);
  DrawMenu(s.pc);
  DisplayMode& m = s.displayMode;
  for (;;) {
    char key = static_cast<char>(ui::ReadUpperKey(s.pc));
    if (const auto preset = FindCardPreset(key)) {
      m.card = key;
      m.adapterName = preset->adapterName;
      key = 'X';
    } else {
      m.card = 'X';
      m.adapterName = kUserAdapterName;
    }
    for (const auto& choice : kStandardChoices) {
      if (choice.key != key) continue;
      m.key = key;
      m.adapterName = choice.adapterName;
      m.modeName = choice.modeName;
      m.screenWidth = choice.screenWidth;
      m.screenHeight = choice.screenHeight;
      RunSetUpScreen(s);
      EnterStandardMode(s, choice);
      return StartView(s);
    }
    switch (key) {
      case 'X':
        m.key = 'X';
        m.modeName = m.adapterName;
        RunSetUpScreen(s);
        return StartView(s);
      case 'Q':
        return shell::Screen::ConfirmExit;
      case 'N':
        separation::ResetPlaneSettings(s.planeSettings);
        return shell::Screen::MainMenu;
      case 'F':
        return shell::Screen::FineTuning;
      default:
        ui::Beep(s.pc);
    }
  }
}

}  // namespace huemill::display

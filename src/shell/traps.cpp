#include "shell/traps.h"

#include <string>

#include "display/display_adapter.h"
#include "platform/errors.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

constexpr std::string_view kDisplayRefusal = "Color EGA (w/ 32KB RAM min.) required.  Aborting.";

// The picture traps keep the screen mode; when it is a graphics mode (the 256-colour preview)
// their message and the chooser that follows need the text screen back first.
void EnsureTextScreen(Session& s) {
  if (s.pc.display.IsTextMode()) return;
  s.pc.display.SetVideoMode(display::kModeText80);
  ui::ShowBanner(s.pc);
}

void ShowTrapMessage(Session& s, std::string_view message) {
  ui::ShowMessageBox(s.pc, message, ui::kMessageRow, ui::kWhite);
  ui::WaitKey(s.pc);
}

// The fatal and picture traps: the picture readers' text, on the text screen.
void ShowReadersMessage(Session& s) {
  EnsureTextScreen(s);
  ui::ClearWorkArea(s.pc, 9, 23);
  ui::AlertTones(s.pc);
  ShowTrapMessage(s, s.errorMessage);
}

// The video-mode and file-error traps: back to the text screen and the menu.
Screen RunVideoModeTrap(Session& s, std::string_view message) {
  ui::AlertTones(s.pc);
  s.pc.display.SetVideoMode(display::kModeText80);
  ui::ShowBanner(s.pc);
  ui::ClearWorkArea(s.pc, 9, 23);
  ShowTrapMessage(s, message);
  return Screen::VideoModeMenu;
}

}  // namespace

Screen RunTrap(Session& s, int code) {
  switch (s.trap) {
    case Trap::Fatal:
      ShowReadersMessage(s);
      return Screen::ExitProgram;
    case Trap::DisplayCheck:
      ui::ClearWorkArea(s.pc, 9, 23);
      ui::AlertTones(s.pc);
      ShowTrapMessage(s, kDisplayRefusal);
      s.exitStatus = 1;
      return Screen::End;
    case Trap::Mode13Probe:
      s.mode13Unavailable = true;
      return Screen::StartUpBanner;
    case Trap::Picture:
      ShowReadersMessage(s);
      return Screen::SelectPicture;
    case Trap::VideoMode:
      return RunVideoModeTrap(s, s.displayMode.modeName + std::string(kVideoModeTrapText));
    case Trap::FileError:
      // The mode's name is forgotten, so a later video-mode failure names none.
      s.displayMode.modeName.clear();
      return RunVideoModeTrap(s, platform::FileErrorMessage(code));
  }
  return Screen::ExitProgram;
}

}  // namespace huemill::shell

#include "shell/traps.h"

#include <array>

#include "display/display_adapter.h"
#include "platform/errors.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

struct CodeMessage {
  int code;
  std::string_view message;
};

constexpr std::array<CodeMessage, 15> kFileErrorMessages = {{
    {25, "Check Disk."},
    {52, " Incorrect file format ! "},
    {53, " Path or File not found. "},
    {54, " Incorrect file format ! "},
    {57, "Check Disk."},
    {61, " Drive/Directory FULL ! "},
    {64, " Bad Pathname or Filename ! "},
    {68, " Bad Pathname or Filename ! "},
    {70, " Locked File ??? "},
    {71, "Check Disk."},
    {72, "Check Disk."},
    {75, " Path or File not found. "},
    {76, " Path or File not found. "},
    {255, " Insufficient Disk Space ! "},
    {-1, " Could not access file !"},
}};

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

Screen RunVideoModeTrap(Session& s) {
  ui::AlertTones(s.pc);
  s.pc.display.SetVideoMode(display::kModeText80);
  ui::ShowBanner(s.pc);
  ui::ClearWorkArea(s.pc, 9, 23);
  ShowTrapMessage(s, s.displayMode.modeName + s.trapText);
  return Screen::VideoModeMenu;
}

}  // namespace

std::string_view FileErrorMessage(int code) {
  for (const auto& entry : kFileErrorMessages) {
    if (entry.code == code) return entry.message;
  }
  return kFileErrorMessages.back().message;
}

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
      return RunVideoModeTrap(s);
    case Trap::FileError:
      s.trapText = FileErrorMessage(code);
      s.displayMode.modeName.clear();
      return RunVideoModeTrap(s);
  }
  return Screen::ExitProgram;
}

}  // namespace huemill::shell

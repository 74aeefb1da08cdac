// Start-up, the main menu and the way out.
#include <new>

#include "display/display_adapter.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "separation/separation_tables.h"
#include "shell/screens.h"
#include "shell/traps.h"
#include "ui/text_screen.h"

namespace huemill::shell {

std::string GetCurrentPath() {
  return platform::CurrentDirectory();
}

// Each stage installs its own trap: the fatal one while the buffers are allocated, the display
// check and the 256-colour probe around their mode tests.
Screen RunStartUp(Session& s) {
  s.errorMessage = "Insufficient memory.";
  InstallTrap(s, Trap::Fatal);
  try {
    s.buffers = std::make_unique<RunBuffers>();
  } catch (const std::bad_alloc&) {
    platform::RaiseError(platform::kOutOfMemory);
  }
  separation::ResetPlaneSettings(s.planeSettings);

  InstallTrap(s, Trap::DisplayCheck);
  if (s.pc.display.IsMonochromeDisplay()) platform::RaiseError(platform::kIllegalFunctionCall);
  s.pc.display.SetVideoMode(display::kModeEga320x200);
  s.pc.display.SetVideoMode(display::kModeText80);

  InstallTrap(s, Trap::Mode13Probe);
  s.pc.display.SetVideoMode(display::kModeVga320x200x256);
  s.pc.display.SetVideoMode(display::kModeText80);
  return Screen::StartUpBanner;
}

// The fatal trap from here on, until a picture or the video-mode menu installs its own.
Screen RunStartUpBanner(Session& s) {
  ui::ShowBanner(s.pc);
  ui::PrintCentred(s.pc, " Initializing ", 23, ui::kBlinkingYellow);
  InstallTrap(s, Trap::Fatal);
  *s.buffers = RunBuffers{};
  ui::PrintCentred(s.pc, "  Press any key to continue.", 23, ui::kGreen);
  ui::WaitKey(s.pc);
  s.errorMessage.clear();
  s.currentPath = GetCurrentPath();
  return Screen::MainMenu;
}

// Keeps the trap it was entered with: the picture road's failures go to the trap installed
// last (the fatal one at the first picture, then the picture or video-mode trap).
Screen RunMainMenu(Session& s) {
  for (;;) {
    ui::ClearWorkArea(s.pc, 9, 23);
    ui::ShowMessageBox(s.pc, "[G]IF or [B]LD/PLT Input File or [Q]uit", ui::kMessageRow,
                       ui::kYellow);
    const std::uint8_t key = ui::ReadUpperKey(s.pc);
    if (key == 'Q') return Screen::ConfirmExit;
    if (key == 'G' || key == 'B') {
      s.inputKind = key == 'G' ? InputKind::Gif : InputKind::WorkFiles;
      return Screen::SelectPicture;
    }
    ui::Beep(s.pc);
  }
}

// Keeps the trap it was entered with; nothing here can fail.
Screen RunConfirmExit(Session& s) {
  ui::ClearWorkArea(s.pc, 9, 23);
  ui::KeyTone(s.pc);
  ui::ShowMessageBox(s.pc, "Exit to DOS ? [Y/n]", ui::kMessageRow, ui::kWhite);
  return ui::ReadUpperKey(s.pc) == 'Y' ? Screen::ExitProgram : Screen::VideoModeMenu;
}

// Keeps the trap it was entered with; nothing here can fail.
Screen RunExitProgram(Session& s) {
  // The mode set clears the screen; "cls" is a cleared screen with the cursor at the top left.
  s.pc.display.SetVideoMode(display::kModeText80);
  s.pc.display.Locate(1, 1);
  ui::ShowBanner(s.pc);
  s.exitStatus = 0;
  return Screen::End;
}

}  // namespace huemill::shell

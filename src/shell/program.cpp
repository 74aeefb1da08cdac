/*
 * Runs the program as a loop of screens: RunScreen calls the function for the current screen, and
 * that function returns the screen that follows. RunScreens repeats this until End is reached. A
 * numbered error thrown by a screen is stored, and on the next pass RunTrap runs with it in place
 * of a screen. A quit request jumps straight to the exit screen.
 */
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "shell/screens.h"
#include "shell/traps.h"

namespace huemill::shell {
namespace {

Screen RunScreen(Screen screen, Session& s) {
  switch (screen) {
    case Screen::StartUp:
      return RunStartUp(s);
    case Screen::StartUpBanner:
      return RunStartUpBanner(s);
    case Screen::MainMenu:
      return RunMainMenu(s);
    case Screen::SelectPicture:
      return RunSelectPicture(s);
    case Screen::ConfirmExit:
      return RunConfirmExit(s);
    case Screen::ExitProgram:
      return RunExitProgram(s);
    case Screen::VideoModeMenu:
      return RunVideoModeMenu(s);
    case Screen::View:
      return RunView(s);
    case Screen::FineTuning:
      return RunFineTuning(s);
    case Screen::End:
      break;
  }
  return Screen::End;
}

}  // namespace

int RunScreens(Session& s) {
  Screen next = Screen::StartUp;
  std::optional<int> failure;
  while (next != Screen::End) {
    try {
      // A failure unwinds here; the trap in force then runs outside the failing screen.
      next = failure ? RunTrap(s, *std::exchange(failure, std::nullopt)) : RunScreen(next, s);
    } catch (const platform::NumberedError& error) {
      // Only the code is kept. On the next pass the trap runs with it, and the screen the trap
      // returns becomes next.
      failure = error.code();
    } catch (const platform::QuitRequested&) {
      next = Screen::ExitProgram;
    }
  }
  return s.exitStatus;
}

}  // namespace huemill::shell

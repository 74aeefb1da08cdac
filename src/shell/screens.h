// The screens of the program. Each runs until it knows which screen follows and returns it.
#pragma once

#include <string>

#include "shell/session.h"

namespace huemill::shell {

Screen RunStartUp(Session& session);
Screen RunStartUpBanner(Session& session);
Screen RunMainMenu(Session& session);
Screen RunConfirmExit(Session& session);
Screen RunExitProgram(Session& session);
Screen RunSelectPicture(Session& session);

// The directory the chooser starts in: the current directory, ending with '/'.
std::string GetCurrentPath();

// Runs the screens from start-up to the end; returns the exit status.
int RunScreens(Session& session);

}  // namespace huemill::shell

namespace huemill::display {
shell::Screen RunVideoModeMenu(shell::Session& session);
}  // namespace huemill::display

namespace huemill::separation {
shell::Screen RunView(shell::Session& session);
shell::Screen RunFineTuning(shell::Session& session);
}  // namespace huemill::separation

// The screens of the program. Each runs until it knows which screen follows and returns it,
// and states at its top which trap is in force while it runs.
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
Screen RunVideoModeMenu(Session& session);
Screen RunView(Session& session);
Screen RunFineTuning(Session& session);

// The set-up screen every display choice passes before its mode is entered.
enum class SetUpOutcome : std::uint8_t { Continue, Abort };
// Shows and edits the chosen mode's resizing factor, output path and name (and for the
// user-defined mode its number and screen size); Continue when the user pressed C at the end.
SetUpOutcome RunSetUpScreen(Session& session);
// The help page on the preset and user-defined extended modes.
void ShowSetUpNotes(Session& session);

// The directory the chooser starts in: the current directory, ending with '/'.
std::string GetCurrentPath();

// Runs the screens from start-up to the end; returns the exit status.
int RunScreens(Session& session);

}  // namespace huemill::shell

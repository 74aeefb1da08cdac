// The set-up screen every display choice passes before its mode is entered.
#pragma once

#include "shell/session.h"

namespace huemill::display {

// Shows and edits the chosen mode's resizing factor, output path and name (and for the
// user-defined mode its number and screen size); sets setUpAborted unless the user continues.
void RunSetUpScreen(shell::Session& session);
// The help page on the preset and user-defined extended modes.
void ShowSetUpNotes(shell::Session& session);

}  // namespace huemill::display

// Stand-in until the view exists: nothing to show yet, back to the menu.
#include "shell/screens.h"

namespace huemill::separation {

shell::Screen RunView(shell::Session&) { return shell::Screen::VideoModeMenu; }

}  // namespace huemill::separation

// Stand-in until the fine-tuning dialog exists: back to the menu.
#include "shell/screens.h"

namespace huemill::separation {

shell::Screen RunFineTuning(shell::Session&) { return shell::Screen::VideoModeMenu; }

}  // namespace huemill::separation

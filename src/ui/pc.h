// The emulated PC the screens draw on and listen to.
#pragma once

#include "display/display_adapter.h"
#include "platform/console.h"

namespace huemill::ui {

struct Pc {
  display::DisplayAdapter& display;
  platform::Console& console;
};

}  // namespace huemill::ui

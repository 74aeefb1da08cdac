// The error traps: exactly one is in force, and a numbered failure runs it.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace huemill::shell {

inline constexpr std::string_view kVideoModeTrapText =
    " video mode is not supported by your video card.";

// Installs a trap: it replaces the one in force.
inline void InstallTrap(Session& session, Trap trap) {
  session.trap = trap;
}

// Runs the trap in force for a failure with the code and returns where the program continues.
Screen RunTrap(Session& session, int code);

}  // namespace huemill::shell

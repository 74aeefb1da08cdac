// The hosts are built into a module of their own, huemill-hosts.so beside the program, which
// the program loads only when a window or the terminal is wanted: a headless run never loads
// SDL2 and the many libraries behind it, so it starts fast and runs where they are missing.
#pragma once

#include <string>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "platform/console.h"

namespace huemill::hosts {

// Raised whenever the table below changes shape.
inline constexpr int kHostModuleVersion = 1;

// What the module offers; each opener returns nullptr with the reason in whyNot, like
// OpenWindowHost and OpenTerminalHost, and the caller owns what it returns.
struct HostModule {
  int version;
  platform::Console* (*openWindow)(const display::DisplayAdapter&, const Fonts&,
                                   std::string& whyNot);
  platform::Console* (*openTerminal)(const display::DisplayAdapter&, const Fonts&,
                                     std::string& whyNot);
};

// The module's one exported symbol.
inline constexpr const char* kHostModuleEntry = "huemill_host_module";
inline constexpr const char* kHostModuleFile = "huemill-hosts.so";

}  // namespace huemill::hosts

// The interactive hosts: a window (SDL2) and a terminal. Each presents the display adapter's
// state and stands in for the PC's keyboard and speaker; main chooses one of them, or the
// headless host when neither can open.
#pragma once

#include <memory>
#include <string>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "platform/console.h"

namespace huemill::hosts {

// A window titled "HUEMILL" on a real graphical display. Returns nullptr, with the reason in
// whyNot, when no such display can be opened (SDL's invisible drivers count as none) or the
// program was built without SDL2. Display and fonts must outlive the host.
std::unique_ptr<platform::Console> OpenWindowHost(const display::DisplayAdapter& display,
                                                  const Fonts& fonts, std::string& whyNot);

// The terminal on standard input and output, in raw mode on its alternate screen until the host
// is destroyed (or the process ends by a signal). Returns nullptr, with the reason in whyNot,
// unless both are terminals. Only one terminal host may exist at a time. On destruction the
// final text screen's rows are printed to the restored terminal.
std::unique_ptr<platform::Console> OpenTerminalHost(const display::DisplayAdapter& display,
                                                    const Fonts& fonts, std::string& whyNot);

}  // namespace huemill::hosts

// The entry of the hosts module.
#include "hosts/host_module.h"

#include "hosts/hosts.h"

namespace {

using namespace huemill;

// Ownership passes to the caller as a raw pointer; on failure this is nullptr, with whyNot set.
platform::Console* OpenWindow(const display::DisplayAdapter& display, const hosts::Fonts& fonts,
                              std::string& whyNot) {
  return hosts::OpenWindowHost(display, fonts, whyNot).release();
}

platform::Console* OpenTerminal(const display::DisplayAdapter& display, const hosts::Fonts& fonts,
                                std::string& whyNot) {
  return hosts::OpenTerminalHost(display, fonts, whyNot).release();
}

constexpr hosts::HostModule kModule = {hosts::kHostModuleVersion, OpenWindow, OpenTerminal};

}  // namespace

// extern "C" keeps the name unmangled, so it can be looked up as kHostModuleEntry. The returned
// table has static lifetime.
extern "C" __attribute__((visibility("default"))) const hosts::HostModule* huemill_host_module() {
  return &kModule;
}

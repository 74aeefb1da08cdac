// The program's loadable modules: parts with heavy libraries behind them (the window and the
// terminal, the decoders of today's picture formats) that only the runs that use them load.
#pragma once

#include <string>

namespace huemill::platform {

// The address of the symbol entry in the module file (a bare file name, such as
// "huemill-hosts.so"), which lies beside the running program in the build folder or in
// ../lib/huemill/ of an installed one, whatever the prefix. The module stays loaded for the rest
// of the run. Returns nullptr, with the reason in whyNot, when it cannot be found or loaded or
// lacks the symbol.
void* FindModuleEntry(const std::string& file, const char* entry, std::string& whyNot);

}  // namespace huemill::platform

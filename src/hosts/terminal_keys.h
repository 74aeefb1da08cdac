// Turns the bytes a terminal sends into PC keys: printable characters and UTF-8 text become
// code-page-437 characters, the escape sequences of the cursor and function keys become
// extended keys with their PC scan codes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace huemill::hosts {

struct TerminalKeyParse {
  std::optional<platform::Key> key;  // the key the leading bytes make, if any
  std::size_t consumed = 0;          // bytes used up (by the key or as noise); 0 when incomplete
  bool incomplete = false;           // the bytes may begin a longer sequence: wait for more
};

// Parses the first key in bytes (not empty). inputPaused says no more bytes came within the
// escape delay: a lone ESC is then the Esc key, and an unfinished sequence is given up.
TerminalKeyParse ParseTerminalKey(std::string_view bytes, bool inputPaused);

}  // namespace huemill::hosts

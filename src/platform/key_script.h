// Key scripts: keys and screen captures for tests and automation, in place of the keyboard.
//
// Syntax (UTF-8): every character is one key press of that character (line breaks are
// ignored); {Enter} {Esc} {Space} {Backspace} {Tab} {Up} {Down} {Left} {Right} {Home} {End}
// {PgUp} {PgDn} {Ins} {Del} {F1}…{F10} are those keys; {{ and }} are literal braces. The
// commands {text PATH}, {attr PATH} and {shot PATH} run when the program next asks for or
// polls a key, before that key is handed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace huemill::platform {

enum class ScriptAction : std::uint8_t {
  PressKey,
  WriteText,        // the text screen as UTF-8 lines
  WriteAttributes,  // each cell's attribute as two hex digits
  WriteShot,        // a PNG of what the display shows
};

struct ScriptStep {
  ScriptAction action = ScriptAction::PressKey;
  Key key;           // PressKey
  std::string path;  // the commands
  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

struct ScriptParseResult {
  std::vector<ScriptStep> steps;
  std::string error;  // empty on success; otherwise "line L, column C: reason"
};

ScriptParseResult ParseKeyScript(std::string_view text);

}  // namespace huemill::platform

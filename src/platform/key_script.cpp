/*
 * Turns key-script text into a list of steps in one left-to-right pass. Plain characters become
 * presses of their code-page-437 key, braced names become special keys, and braced commands with a
 * path become capture steps. Position, line and column advance together. The first error discards
 * every step gathered so far and returns a message that points at the line and column where the
 * offending token starts.
 */
#include "platform/key_script.h"

#include <strings.h>

#include <array>

#include "platform/cp437.h"

namespace huemill::platform {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// Names are matched without regard to case, so {enter} and {ENTER} both give Return. F2 to F10
// follow F1 in scan order: F5 is 3Bh + 4 = 3Fh.
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Enter", CharacterKey(kReturn)},   {"Esc", CharacterKey(kEscape)},
    {"Space", CharacterKey(kSpace)},    {"Backspace", CharacterKey(kBackspace)},
    {"Tab", CharacterKey(kTab)},        {"Up", ExtendedKey(kScanUp)},
    {"Down", ExtendedKey(kScanDown)},   {"Left", ExtendedKey(kScanLeft)},
    {"Right", ExtendedKey(kScanRight)}, {"Home", ExtendedKey(kScanHome)},
    {"End", ExtendedKey(kScanEnd)},     {"PgUp", ExtendedKey(kScanPgUp)},
    {"PgDn", ExtendedKey(kScanPgDn)},   {"Ins", ExtendedKey(kScanIns)},
    {"Del", ExtendedKey(kScanDel)},     {"F1", ExtendedKey(kScanF1)},
    {"F2", ExtendedKey(kScanF1 + 1)},   {"F3", ExtendedKey(kScanF1 + 2)},
    {"F4", ExtendedKey(kScanF1 + 3)},   {"F5", ExtendedKey(kScanF1 + 4)},
    {"F6", ExtendedKey(kScanF1 + 5)},   {"F7", ExtendedKey(kScanF1 + 6)},
    {"F8", ExtendedKey(kScanF1 + 7)},   {"F9", ExtendedKey(kScanF1 + 8)},
    {"F10", ExtendedKey(kScanF1 + 9)},
}};

struct NamedCommand {
  std::string_view name;
  ScriptAction action;
};

// Only a braced word followed by a space is looked up here, and everything after the first space
// is the path, spaces included: {shot out dir/a.png} writes to "out dir/a.png".
constexpr std::array<NamedCommand, 3> kCommands = {{
    {"text", ScriptAction::WriteText},
    {"attr", ScriptAction::WriteAttributes},
    {"shot", ScriptAction::WriteShot},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

ScriptParseResult ParseKeyScript(std::string_view text) {
  ScriptParseResult result;
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t position = 0;
  // Every error leaves steps empty, so a caller never runs part of a faulty script.
  auto fail = [&](std::size_t atLine, std::size_t atColumn, const std::string& reason) {
    result.steps.clear();
    result.error =
        "line " + std::to_string(atLine) + ", column " + std::to_string(atColumn) + ": " + reason;
    return result;
  };
  auto press = [&](Key key) { result.steps.push_back({ScriptAction::PressKey, key, {}}); };

  while (position < text.size()) {
    const std::size_t startLine = line;
    const std::size_t startColumn = column;
    const char c = text[position];
    if (c == '\n') {
      ++position;
      ++line;
      column = 1;
      continue;
    }
    // A carriage return is dropped without moving the column, so CRLF line ends count the same as
    // LF.
    if (c == '\r') {
      ++position;
      continue;
    }
    if (c == '}') {
      if (position + 1 < text.size() && text[position + 1] == '}') {
        press(CharacterKey('}'));
        position += 2;
        column += 2;
        continue;
      }
      return fail(startLine, startColumn, "a lone '}' (write }} for the key)");
    }
    if (c == '{') {
      if (position + 1 < text.size() && text[position + 1] == '{') {
        press(CharacterKey('{'));
        position += 2;
        column += 2;
        continue;
      }
      // A brace token must close on its own line: in "{Esc" followed by a newline and then '}',
      // the newline comes first and the '{' is reported.
      const std::size_t close = text.find('}', position + 1);
      const std::size_t newline = text.find('\n', position + 1);
      if (close == std::string_view::npos || newline < close) {
        return fail(startLine, startColumn, "'{' without its closing '}'");
      }
      const std::string_view inside = text.substr(position + 1, close - position - 1);
      const std::size_t blank = inside.find(' ');
      const std::string_view word = inside.substr(0, blank);
      bool known = false;
      // With a space, only commands are tried; without one, only key names. So "{Enter x}" is
      // unknown, and "{text }" is a command with an empty path that fails.
      if (blank != std::string_view::npos) {
        for (const auto& command : kCommands) {
          if (SameIgnoringCase(word, command.name)) {
            const std::string_view path = inside.substr(blank + 1);
            if (path.empty())
              return fail(startLine, startColumn,
                          std::string("{").append(word).append("} needs a path"));
            result.steps.push_back({command.action, Key{}, std::string(path)});
            known = true;
          }
        }
      } else {
        for (const auto& named : kNamedKeys) {
          if (SameIgnoringCase(word, named.name)) {
            press(named.key);
            known = true;
          }
        }
      }
      if (!known) {
        return fail(startLine, startColumn, "unknown {" + std::string(inside) + "}");
      }
      // The column moves past the whole token: "{Esc}" at column 1 leaves the next character at
      // column 6.
      column += close - position + 1;
      position = close + 1;
      continue;
    }
    std::size_t next = position;
    const auto codePoint = DecodeUtf8(text, next);
    if (!codePoint) return fail(startLine, startColumn, "not UTF-8");
    std::optional<std::uint8_t> character;
    // Control code points below 20h, such as a literal tab, become a key of that byte without
    // mapping; anything else needs a code-page-437 character or the script fails. One code point
    // moves the column by one, whatever its UTF-8 length.
    if (*codePoint < 0x20) {
      character = static_cast<std::uint8_t>(*codePoint);
    } else {
      character = UnicodeToCp437(*codePoint);
    }
    if (!character) return fail(startLine, startColumn, "a character the PC keyboard cannot type");
    press(CharacterKey(*character));
    position = next;
    ++column;
  }
  return result;
}

}  // namespace huemill::platform

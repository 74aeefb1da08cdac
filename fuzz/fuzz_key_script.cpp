// Any bytes as a key script. A refused script names its line and column; an accepted one,
// written back out key by key, parses to the same steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_script.h"

namespace {

using namespace huemill::platform;

void Require(bool condition) {
  if (!condition) std::abort();
}

// How a key is written in a script.
std::string KeyText(const Key& key) {
  struct Named {
    Key key;
    const char* text;
  };
  static const Named kNamed[] = {
      {CharacterKey(kReturn), "{Enter}"},   {ExtendedKey(kScanUp), "{Up}"},
      {ExtendedKey(kScanDown), "{Down}"},   {ExtendedKey(kScanLeft), "{Left}"},
      {ExtendedKey(kScanRight), "{Right}"}, {ExtendedKey(kScanHome), "{Home}"},
      {ExtendedKey(kScanEnd), "{End}"},     {ExtendedKey(kScanPgUp), "{PgUp}"},
      {ExtendedKey(kScanPgDn), "{PgDn}"},   {ExtendedKey(kScanIns), "{Ins}"},
      {ExtendedKey(kScanDel), "{Del}"},
  };
  for (const auto& named : kNamed) {
    if (named.key == key) return named.text;
  }
  if (key.IsExtended() && key.scan >= kScanF1 && key.scan < kScanF1 + 10) {
    return "{F" + std::to_string(key.scan - kScanF1 + 1) + "}";
  }
  Require(!key.IsExtended() || key.scan == 0);  // a NUL byte reads as the key 0, 0
  if (key.character == '{') return "{{";
  if (key.character == '}') return "}}";
  std::string text;
  // Control keys as their bytes, but a line break would be skipped: those as their glyphs (◙ ♪).
  if (key.character < 0x20 && key.character != '\n' && key.character != '\r') {
    text += static_cast<char>(key.character);
  } else {
    AppendUtf8(text, Cp437ToUnicode(key.character));
  }
  return text;
}

std::string ScriptText(const ScriptParseResult& parsed) {
  std::string text;
  for (const ScriptStep& step : parsed.steps) {
    switch (step.action) {
      case ScriptAction::PressKey:
        text += KeyText(step.key);
        break;
      case ScriptAction::WriteText:
        text += "{text " + step.path + "}";
        break;
      case ScriptAction::WriteAttributes:
        text += "{attr " + step.path + "}";
        break;
      case ScriptAction::WriteShot:
        text += "{shot " + step.path + "}";
        break;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScriptParseResult parsed = ParseKeyScript(text);
  if (!parsed.error.empty()) {
    Require(parsed.steps.empty() && parsed.error.rfind("line ", 0) == 0 &&
            parsed.error.find(", column ") != std::string::npos);
    return 0;
  }
  for (const ScriptStep& step : parsed.steps) {
    const bool command = step.action != ScriptAction::PressKey;
    Require(command != step.path.empty());
    Require(step.path.find_first_of("}\n") == std::string::npos);
  }
  const ScriptParseResult again = ParseKeyScript(ScriptText(parsed));
  Require(again.error.empty() && again.steps == parsed.steps);
  return 0;
}

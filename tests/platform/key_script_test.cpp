/*
 * Tests ParseKeyScript, which turns a script into steps: literal characters and {Name} keys become
 * PressKey steps, while {text …}, {attr …} and {shot …} become write steps that carry a path. A
 * script with an error yields a message naming its line and column and no steps at all. KeysOf
 * keeps only the pressed keys, so the key cases ignore every other step.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace huemill::platform {
namespace {

std::vector<Key> KeysOf(const ScriptParseResult& result) {
  std::vector<Key> keys;
  for (const auto& step : result.steps) {
    if (step.action == ScriptAction::PressKey) keys.push_back(step.key);
  }
  return keys;
}

TEST(KeyScript, CharactersNamedKeysAndBraces) {
  struct Case {
    std::string script;
    std::vector<Key> keys;
  };
  // Line breaks, LF or CRLF, are skipped rather than typed; key names ignore case ("{enter}");
  // "{{" and "}}" type a brace; and the non-ASCII characters map to the one-byte codes listed.
  const Case cases[] = {
      {"gQ", {CharacterKey('g'), CharacterKey('Q')}},
      {"a\nb\r\n", {CharacterKey('a'), CharacterKey('b')}},
      {"{Enter}{Esc}{Space}{Backspace}{Tab}",
       {CharacterKey(13), CharacterKey(27), CharacterKey(32), CharacterKey(8), CharacterKey(9)}},
      {"{Up}{Down}{Left}{Right}",
       {ExtendedKey(0x48), ExtendedKey(0x50), ExtendedKey(0x4B), ExtendedKey(0x4D)}},
      {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
       {ExtendedKey(0x47), ExtendedKey(0x4F), ExtendedKey(0x49), ExtendedKey(0x51),
        ExtendedKey(0x52), ExtendedKey(0x53)}},
      {"{F1}{F10}", {ExtendedKey(0x3B), ExtendedKey(0x44)}},
      {"{{}}", {CharacterKey('{'), CharacterKey('}')}},
      {"«░é", {CharacterKey(0xAE), CharacterKey(0xB0), CharacterKey(0x82)}},
      {"{enter}", {CharacterKey(13)}},
  };
  for (const auto& c : cases) {
    const auto result = ParseKeyScript(c.script);
    EXPECT_EQ(result.error, "") << c.script;
    EXPECT_EQ(KeysOf(result), c.keys) << c.script;
  }
}

TEST(KeyScript, CommandsKeepTheirPlaceAmongTheKeys) {
  const auto result = ParseKeyScript("x{text a b.txt}{attr a.hex}Q{shot s.png}");
  ASSERT_EQ(result.error, "");
  // A command's path runs from after its word up to the brace, so "a b.txt" keeps its space;
  // command steps carry a default Key.
  const std::vector<ScriptStep> expected = {
      {ScriptAction::PressKey, CharacterKey('x'), ""},
      {ScriptAction::WriteText, Key{}, "a b.txt"},
      {ScriptAction::WriteAttributes, Key{}, "a.hex"},
      {ScriptAction::PressKey, CharacterKey('Q'), ""},
      {ScriptAction::WriteShot, Key{}, "s.png"},
  };
  EXPECT_EQ(result.steps, expected);
}

TEST(KeyScript, ErrorsNameTheirPosition) {
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"x{bogus}", "line 1, column 2: unknown {bogus}"},
      {"ab\ncd{Enter", "line 2, column 3: '{' without its closing '}'"},
      {"a}b", "line 1, column 2: a lone '}' (write }} for the key)"},
      {"{text }", "line 1, column 1: {text} needs a path"},
      {"\xFF", "line 1, column 1: not UTF-8"},
      {"x€", "line 1, column 2: a character the PC keyboard cannot type"},
  };
  for (const auto& c : cases) {
    const auto result = ParseKeyScript(c.script);
    EXPECT_EQ(result.error, c.error) << c.script;
    // An error leaves no steps, not the steps parsed before it.
    EXPECT_TRUE(result.steps.empty()) << c.script;
  }
}

}  // namespace
}  // namespace huemill::platform

#include "hosts/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace huemill::hosts {
namespace {

using platform::CharacterKey;
using platform::ExtendedKey;
using platform::Key;

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x" + std::to_string(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Every key the bytes make, as the terminal host takes them after input has paused.
std::vector<Key> KeysOf(std::string_view bytes) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    const TerminalKeyParse parse = ParseTerminalKey(bytes, true);
    if (parse.consumed == 0) break;  // would loop forever: the test fails below
    if (parse.key) keys.push_back(*parse.key);
    bytes.remove_prefix(parse.consumed);
  }
  if (!bytes.empty()) keys.push_back(Key{0xEE, 0xEE});  // marks bytes left unparsed
  return keys;
}

TEST(TerminalKeys, BytesBecomePcKeys) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"a", {CharacterKey('a')}},
      {"Gy ", {CharacterKey('G'), CharacterKey('y'), CharacterKey(' ')}},
      {"\r", {CharacterKey(13)}},
      {"\n", {CharacterKey(13)}},
      {"\x7f", {CharacterKey(8)}},
      {"\b", {CharacterKey(8)}},
      {"\t", {CharacterKey(9)}},
      {"\x1b", {CharacterKey(27)}},
      {"\x1b\x1b", {CharacterKey(27), CharacterKey(27)}},
      {"\x1bq", {CharacterKey(27), CharacterKey('q')}},
      {std::string("\0a", 2), {CharacterKey('a')}},
      // Cursor keys, normal and application mode, with and without modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {ExtendedKey(0x48), ExtendedKey(0x50), ExtendedKey(0x4D), ExtendedKey(0x4B)}},
      {"\x1bOA\x1bOD", {ExtendedKey(0x48), ExtendedKey(0x4B)}},
      {"\x1b[1;5A", {ExtendedKey(0x48)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF",
       {ExtendedKey(0x47), ExtendedKey(0x4F), ExtendedKey(0x47), ExtendedKey(0x4F)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {ExtendedKey(0x47), ExtendedKey(0x4F), ExtendedKey(0x47), ExtendedKey(0x4F)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {ExtendedKey(0x52), ExtendedKey(0x53), ExtendedKey(0x49), ExtendedKey(0x51)}},
      // Function keys: xterm, vt220, the Linux console.
      {"\x1bOP\x1bOS", {ExtendedKey(0x3B), ExtendedKey(0x3E)}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~",
       {ExtendedKey(0x3B), ExtendedKey(0x3F), ExtendedKey(0x40), ExtendedKey(0x44)}},
      {"\x1b[[A\x1b[[E", {ExtendedKey(0x3B), ExtendedKey(0x3F)}},
      {"\x1bOM", {CharacterKey(13)}},
      // Sequences that are no PC key vanish whole.
      {"\x1b[24~x", {CharacterKey('x')}},
      {"\x1b[200~", {}},
      // UTF-8 text becomes code page 437; what it lacks is dropped.
      {"\xc3\xa9", {CharacterKey(0x82)}},      // é
      {"\xe2\x95\x94", {CharacterKey(0xC9)}},  // ╔
      {"\xc2\xbb", {CharacterKey(0xAF)}},      // »
      {"\xe2\x82\xac"
       "a",
       {CharacterKey('a')}},  // € has no CP437 character
      {"\xff"
       "b",
       {CharacterKey('b')}},  // not UTF-8 at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysOf(c.bytes), c.keys) << Printable(c.bytes);
  }
}

TEST(TerminalKeys, UnfinishedSequencesWaitUntilInputPauses) {
  const std::string cases[] = {"\x1b",  "\x1b[",  "\x1b[1",  "\x1b[1;5",
                               "\x1bO", "\x1b[[", "\xe2\x95"};
  for (const std::string& bytes : cases) {
    const TerminalKeyParse waiting = ParseTerminalKey(bytes, false);
    EXPECT_TRUE(waiting.incomplete) << Printable(bytes);
    EXPECT_EQ(waiting.consumed, 0u) << Printable(bytes);
    const TerminalKeyParse paused = ParseTerminalKey(bytes, true);
    EXPECT_FALSE(paused.incomplete) << Printable(bytes);
    EXPECT_GT(paused.consumed, 0u) << Printable(bytes);
  }
  // Only a lone ESC is a key of its own once input pauses.
  EXPECT_EQ(ParseTerminalKey("\x1b", true).key, CharacterKey(27));
  EXPECT_EQ(ParseTerminalKey("\x1b[", true).key, std::nullopt);
}

TEST(TerminalKeys, LongGarbageAfterEscIsDroppedWithoutWaiting) {
  const std::string bytes = "\x1b[" + std::string(40, '1');
  const TerminalKeyParse parse = ParseTerminalKey(bytes, false);
  EXPECT_FALSE(parse.incomplete);
  EXPECT_GT(parse.consumed, 0u);
}

}  // namespace
}  // namespace huemill::hosts

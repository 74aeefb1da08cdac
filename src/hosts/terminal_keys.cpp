#include "hosts/terminal_keys.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace huemill::hosts {
namespace {

using platform::CharacterKey;
using platform::ExtendedKey;
using platform::Key;

constexpr char kEsc = 0x1B;
// Longer escape sequences are not keys; they are dropped instead of waited for.
constexpr std::size_t kLongestSequence = 16;

// Final letters of "ESC [ …" and "ESC O …" shared by both forms.
std::optional<Key> KeyForFinalLetter(char letter) {
  struct Entry {
    char letter;
    std::uint8_t scan;
  };
  static constexpr std::array<Entry, 10> kTable{{
      {'A', platform::kScanUp},
      {'B', platform::kScanDown},
      {'C', platform::kScanRight},
      {'D', platform::kScanLeft},
      {'H', platform::kScanHome},
      {'F', platform::kScanEnd},
      {'P', platform::kScanF1},
      {'Q', platform::kScanF1 + 1},
      {'R', platform::kScanF1 + 2},
      {'S', platform::kScanF1 + 3},
  }};
  for (const Entry& e : kTable) {
    if (e.letter == letter) return ExtendedKey(e.scan);
  }
  return std::nullopt;
}

// "ESC [ n ~" keys (vt220 and xterm numbering).
std::optional<Key> KeyForTildeNumber(int n) {
  struct Entry {
    int number;
    std::uint8_t scan;
  };
  static constexpr std::array<Entry, 18> kTable{{
      {1, platform::kScanHome},
      {7, platform::kScanHome},
      {2, platform::kScanIns},
      {3, platform::kScanDel},
      {4, platform::kScanEnd},
      {8, platform::kScanEnd},
      {5, platform::kScanPgUp},
      {6, platform::kScanPgDn},
      {11, platform::kScanF1},
      {12, platform::kScanF1 + 1},
      {13, platform::kScanF1 + 2},
      {14, platform::kScanF1 + 3},
      {15, platform::kScanF1 + 4},
      {17, platform::kScanF1 + 5},
      {18, platform::kScanF1 + 6},
      {19, platform::kScanF1 + 7},
      {20, platform::kScanF1 + 8},
      {21, platform::kScanF1 + 9},
  }};
  for (const Entry& e : kTable) {
    if (e.number == n) return ExtendedKey(e.scan);
  }
  return std::nullopt;
}

TerminalKeyParse Incomplete() {
  return TerminalKeyParse{std::nullopt, 0, true};
}

// bytes starts with ESC and has at least two bytes. A sequence still unfinished when input
// pauses is dropped: terminals send a key's sequence in one piece.
TerminalKeyParse ParseEscape(std::string_view bytes, bool inputPaused) {
  const char introducer = bytes[1];
  if (introducer == 'O') {
    if (bytes.size() < 3) return inputPaused ? TerminalKeyParse{std::nullopt, 2} : Incomplete();
    if (bytes[2] == 'M') return {CharacterKey(platform::kReturn), 3};  // keypad Enter
    return {KeyForFinalLetter(bytes[2]), 3};
  }
  if (introducer != '[') {
    // Esc pressed just before another key (or Alt held): the Esc comes first.
    return {CharacterKey(platform::kEscape), 1};
  }
  // The Linux console's F1–F5: ESC [ [ A … E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return inputPaused ? TerminalKeyParse{std::nullopt, 3} : Incomplete();
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') {
      return {ExtendedKey(static_cast<std::uint8_t>(platform::kScanF1 + (letter - 'A'))), 4};
    }
    return {std::nullopt, 4};
  }
  // Control sequence: parameter bytes 30h–3Fh, intermediate bytes 20h–2Fh, a final 40h–7Eh.
  int firstNumber = -1;
  bool inFirstNumber = true;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) {
      const std::size_t used = i + 1;
      if (c == '~') return {KeyForTildeNumber(firstNumber), used};
      return {KeyForFinalLetter(static_cast<char>(c)), used};
    }
    if (c < 0x20 || c > 0x3F || i + 1 >= kLongestSequence) return {std::nullopt, i + 1};
    if (c >= '0' && c <= '9' && inFirstNumber) {
      // Capped: no key has a number of five digits, and more would overflow.
      firstNumber = std::min((firstNumber < 0 ? 0 : firstNumber * 10) + (c - '0'), 99999);
    } else {
      inFirstNumber = false;
    }
  }
  return inputPaused ? TerminalKeyParse{std::nullopt, bytes.size()} : Incomplete();
}

std::size_t Utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

TerminalKeyParse ParseTerminalKey(std::string_view bytes, bool inputPaused) {
  if (bytes.empty()) return Incomplete();
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    if (bytes.size() == 1) {
      return inputPaused ? TerminalKeyParse{CharacterKey(platform::kEscape), 1} : Incomplete();
    }
    return ParseEscape(bytes, inputPaused);
  }
  switch (first) {
    case 0x7F:
    case platform::kBackspace:
      return {CharacterKey(platform::kBackspace), 1};
    case '\r':
    case '\n':
      return {CharacterKey(platform::kReturn), 1};
    case 0:
      return {std::nullopt, 1};  // a NUL byte would read as an extended key
    default:
      break;
  }
  if (first < 0x80) return {CharacterKey(first), 1};

  const std::size_t length = Utf8Length(first);
  if (length == 0) return {std::nullopt, 1};
  if (bytes.size() < length) {
    return inputPaused ? TerminalKeyParse{std::nullopt, bytes.size()} : Incomplete();
  }
  std::size_t position = 0;
  const std::optional<char32_t> codePoint = platform::DecodeUtf8(bytes.substr(0, length), position);
  if (!codePoint) return {std::nullopt, 1};
  const std::optional<std::uint8_t> c = platform::UnicodeToCp437(*codePoint);
  if (!c || *c == 0) return {std::nullopt, length};
  return {CharacterKey(*c), length};
}

}  // namespace huemill::hosts

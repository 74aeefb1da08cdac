// A key as the PC keyboard services deliver it: a character, or a 0 byte and a scan code.
#pragma once

#include <cstdint>

namespace huemill::platform {

struct Key {
  std::uint8_t character = 0;  // code-page-437 character; 0 for an extended key
  std::uint8_t scan = 0;       // scan code of an extended key; 0 otherwise

  bool IsExtended() const { return character == 0; }
  // The last character of the key's code: the scan code for an extended key.
  std::uint8_t LastCharacter() const { return IsExtended() ? scan : character; }
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key CharacterKey(std::uint8_t c) {
  return Key{c, 0};
}
constexpr Key ExtendedKey(std::uint8_t scan) {
  return Key{0, scan};
}

inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kReturn = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kSpace = 32;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kScanF1 = 0x3B;  // F1 … F10 are 3Bh … 44h
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanPgUp = 0x49;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanPgDn = 0x51;
inline constexpr std::uint8_t kScanIns = 0x52;
inline constexpr std::uint8_t kScanDel = 0x53;

// Upper-cases a–z only, as the program compares keys.
constexpr std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace huemill::platform

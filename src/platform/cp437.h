// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace huemill::platform {

// The Unicode code point a code-page-437 character shows (0 → space; controls as their glyphs).
char32_t Cp437ToUnicode(std::uint8_t c);
// The code-page-437 character for a code point, if it has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes one UTF-8 code point from text at position (advancing it); nullopt when malformed.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& position);

}  // namespace huemill::platform

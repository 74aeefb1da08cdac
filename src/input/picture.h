// The work picture and its palette: the shared layout of every input and of "temp.bld".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace huemill::input {

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;
inline constexpr std::size_t kFrameBytes = 64000;  // pixel (c, r) is byte 320 × r + c
inline constexpr std::size_t kPaletteBytes = 768;  // entry i: red, green, blue at 3i … 3i + 2
inline constexpr std::size_t kPaletteBufferBytes =
    802;  // the SourcePalette and room a .PLT may fill

// A WorkFrame: 200 rows of 320 bytes, each an index into the SourcePalette.
using FrameSpan = std::span<std::uint8_t, kFrameBytes>;
using ConstFrameSpan = std::span<const std::uint8_t, kFrameBytes>;
// A SourcePalette: 256 entries of red, green, blue levels 0–63.
using PaletteSpan = std::span<std::uint8_t, kPaletteBytes>;
using ConstPaletteSpan = std::span<const std::uint8_t, kPaletteBytes>;
// The whole PaletteBuffer: the SourcePalette in its first 768 bytes.
using PaletteBufferSpan = std::span<std::uint8_t, kPaletteBufferBytes>;

}  // namespace huemill::input

// A GIF87a of an indexed picture with a full 256-entry colour table: how `huemill import --gif`
// writes the work picture, for the G road to read back exactly.
#pragma once

#include <cstdint>
#include <span>

#include "platform/byte_streams.h"

namespace huemill::output {

// Writes width × height pixels (row-major palette indices) as a GIF87a whose logical screen is
// the image: a global table of 256 entries from palette (6-bit levels, entry i at 3i … 3i + 2,
// each stored as 4v + (v mod 4) so that v >> 2 reads back v), LZW code size 8. Sides are 1–65535;
// pixels holds width × height bytes. A failing sink's error passes through.
void WriteIndexedGif(std::span<const std::uint8_t> pixels, int width, int height,
                     std::span<const std::uint8_t, 768> palette, platform::ByteSink& sink);

}  // namespace huemill::output

// Memory-image files: one block of memory behind a 7-byte header. The format of a .BLD/.PLT
// pair (a WorkFrame and its SourcePalette) and of the working copy "temp.bld".
//
//   offset 0  1 byte   identifier 0xFD (not checked on loading)
//   offset 1  2 bytes  segment the block was saved from (ignored on loading)
//   offset 3  2 bytes  offset of the block in that segment (ignored on loading)
//   offset 5  2 bytes  length of the data that follow
//   offset 7  length   the data
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "input/picture.h"
#include "platform/byte_streams.h"

namespace huemill::input {

inline constexpr std::uint8_t kMemoryImageIdentifier = 0xFD;
inline constexpr std::size_t kMemoryImageHeaderBytes = 7;
// Where the working copy says its block lay: the 256-colour display memory.
inline constexpr std::uint16_t kWorkingCopySegment = 0xA000;
inline constexpr std::uint16_t kWorkingCopyOffset = 0x0000;
// Where an imported picture's .PLT says its block lay: nowhere in particular, as loading ignores
// it; a .BLD says the 256-colour display memory, like the working copy.
inline constexpr std::uint16_t kPaletteSegment = 0x0000;
inline constexpr std::uint16_t kPaletteOffset = 0x0000;

// Loads the data of a memory-image file into place; returns the bytes stored. Error 54 when the
// header is cut short (nothing stored) or the data are shorter than the length field (after
// storing what there was). A length beyond place fills place and the rest is left unread.
std::size_t LoadMemoryImage(platform::ByteSource& source, std::span<std::uint8_t> place);

// Writes block as a memory-image file saved from segment:offset. A block longer than a 16-bit
// length can describe raises error 5 before anything is written.
void SaveMemoryImage(platform::ByteSink& sink, std::span<const std::uint8_t> block,
                     std::uint16_t segment, std::uint16_t offset);

}  // namespace huemill::input

/*
 * Reads and writes one block of memory behind a 7-byte header. Saving fills the header's
 * identifier, segment, offset and length fields from its arguments. Loading reads the header but
 * uses only its little-endian length at bytes 5–6, and raises error 54 when the file runs short.
 */
#include "input/memory_image.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"

namespace huemill::input {

std::size_t LoadMemoryImage(platform::ByteSource& source, std::span<std::uint8_t> place) {
  std::array<std::uint8_t, kMemoryImageHeaderBytes> header{};
  if (platform::ReadFully(source, header) != header.size())
    platform::RaiseError(platform::kBadFileMode);
  // The length is little-endian: bytes 5 and 6 of 0x00 and 0xFA give 64000.
  const std::size_t length = header[5] | header[6] << 8;
  // The length is clipped to place: a 64000-byte length into a 768-byte place reads 768 bytes and
  // leaves the rest of the file unread.
  const std::size_t wanted = std::min(length, place.size());
  const std::size_t stored = platform::ReadFully(source, place.first(wanted));
  if (stored != wanted) platform::RaiseError(platform::kBadFileMode);
  return stored;
}

void SaveMemoryImage(platform::ByteSink& sink, std::span<const std::uint8_t> block,
                     std::uint16_t segment, std::uint16_t offset) {
  if (block.size() > 0xFFFF) platform::RaiseError(platform::kIllegalFunctionCall);
  // This cast cannot truncate, because the check above has already refused any size over 0xFFFF.
  const auto length = static_cast<std::uint16_t>(block.size());
  const std::array<std::uint8_t, kMemoryImageHeaderBytes> header = {
      kMemoryImageIdentifier,
      static_cast<std::uint8_t>(segment & 0xFF),
      static_cast<std::uint8_t>(segment >> 8),
      static_cast<std::uint8_t>(offset & 0xFF),
      static_cast<std::uint8_t>(offset >> 8),
      static_cast<std::uint8_t>(length & 0xFF),
      static_cast<std::uint8_t>(length >> 8),
  };
  sink.Write(header);
  sink.Write(block);
}

}  // namespace huemill::input

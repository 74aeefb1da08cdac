// Memory-image files built byte by byte for tests (.BLD, .PLT, "temp.bld").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace huemill::testing {

// A memory-image header: identifier, segment, offset, length (16-bit fields little-endian).
inline std::vector<std::uint8_t> MemoryImageHeader(std::uint8_t identifier, int segment,
                                                   int offset, int length) {
  return {identifier,
          static_cast<std::uint8_t>(segment & 0xFF),
          static_cast<std::uint8_t>(segment >> 8),
          static_cast<std::uint8_t>(offset & 0xFF),
          static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
}

// The bytes with data appended.
inline std::vector<std::uint8_t> WithData(std::vector<std::uint8_t> bytes,
                                          std::initializer_list<std::uint8_t> data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

}  // namespace huemill::testing

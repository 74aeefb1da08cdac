/*
 * ReadFully repeats reads until out is full or a read returns none. MemorySource serves its span
 * from position_ on, and MemorySink appends each write.
 */
#include "platform/byte_streams.h"

#include <algorithm>
#include <cstring>

namespace huemill::platform {

std::size_t ReadFully(ByteSource& source, std::span<std::uint8_t> out) {
  std::size_t total = 0;
  while (total < out.size()) {
    const std::size_t got = source.Read(out.subspan(total));
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::size_t MemorySource::Read(std::span<std::uint8_t> out) {
  // Capped at what remains, so position_ stops at the end and later reads return 0.
  const std::size_t count = std::min(out.size(), bytes_.size() - position_);
  if (count != 0) std::memcpy(out.data(), bytes_.data() + position_, count);
  position_ += count;
  return count;
}

void MemorySink::Write(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

}  // namespace huemill::platform

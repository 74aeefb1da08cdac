// Test-side builders of GIF image data: a bit packer for hand-made code sequences, a sub-block
// splitter, and a plain LZW encoder for whole pictures. Independent of the decoder under test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace huemill::input::testing {

// Packs codes of given widths least significant bit first.
class BitPacker {
 public:
  BitPacker& Put(int code, int width) {
    for (int bit = 0; bit < width; ++bit) {
      if (bitCount_ % 8 == 0) bytes_.push_back(0);
      if ((code >> bit) & 1) bytes_.back() |= static_cast<std::uint8_t>(1 << (bitCount_ % 8));
      ++bitCount_;
    }
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  long bitCount_ = 0;
};

// Splits data into sub-blocks: the first of firstLength bytes (1–255), the rest of 255; then the
// zero-length terminator when terminate is set.
inline std::vector<std::uint8_t> SubBlocks(std::span<const std::uint8_t> data,
                                           int firstLength = 255, bool terminate = true) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  int length = firstLength;
  while (at < data.size()) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + n));
    at += n;
    length = 255;
  }
  if (terminate) out.push_back(0);
  return out;
}

struct EncodeOptions {
  bool clearWhenFull = true;  // false: keep the full table and go on without a clear code
  bool endCode = true;        // false: the data stop without the end code
};

// GIF LZW: starts with a clear code; the code width grows once the table the reader builds
// (one entry behind the writer's) reaches the width's limit, up to 12 bits.
inline std::vector<std::uint8_t> EncodeLzw(std::span<const std::uint8_t> pixels, int codeSize,
                                           EncodeOptions options = {}) {
  const int clear = 1 << codeSize;
  BitPacker packer;
  std::vector<int> table(4096 * 256, -1);  // (prefix code, pixel) → code
  int next = clear + 2;                    // the writer's next entry
  int width = codeSize + 1;
  int readerNext = clear + 2;  // the reader's next entry
  bool readerFirst = true;     // the reader adds nothing for a first code
  auto emit = [&](int code) {
    packer.Put(code, width);
    if (code == clear) {
      width = codeSize + 1;
      readerNext = clear + 2;
      readerFirst = true;
      return;
    }
    if (readerFirst) {
      readerFirst = false;
      return;
    }
    if (readerNext < 4096) {
      ++readerNext;
      if (readerNext >= (1 << width) && width < 12) ++width;
    }
  };
  auto reset = [&] {
    std::fill(table.begin(), table.end(), -1);
    next = clear + 2;
  };
  emit(clear);
  int prefix = -1;
  for (const std::uint8_t pixel : pixels) {
    if (prefix < 0) {
      prefix = pixel;
      continue;
    }
    int& entry = table[static_cast<std::size_t>(prefix) * 256 + pixel];
    if (entry >= 0) {
      prefix = entry;
      continue;
    }
    emit(prefix);
    if (next < 4096) entry = next++;
    if (next == 4096 && options.clearWhenFull) {
      emit(clear);
      reset();
    }
    prefix = pixel;
  }
  if (prefix >= 0) emit(prefix);
  if (options.endCode) emit(clear + 1);
  return packer.Bytes();
}

}  // namespace huemill::input::testing

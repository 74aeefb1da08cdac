// The 16-colour GIF87a stream: the fixed 72-byte header and the LZW-compressed image data.
// Everything here produces bytes; the caller owns the file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "separation/attribute_palette.h"

namespace huemill::output {

inline constexpr int kGifHeaderBytes = 72;
inline constexpr int kGifCodeSize = 4;  // pixels are attributes 0–15
inline constexpr int kClearCode = 1 << kGifCodeSize;
inline constexpr int kEndCode = kClearCode + 1;
inline constexpr int kFirstFreeCode = kClearCode + 2;
inline constexpr int kFirstCodeWidth = kGifCodeSize + 1;
inline constexpr int kMaxCodeWidth = 12;
inline constexpr int kEncoderTableSize = 1 << kMaxCodeWidth;
inline constexpr std::size_t kSubBlockBytes = 255;
// The image data reach the sink in pieces of this size (the last piece may be shorter).
inline constexpr std::size_t kWritePieceBytes = 65264;
// A piece, the sub-block that is still open when the piece fills, and the closing 00 3B.
inline constexpr std::size_t kOutputBufferBytes = kWritePieceBytes + 1 + kSubBlockBytes + 2;

// The 72 bytes before the image data:
//   0  "GIF87a"              6  screen width        8  screen height
//  10  93h (16-entry global table)                 11  background 0      12  aspect 0
//  13  48 bytes: red, green, blue of attributes 0–15, level v stored as 4v + (v mod 4)
//  61  ','                  62  left 0             64  top 0
//  66  output width W       68  output height H    70  03h               71  code size 4
// Sizes are little-endian and clamped to 0–65535; levels are clamped to 0–63.
std::array<std::uint8_t, kGifHeaderBytes> BuildGifHeader(int screenWidth, int screenHeight,
                                                         int outputWidth, int outputHeight,
                                                         const separation::AttributePalette&);

// The string table. Codes 0–15 are the one-pixel strings. Strings with codes below kRowCodes
// keep their children in a row of 16 codes indexed by the next pixel: the first strings are the
// ones with many children (up to 16 each), and a row finds a child in one step. Later strings
// keep theirs as a child/sibling tree: the first child, then the chain of next-sibling links in
// the order added, a lookup walking at most 16 links. Which store holds a child changes only the
// lookup, never the codes, so the output is that of a plain child/sibling tree.
struct EncoderTable {
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr int kRowCodes = 512;
  std::array<std::uint16_t, kRowCodes * 16> childRow;        // [code × 16 + pixel]: child or kNone
  std::array<std::uint16_t, kEncoderTableSize> firstChild;   // codes ≥ kRowCodes
  std::array<std::uint16_t, kEncoderTableSize> nextSibling;  // children of codes ≥ kRowCodes
  std::array<std::uint8_t, kEncoderTableSize> suffix;        // the last pixel of the string
};

// The state of one EncodeImageData call.
struct GifEncoder {
  EncoderTable table;
  int nextCode = kFirstFreeCode;    // the code the next new string gets; 4096 when full
  int codeWidth = kFirstCodeWidth;  // bits per code, 5–12
  int widthLimit = 1 << kFirstCodeWidth;
  std::uint32_t accumulator = 0;  // bits not yet output, lowest first
  int bitCount = 0;               // how many bits the accumulator holds (at most 7 + 12)
  std::size_t blockCount = 0;     // bytes still free in the open sub-block; 0 = none open
  std::size_t lengthIndex = 0;    // where the open sub-block's length byte is in the buffer
  std::size_t used = 0;           // bytes in the buffer
  platform::ByteSink* sink = nullptr;
  // Sub-blocks not yet written. The open sub-block never straddles a write: a piece goes out
  // only when a new sub-block opens, so the last length byte is still here when it is set.
  std::array<std::uint8_t, kOutputBufferBytes> buffer;
};

namespace detail {

// Writes a full piece when one is waiting, then opens a sub-block (length byte 255 until the
// end shows otherwise).
void OpenSubBlock(GifEncoder& encoder);
// Flushes the accumulator, sets the last sub-block's real length, appends 00 3B and writes out
// everything left.
void FinishImageData(GifEncoder& encoder);

inline void ResetTable(GifEncoder& encoder) {
  std::fill_n(encoder.table.childRow.begin(), kClearCode * 16, EncoderTable::kNone);
  encoder.nextCode = kFirstFreeCode;
  encoder.codeWidth = kFirstCodeWidth;
  encoder.widthLimit = 1 << kFirstCodeWidth;
}

inline void AppendByte(GifEncoder& encoder, std::uint8_t value) {
  if (encoder.blockCount == 0) OpenSubBlock(encoder);
  encoder.buffer[encoder.used++] = value;
  --encoder.blockCount;
}

// Adds a code of the current width above the bits already waiting (GIF order, lowest first);
// complete bytes move out first, so 32 bits always suffice.
inline void PutCode(GifEncoder& encoder, int code) {
  while (encoder.bitCount >= 8) {
    AppendByte(encoder, static_cast<std::uint8_t>(encoder.accumulator));
    encoder.accumulator >>= 8;
    encoder.bitCount -= 8;
  }
  encoder.accumulator |= static_cast<std::uint32_t>(code) << encoder.bitCount;
  encoder.bitCount += encoder.codeWidth;
}

// The slot that holds the child of prefix for the next pixel: the child's code, or kNone at
// the place where a new child is to be linked (the end of the sibling chain).
inline std::uint16_t* ChildSlot(EncoderTable& table, int prefix, int pixel) {
  if (prefix < EncoderTable::kRowCodes) return &table.childRow[prefix * 16 + pixel];
  std::uint16_t* link = &table.firstChild[prefix];
  while (*link != EncoderTable::kNone && table.suffix[*link] != pixel) {
    link = &table.nextSibling[*link];
  }
  return link;
}

// The prefix string followed by pixel has no code yet (slot is its empty ChildSlot): store it
// when a code below 4096 is left, output the prefix, then widen the codes or start a new table.
inline void AddStringAndOutput(GifEncoder& encoder, std::uint16_t* slot, int prefix, int pixel) {
  const int code = encoder.nextCode;
  if (code < kEncoderTableSize) {
    *slot = static_cast<std::uint16_t>(code);
    if (code < EncoderTable::kRowCodes) {
      std::fill_n(encoder.table.childRow.begin() + code * 16, 16, EncoderTable::kNone);
    }
    encoder.table.firstChild[code] = EncoderTable::kNone;
    encoder.table.nextSibling[code] = EncoderTable::kNone;
    encoder.table.suffix[code] = static_cast<std::uint8_t>(pixel);
    ++encoder.nextCode;
  }
  PutCode(encoder, prefix);
  if (code >= encoder.widthLimit) {
    if (encoder.codeWidth < kMaxCodeWidth) {
      ++encoder.codeWidth;
      encoder.widthLimit <<= 1;
    } else {
      PutCode(encoder, kClearCode);
      ResetTable(encoder);
    }
  }
}

}  // namespace detail

// Writes the image data that follow the header: data sub-blocks of LZW codes for the W × H
// pixels taken row by row (readPixel(x, y) gives an attribute; only its low four bits count),
// then the block terminator 00 and the trailer 3Bh. Codes start at 5 bits after a clear code
// and grow to 12; a full table is followed by a clear code. The end code is one bit wider when
// the last output filled the current width, as every GIF decoder then expects. W or H of 0 (or
// below) gives an empty image: the clear code and the end code. A failing sink's error passes
// through.
template <typename PixelReader>
void EncodeImageData(PixelReader&& readPixel, int width, int height, platform::ByteSink& sink) {
  // One allocation per file, none per pixel; freed on every way out.
  const auto state = std::make_unique<GifEncoder>();
  GifEncoder& encoder = *state;
  encoder.sink = &sink;
  detail::ResetTable(encoder);
  detail::PutCode(encoder, kClearCode);
  if (width > 0 && height > 0) {
    int prefix = readPixel(0, 0) & 15;
    for (int y = 0; y < height; ++y) {
      for (int x = y == 0 ? 1 : 0; x < width; ++x) {
        const int pixel = readPixel(x, y) & 15;
        std::uint16_t* slot = detail::ChildSlot(encoder.table, prefix, pixel);
        if (*slot != EncoderTable::kNone) {
          prefix = *slot;
          continue;
        }
        detail::AddStringAndOutput(encoder, slot, prefix, pixel);
        prefix = pixel;
      }
    }
    detail::PutCode(encoder, prefix);
    // A decoder adds one more string on reading that prefix; if the table then reaches the
    // width limit it reads the end code one bit wider.
    if (encoder.nextCode == encoder.widthLimit && encoder.codeWidth < kMaxCodeWidth) {
      ++encoder.codeWidth;
    }
  }
  detail::PutCode(encoder, kEndCode);
  detail::FinishImageData(encoder);
}

}  // namespace huemill::output

// The 16-colour GIF87a stream: the fixed 72-byte header and the LZW-compressed image data.
// Everything here produces bytes; the caller owns the file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/byte_streams.h"
#include "separation/attribute_palette.h"

namespace huemill::output {

inline constexpr int kGifHeaderBytes = 72;
inline constexpr int kGifCodeSize = 4;  // pixels are attributes 0–15
inline constexpr int kClearCode = 1 << kGifCodeSize;
inline constexpr int kEndCode = kClearCode + 1;
inline constexpr int kFirstFreeCode = kClearCode + 2;
inline constexpr int kFirstCodeWidth = kGifCodeSize + 1;
inline constexpr int kMaxCodeWidth = 12;
inline constexpr int kMaxCodes = 1 << kMaxCodeWidth;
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

// Gives a picture row by row to the encoder.
class PixelRows {
 public:
  virtual ~PixelRows() = default;
  // The attributes of row y's width pixels, left to right; only their low four bits count.
  // Valid until the next call. Rows are asked for once each, top to bottom.
  virtual const std::uint8_t* Row(int y) = 0;
};

// Writes the image data that follow the header: data sub-blocks of LZW codes for the W × H
// pixels taken row by row, then the block terminator 00 and the trailer 3Bh. Codes start at 5
// bits after a clear code and grow to 12; a string that finds the table full (code 4096) is
// output in 12 bits and followed by a clear code in 12 bits. The end code is one bit wider when
// the last output filled the current width, as every GIF decoder then expects. W or H of 0 (or
// below) gives an empty image: the clear code and the end code. The bytes reach the sink in
// pieces of kWritePieceBytes (the last piece may be shorter). A failing sink's error passes
// through. Makes one allocation of about 200 KB per call and none per pixel.
void EncodeImageRows(PixelRows& rows, int width, int height, platform::ByteSink& sink);

namespace detail {

// The pixels of a reader readPixel(x, y), collected a row at a time.
template <typename PixelReader>
class ReaderRows final : public PixelRows {
 public:
  ReaderRows(PixelReader& readPixel, int width)
      : readPixel_(readPixel), row_(static_cast<std::size_t>(std::max(width, 0))) {}
  const std::uint8_t* Row(int y) override {
    for (std::size_t x = 0; x < row_.size(); ++x) {
      row_[x] = static_cast<std::uint8_t>(readPixel_(static_cast<int>(x), y));
    }
    return row_.data();
  }

 private:
  PixelReader& readPixel_;
  std::vector<std::uint8_t> row_;
};

}  // namespace detail

// EncodeImageRows for pixels given one at a time: readPixel(x, y) is an attribute (only its low
// four bits count), asked for once per pixel in row order.
template <typename PixelReader>
void EncodeImageData(PixelReader&& readPixel, int width, int height, platform::ByteSink& sink) {
  detail::ReaderRows<std::remove_reference_t<PixelReader>> rows(readPixel, width);
  EncodeImageRows(rows, width, height, sink);
}

}  // namespace huemill::output

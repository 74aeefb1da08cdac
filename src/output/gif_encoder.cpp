#include "output/gif_encoder.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace huemill::output {
namespace {

void PutWord(std::array<std::uint8_t, kGifHeaderBytes>& header, int offset, int value) {
  const int clamped = std::clamp(value, 0, 0xFFFF);
  header[offset] = static_cast<std::uint8_t>(clamped & 0xFF);
  header[offset + 1] = static_cast<std::uint8_t>(clamped >> 8);
}

// A 6-bit level as an 8-bit colour byte: 0, 21, 42, 63 become 0, 85, 170, 255.
std::uint8_t EightBitLevel(int level) {
  const int v = std::clamp(level, 0, 63);
  return static_cast<std::uint8_t>(4 * v + v % 4);
}

void WritePiece(GifEncoder& encoder) {
  encoder.sink->Write(std::span<const std::uint8_t>(encoder.buffer.data(), kWritePieceBytes));
  encoder.used -= kWritePieceBytes;
  std::memmove(encoder.buffer.data(), encoder.buffer.data() + kWritePieceBytes, encoder.used);
}

}  // namespace

std::array<std::uint8_t, kGifHeaderBytes> BuildGifHeader(
    int screenWidth, int screenHeight, int outputWidth, int outputHeight,
    const separation::AttributePalette& palette) {
  std::array<std::uint8_t, kGifHeaderBytes> header{};
  constexpr std::array<std::uint8_t, 6> kSignature = {'G', 'I', 'F', '8', '7', 'a'};
  std::copy(kSignature.begin(), kSignature.end(), header.begin());
  PutWord(header, 6, screenWidth);
  PutWord(header, 8, screenHeight);
  header[10] = 0x93;  // global table, 2 bits per primary, unsorted, 16 entries
  header[11] = 0;     // background attribute
  header[12] = 0;     // no aspect ratio
  for (int attribute = 0; attribute < 16; ++attribute) {
    header[13 + 3 * attribute] = EightBitLevel(palette.red[attribute]);
    header[14 + 3 * attribute] = EightBitLevel(palette.green[attribute]);
    header[15 + 3 * attribute] = EightBitLevel(palette.blue[attribute]);
  }
  header[61] = ',';
  PutWord(header, 62, 0);
  PutWord(header, 64, 0);
  PutWord(header, 66, outputWidth);
  PutWord(header, 68, outputHeight);
  header[70] = 0x03;  // no local table, not interlaced
  header[71] = kGifCodeSize;
  return header;
}

namespace detail {

void OpenSubBlock(GifEncoder& encoder) {
  // Every sub-block in the buffer is full here, so the piece carries only final bytes.
  if (encoder.used >= kWritePieceBytes) WritePiece(encoder);
  encoder.lengthIndex = encoder.used;
  encoder.buffer[encoder.used++] = static_cast<std::uint8_t>(kSubBlockBytes);
  encoder.blockCount = kSubBlockBytes;
}

void FinishImageData(GifEncoder& encoder) {
  while (encoder.bitCount > 0) {
    AppendByte(encoder, static_cast<std::uint8_t>(encoder.accumulator));
    encoder.accumulator >>= 8;
    encoder.bitCount -= 8;
  }
  encoder.bitCount = 0;
  // The clear code always opened a sub-block.
  encoder.buffer[encoder.lengthIndex] =
      static_cast<std::uint8_t>(kSubBlockBytes - encoder.blockCount);
  encoder.blockCount = 0;
  encoder.buffer[encoder.used++] = 0x00;  // block terminator
  encoder.buffer[encoder.used++] = 0x3B;  // trailer
  if (encoder.used > kWritePieceBytes) WritePiece(encoder);
  encoder.sink->Write(std::span<const std::uint8_t>(encoder.buffer.data(), encoder.used));
  encoder.used = 0;
}

}  // namespace detail
}  // namespace huemill::output

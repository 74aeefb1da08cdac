#include "output/pcx_encoder.h"

#include <algorithm>

namespace huemill::output {
namespace {

void PutWord(std::array<std::uint8_t, kPcxHeaderBytes>& header, int offset, int value) {
  const int clamped = std::clamp(value, 0, 0xFFFF);
  header[offset] = static_cast<std::uint8_t>(clamped & 0xFF);
  header[offset + 1] = static_cast<std::uint8_t>(clamped >> 8);
}

}  // namespace

std::array<std::uint8_t, kPcxHeaderBytes> BuildPcxHeader(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::array<std::uint8_t, kPcxHeaderBytes> header{};
  header[0] = 0x0A;  // manufacturer
  header[1] = 2;     // version
  header[2] = 1;     // run-length encoding
  header[3] = 1;     // bits per pixel
  PutWord(header, 4, 0);
  PutWord(header, 6, 0);
  PutWord(header, 8, width - 1);
  PutWord(header, 10, height - 1);
  // The resolution fields hold the picture size in pixels, not dots per inch.
  PutWord(header, 12, width);
  PutWord(header, 14, height);
  // Colour map: entry 0 black, so a set bit shows white.
  std::fill(header.begin() + 16 + 3, header.begin() + 64, 0xFF);
  header[65] = 1;  // planes
  PutWord(header, 66, PcxRowBytes(width));
  return header;
}

std::size_t EncodePcxRow(std::span<const std::uint8_t> row, std::span<std::uint8_t> out) {
  std::size_t written = 0;
  std::size_t start = 0;
  while (start < row.size() && written + 2 <= out.size()) {
    const std::uint8_t value = row[start];
    std::size_t end = start + 1;
    while (end < row.size() && row[end] == value && end - start < kPcxMaxRun) ++end;
    out[written++] = static_cast<std::uint8_t>(0xC0 + (end - start));
    out[written++] = value;
    start = end;
  }
  return written;
}

}  // namespace huemill::output

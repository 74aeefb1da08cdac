// One-bit PCX plane files: the 128-byte header and the run-length rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace huemill::output {

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr int kPcxMaxRun = 63;
// The widest screen is 2048 pixels: 256 packed bytes a row, at most two bytes each encoded.
inline constexpr int kPcxMaxWidth = 2048;
inline constexpr int kPcxMaxRowBytes = kPcxMaxWidth / 8;
inline constexpr int kPcxMaxEncodedRowBytes = 2 * kPcxMaxRowBytes;

// Bytes of one packed row: 8 pixels a byte, a partial last byte padded with zero bits.
constexpr int PcxRowBytes(int width) {
  return (width + 7) / 8;
}

// The header of a one-bit picture W × H (little-endian words):
//   0  0Ah manufacturer   1  version 2        2  encoding 1 (runs)   3  1 bit per pixel
//   4  x min 0            6  y min 0          8  x max W − 1        10  y max H − 1
//  12  W                 14  H               16  colour map: entry 0 black, 1–15 white
//  64  0                 65  1 plane         66  bytes per row      68  60 bytes of 0
// W and H are taken as at least 1.
std::array<std::uint8_t, kPcxHeaderBytes> BuildPcxHeader(int width, int height);

// Encodes a packed row as runs of equal bytes, at most 63 each and never past the row's end;
// every run, even of one byte, becomes C0h + length followed by the byte. Returns the bytes
// written to out; out needs 2 × row.size() bytes, and runs that do not fit are left out.
std::size_t EncodePcxRow(std::span<const std::uint8_t> row, std::span<std::uint8_t> out);

}  // namespace huemill::output

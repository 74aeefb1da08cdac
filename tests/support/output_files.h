// Shared pieces of the file-level output tests: file reading, a picture in the planes, a console
// that watches the screen, and a plain reader of one-bit PCX files.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "support/temp_dir.h"

namespace huemill::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Every entry of a directory, hidden ones included.
inline std::set<std::string> EntriesOf(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Fills all four planes (every offset) with pseudo-random bits.
inline void FillPlanesWithNoise(display::DisplayAdapter& adapter, std::uint32_t seed) {
  for (int n = 0; n < 4; ++n) {
    for (auto& byte : adapter.Plane(n)) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      byte = static_cast<std::uint8_t>(seed >> 24);
    }
  }
}

// The attributes of the top-left width × height pixels, row-major.
inline Bytes PixelsOf(const display::DisplayAdapter& adapter, int width, int height) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<std::uint8_t>(adapter.PixelAt(x, y)));
  }
  return pixels;
}

// A one-bit PCX file read back: rows of packed bytes and what follows them.
struct PcxPlane {
  Bytes header;
  std::vector<Bytes> rows;
  Bytes trailing;     // bytes after the last row
  std::string error;  // empty when every row decoded within its own length
};

// Reads height rows of rowBytes bytes each; a run must be C0h + 1…63 and stay inside its row.
inline PcxPlane ReadPcxPlane(const Bytes& file, int rowBytes, int height) {
  PcxPlane plane;
  if (file.size() < 128) {
    plane.error = "shorter than the header";
    return plane;
  }
  plane.header.assign(file.begin(), file.begin() + 128);
  std::size_t at = 128;
  for (int y = 0; y < height; ++y) {
    Bytes row;
    while (row.size() < static_cast<std::size_t>(rowBytes)) {
      if (at + 2 > file.size()) {
        plane.error = "data end in row " + std::to_string(y);
        return plane;
      }
      const int count = file[at] - 0xC0;
      if (count < 1 || count > 63 || row.size() + count > static_cast<std::size_t>(rowBytes)) {
        plane.error = "bad run at byte " + std::to_string(at) + " in row " + std::to_string(y);
        return plane;
      }
      row.insert(row.end(), count, file[at + 1]);
      at += 2;
    }
    plane.rows.push_back(row);
  }
  plane.trailing.assign(file.begin() + at, file.end());
  return plane;
}

// The packed row a plane file must hold: bit 7 − (x mod 8) of byte x ÷ 8 set when the attribute
// of pixel x has the plane's bit.
inline Bytes ExpectedPlaneRow(const Bytes& pixels, int width, int y, int attributeBit) {
  Bytes row((width + 7) / 8, 0);
  for (int x = 0; x < width; ++x) {
    if (pixels[static_cast<std::size_t>(y) * width + x] & attributeBit)
      row[x / 8] |= 0x80 >> (x % 8);
  }
  return row;
}

}  // namespace huemill::testing

// The storage allocated once at start-up and kept for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "input/picture.h"

namespace huemill::shell {

struct RunBuffers {
  // SourcePalette in its first 768 bytes (a .PLT may fill up to 802).
  std::array<std::uint8_t, 802> paletteBuffer{};
  // Source row → WorkFrame row while a GIF is resampled.
  std::array<std::uint16_t, 1025> rowMap{};
  // The WorkFrame in its first 64000 bytes; later the Laboratory's screen snapshot.
  std::array<std::uint8_t, 64010> workFrame{};
  // The decoder's file buffer (61440 bytes used).
  std::array<std::uint8_t, 64010> readBuffer{};
  // The LZW string table while a GIF is decoded; afterwards the working copy of every pass.
  std::array<std::uint8_t, 64010> stringTable{};
  // Source column → WorkFrame column while decoding; afterwards screen column → WorkFrame column.
  std::array<std::uint16_t, 2049> columnMap{};

  input::PaletteSpan Palette() { return input::PaletteSpan(paletteBuffer.data(), 768); }
  input::FrameSpan Frame() { return input::FrameSpan(workFrame.data(), 64000); }
  input::FrameSpan WorkingCopy() { return input::FrameSpan(stringTable.data(), 64000); }
};

}  // namespace huemill::shell

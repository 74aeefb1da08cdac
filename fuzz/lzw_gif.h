// GIF files whose image data are real LZW (codes growing to 12 bits, clear codes when the
// table is full), for the seed corpus and the whole-program target's pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "input/lzw_streams.h"
#include "support/gif_builder.h"

namespace huemill::fuzz {

using Bytes = std::vector<std::uint8_t>;
using testing::GifPicture;

// Pixels that repeat enough to grow long strings, with a little noise so the table fills.
inline Bytes Pixels(int width, int height, int colours, std::uint32_t noise) {
  Bytes pixels(static_cast<std::size_t>(width * height));
  std::uint32_t state = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const int value =
          (x / 4 + y / 3) + ((state >> 16) % 100 < noise ? static_cast<int>(state >> 24) : 0);
      pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(value % colours);
    }
  }
  return pixels;
}

// A GIF whose image data are real LZW (codes growing to 12 bits, clear codes when full).
struct LzwGif {
  int screenWidth, screenHeight, bits;
  int left, top, width, height;
  std::uint8_t imageFlags;  // 40h interlaced, 80h | size: a local colour table
  bool globalTable;
  std::uint32_t noise;  // percent of noisy pixels
};

inline Bytes BuildLzwGif(const LzwGif& g) {
  GifPicture header;
  header.screenWidth = g.screenWidth;
  header.screenHeight = g.screenHeight;
  header.bits = g.bits;
  header.globalTable = g.globalTable;
  header.withImage = false;
  Bytes file = huemill::testing::BuildGif(header);
  file.pop_back();  // the trailer
  file.push_back(',');
  for (int value : {g.left, g.top, g.width, g.height}) huemill::testing::PutWord(file, value);
  file.push_back(g.imageFlags);
  if (g.imageFlags & 0x80) {
    const int entries = 2 << (g.imageFlags & 7);
    for (int i = 0; i < 3 * entries; ++i) file.push_back(static_cast<std::uint8_t>(255 - i));
  }
  const int codeSize = g.bits < 2 ? 2 : g.bits;
  file.push_back(static_cast<std::uint8_t>(codeSize));
  const Bytes pixels = Pixels(g.width, g.height, 1 << g.bits, g.noise);
  const auto data = huemill::input::testing::EncodeLzw(pixels, codeSize);
  const auto blocks = huemill::input::testing::SubBlocks(data);
  file.insert(file.end(), blocks.begin(), blocks.end());
  file.push_back(';');
  return file;
}

}  // namespace huemill::fuzz

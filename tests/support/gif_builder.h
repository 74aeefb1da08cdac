// Builds small GIF files for tests, field by field. The image data are coded with literal codes
// only (a clear code before the table could grow the code width), which every decoder reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huemill::testing {

struct GifPicture {
  std::string version = "87a";
  int screenWidth = 320;
  int screenHeight = 200;
  int bits = 8;  // colours = 2^bits (1–8)
  bool globalTable = true;
  std::vector<std::uint8_t> palette;      // 3 × 2^bits bytes; empty: a grey ramp
  std::vector<std::uint8_t> beforeImage;  // bytes between the table and the image separator
  int left = 0, top = 0;
  int width = -1, height = -1;       // -1: the screen size
  bool interlaced = false;           // the pixels are then given in interlaced row order
  std::vector<std::uint8_t> pixels;  // width × height indices
  bool withImage = true;
};

// A 320 × 200 picture of random pixels from a seed (and, when asked, a random 256-colour
// palette, else the grey ramp): dithered planes that do not compress.
inline GifPicture NoisyGifPicture(std::uint32_t seed, bool randomPalette = false) {
  GifPicture gif;
  std::uint32_t state = seed;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(state >> 16);
  };
  gif.pixels.resize(320 * 200);
  for (auto& p : gif.pixels) p = next();
  if (randomPalette) {
    gif.palette.resize(768);
    for (auto& level : gif.palette) level = next();
  }
  return gif;
}

inline void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline std::vector<std::uint8_t> LiteralLzw(const std::vector<std::uint8_t>& pixels, int codeSize) {
  const int clear = 1 << codeSize;
  const int width = codeSize + 1;
  std::vector<std::uint8_t> data;
  std::uint32_t accumulator = 0;
  int bitCount = 0;
  auto put = [&](int code) {
    accumulator |= static_cast<std::uint32_t>(code) << bitCount;
    bitCount += width;
    while (bitCount >= 8) {
      data.push_back(static_cast<std::uint8_t>(accumulator & 0xFF));
      accumulator >>= 8;
      bitCount -= 8;
    }
  };
  // After a clear the reader adds an entry for every code but the first; a clear before the
  // table reaches the next width keeps every code codeSize + 1 bits wide.
  const int codesPerClear = clear - 2;
  int sinceClear = codesPerClear;
  for (std::uint8_t pixel : pixels) {
    if (sinceClear == codesPerClear) {
      put(clear);
      sinceClear = 0;
    }
    put(pixel & (clear - 1));
    ++sinceClear;
  }
  put(clear + 1);
  if (bitCount > 0) data.push_back(static_cast<std::uint8_t>(accumulator & 0xFF));
  std::vector<std::uint8_t> blocks;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    blocks.push_back(static_cast<std::uint8_t>(n));
    blocks.insert(blocks.end(), data.begin() + static_cast<long>(at),
                  data.begin() + static_cast<long>(at + n));
  }
  blocks.push_back(0);
  return blocks;
}

inline std::vector<std::uint8_t> BuildGif(const GifPicture& p) {
  std::vector<std::uint8_t> out;
  for (const char c : "GIF" + p.version) out.push_back(static_cast<std::uint8_t>(c));
  PutWord(out, p.screenWidth);
  PutWord(out, p.screenHeight);
  out.push_back(static_cast<std::uint8_t>((p.globalTable ? 0x80 : 0) | (p.bits - 1)));
  out.push_back(0);  // background colour
  out.push_back(0);  // aspect
  const int colours = 1 << p.bits;
  if (p.globalTable) {
    for (int i = 0; i < 3 * colours; ++i) {
      out.push_back(p.palette.empty() ? static_cast<std::uint8_t>(i / 3 * 255 / (colours - 1))
                                      : p.palette[static_cast<std::size_t>(i)]);
    }
  }
  out.insert(out.end(), p.beforeImage.begin(), p.beforeImage.end());
  if (p.withImage) {
    const int width = p.width < 0 ? p.screenWidth : p.width;
    const int height = p.height < 0 ? p.screenHeight : p.height;
    out.push_back(',');
    PutWord(out, p.left);
    PutWord(out, p.top);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(p.interlaced ? 0x40 : 0x00);
    const int codeSize = p.bits < 2 ? 2 : p.bits;
    out.push_back(static_cast<std::uint8_t>(codeSize));
    const auto data = LiteralLzw(p.pixels, codeSize);
    out.insert(out.end(), data.begin(), data.end());
  }
  out.push_back(';');
  return out;
}

}  // namespace huemill::testing

// The work picture's 256-colour GIF87a read back by the program's own GIF reader: the same
// indices and palette levels for pictures that keep the LZW table small, fill it, and clear it.
#include "output/indexed_gif.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "input/gif_reader.h"
#include "input/lzw_decoder.h"

namespace huemill::output {
namespace {

using Frame = std::array<std::uint8_t, input::kFrameBytes>;
using Palette = std::array<std::uint8_t, input::kPaletteBytes>;

// Fills a 320 × 200 frame row by row from the callback, passing one seed through every call so
// that a noise callback draws one continuing sequence in that order.
Frame Paint(const std::function<int(int, int, std::uint32_t&)>& at) {
  Frame frame{};
  std::uint32_t seed = 12345;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      frame[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(at(x, y, seed));
  }
  return frame;
}

// One linear congruential step; bits 16 to 23 of the new seed become an index in 0..255.
int Noise(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<int>(seed >> 16) & 255;
}

TEST(IndexedGifTest, TheProgramsReaderGetsThePictureBack) {
  struct Case {
    const char* what;
    Frame frame;
  };
  const std::vector<Case> cases = {
      {"one colour: long strings, codes growing to 12 bits",
       Paint([](int, int, auto&) { return 7; })},
      {"noise of 256 colours: the table fills and is cleared again and again",
       Paint([](int, int, std::uint32_t& seed) { return Noise(seed); })},
      {"a gradient with the whole palette",
       Paint([](int x, int y, auto&) { return (x + y) & 255; })},
      {"few colours in blocks", Paint([](int x, int y, auto&) { return (x / 40 + y / 25) % 3; })},
  };
  // Each palette byte is (i × 5) mod 64, which keeps it within 0..63; for example i = 13 gives 65
  // mod 64 = 1.
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>((i * 5) % 64);
  for (const Case& c : cases) {
    platform::MemorySink sink;
    // The frame goes to memory and is then read back through the program's own header reader and
    // image-block reader.
    WriteIndexedGif(c.frame, 320, 200, palette, sink);
    platform::MemorySource source(sink.Bytes());
    Palette readPalette{};
    const input::GifHeader header = input::ReadGifHeader(source, readPalette);
    ASSERT_EQ(header.refusal, "") << c.what;
    EXPECT_EQ(header.screen, (input::GifScreen{320, 200, 256})) << c.what;
    EXPECT_EQ(readPalette, palette) << c.what;

    Frame decoded{};
    // Pixels the decoder never writes stay 0xEE and show up as differences, unless the frame also
    // holds 0xEE there.
    decoded.fill(0xEE);
    std::vector<std::uint8_t> table(64010), buffer(64010);
    input::LzwDecoder decoder;
    decoder.SetDecodeTarget(decoded, true, table, buffer);
    ASSERT_EQ(input::ReadImageBlock(source, decoder, readPalette), "") << c.what;
    EXPECT_EQ(decoded, c.frame) << c.what;
    // The stream must end with 0x3B, the GIF trailer.
    EXPECT_EQ(sink.Bytes().back(), 0x3B) << c.what;
  }
}

}  // namespace
}  // namespace huemill::output

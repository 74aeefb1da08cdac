#include "output/gif_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/gif_reference.h"

namespace huemill::output {
namespace {

using testing::DecodedImage;
using testing::DecodeImageData;
using testing::EncodeImageDataPlainly;
using testing::ReadCode;

// Keeps every write as one piece.
class RecordingSink : public platform::ByteSink {
 public:
  void Write(std::span<const std::uint8_t> bytes) override {
    pieces.emplace_back(bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> Joined() const {
    std::vector<std::uint8_t> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }
  std::vector<std::vector<std::uint8_t>> pieces;
};

// A picture of attributes, row-major.
struct Picture {
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
};

std::vector<std::uint8_t> Encode(const Picture& picture, RecordingSink& sink) {
  EncodeImageData(
      [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y) * picture.width + x]; },
      picture.width, picture.height, sink);
  return sink.Joined();
}

std::vector<std::uint8_t> Encode(const Picture& picture) {
  RecordingSink sink;
  return Encode(picture, sink);
}

std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

Picture Noise(int width, int height, std::uint32_t seed) {
  Picture picture{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (auto& pixel : picture.pixels) pixel = static_cast<std::uint8_t>(NextRandom(seed) >> 28);
  return picture;
}

Picture Solid(int width, int height, std::uint8_t attribute) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, attribute)};
}

Picture Gradient(int width, int height) {
  Picture picture{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels[y * width + x] = ((x + 2 * y) / 7) % 16;
  }
  return picture;
}

// Dithered-looking: mostly one attribute with scattered others, as the renderer's planes give.
Picture Speckle(int width, int height, std::uint32_t seed) {
  Picture picture = Solid(width, height, 6);
  for (auto& pixel : picture.pixels) {
    const std::uint32_t r = NextRandom(seed);
    if ((r & 7) == 0) pixel = static_cast<std::uint8_t>(r >> 28);
  }
  return picture;
}

// Like the renderer's planes of a photograph: four smooth fields, each dithered by error
// diffusion into one bit of the attribute.
Picture DitheredPhoto(int width, int height, std::uint32_t seed) {
  Picture picture{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  const double phase = (seed % 97) * 0.1;
  for (int bit = 0; bit < 4; ++bit) {
    std::vector<double> error(static_cast<std::size_t>(width) + 2, 0.0);
    std::vector<double> below(static_cast<std::size_t>(width) + 2, 0.0);
    for (int y = 0; y < height; ++y) {
      double right = 0;
      for (int x = 0; x < width; ++x) {
        const double u = x / 97.0 + bit + phase;
        const double v = y / 61.0 - bit * 0.7;
        const double field =
            0.5 + 0.3 * std::sin(u + 0.8 * std::sin(v)) + 0.2 * std::cos(1.7 * v - 0.4 * u);
        const double value = field + right + error[x + 1];
        const bool set = value >= 0.5;
        const double e = value - (set ? 1.0 : 0.0);
        right = e * 7 / 16;
        below[x] += e * 3 / 16;
        below[x + 1] += e * 5 / 16;
        below[x + 2] += e * 1 / 16;
        if (set) picture.pixels[static_cast<std::size_t>(y) * width + x] |= 1 << bit;
      }
      error.swap(below);
      std::fill(below.begin(), below.end(), 0.0);
    }
  }
  return picture;
}

TEST(GifHeader, Example640x350) {
  separation::AttributePalette palette;
  palette.red[3] = 63;
  palette.green[3] = 21;
  palette.blue[3] = 0;
  const auto header = BuildGifHeader(640, 350, 640, 350, palette);
  const std::vector<std::uint8_t> expectedStart = {'G',  'I',  'F',  '8',  '7', 'a',
                                                   0x80, 0x02, 0x5E, 0x01,  // screen 640 × 350
                                                   0x93, 0x00, 0x00};  // flags, background, aspect
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.begin() + 13), expectedStart);
  EXPECT_EQ(header[13 + 9], 0xFF);  // attribute 3 red 63
  EXPECT_EQ(header[14 + 9], 0x55);  // green 21
  EXPECT_EQ(header[15 + 9], 0x00);  // blue 0
  const std::vector<std::uint8_t> expectedDescriptor = {',',  0,    0,    0,
                                                        0,  // separator, left, top
                                                        0x80, 0x02, 0x5E, 0x01,  // 640 × 350
                                                        0x03, 0x04};             // flags, code size
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 61, header.end()), expectedDescriptor);
}

TEST(GifHeader, ColourTableLevelsAndSizes) {
  separation::AttributePalette palette;
  // {level, expected byte}: 4v + (v mod 4); out-of-range levels clamp to 0–63.
  const std::vector<std::pair<int, int>> levels = {{0, 0},    {1, 5},    {21, 85}, {42, 170},
                                                   {62, 250}, {63, 255}, {-4, 0},  {80, 255}};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    palette.red[i] = static_cast<std::int16_t>(levels[i].first);
    palette.green[15 - i] = static_cast<std::int16_t>(levels[i].first);
    palette.blue[i + 8] = static_cast<std::int16_t>(levels[i].first);
  }
  const auto header = BuildGifHeader(2048, 1536, 1600, 1200, palette);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(levels[i].first));
    EXPECT_EQ(header[13 + 3 * i], levels[i].second);
    EXPECT_EQ(header[14 + 3 * (15 - i)], levels[i].second);
    EXPECT_EQ(header[15 + 3 * (i + 8)], levels[i].second);
  }
  EXPECT_EQ(header[6] | header[7] << 8, 2048);
  EXPECT_EQ(header[8] | header[9] << 8, 1536);
  EXPECT_EQ(header[66] | header[67] << 8, 1600);
  EXPECT_EQ(header[68] | header[69] << 8, 1200);
}

TEST(GifImageData, OnePixelByHand) {
  // Codes 16 (clear), 5 (the pixel), 17 (end), 5 bits each, lowest bit first:
  // byte 0 = 10000 + low three bits of 5 (101) = 1011 0000, byte 1 = 00 + 10001 << 2 = 0100 0100.
  const std::vector<std::uint8_t> expected = {0x02, 0xB0, 0x44, 0x00, 0x3B};
  EXPECT_EQ(Encode(Solid(1, 1, 5)), expected);
}

TEST(GifImageData, EmptyPictureIsClearAndEnd) {
  // Clear 16 and end 17 in 5 bits: 10000, 10001 → 0011 0000, 0000 0010.
  const std::vector<std::uint8_t> expected = {0x02, 0x30, 0x02, 0x00, 0x3B};
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 350}, {640, 0}, {0, 0}, {-8, 5}}) {
    EXPECT_EQ(Encode(Picture{w, h, {}}), expected) << w << " x " << h;
  }
}

TEST(GifImageData, SingleAttributeRunsAndFirstWidthGrowth) {
  // 121 pixels of attribute 9: outputs of 1, 2, … 15 pixels (codes 9, 18 … 31) cover 120 of
  // them, the 15th assigning code 32, after which codes are 6 bits; the last pixel and the end
  // code follow in 6 bits.
  std::vector<ReadCode> expected = {{16, 5}, {9, 5}};
  for (int code = 18; code <= 31; ++code) expected.push_back({code, 5});
  expected.push_back({9, 6});
  expected.push_back({17, 6});

  const auto bytes = Encode(Solid(121, 1, 9));
  const DecodedImage decoded = DecodeImageData(bytes);
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.codes, expected);
  EXPECT_EQ(decoded.pixels, std::vector<std::uint8_t>(121, 9));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[bytes.size() - 2], 0x00);
  EXPECT_EQ(bytes[bytes.size() - 1], 0x3B);
}

TEST(GifImageData, RoundTripsVariedPictures) {
  struct Case {
    std::string name;
    Picture picture;
  };
  const std::vector<Case> cases = {
      {"1x1", Solid(1, 1, 15)},
      {"solid 8x2", Solid(8, 2, 0)},
      {"solid 640x350", Solid(640, 350, 12)},
      {"noise 8x8", Noise(8, 8, 1)},
      {"noise 16x3", Noise(16, 3, 2)},
      {"noise 320x200", Noise(320, 200, 3)},
      {"noise 2048x40", Noise(2048, 40, 4)},
      {"gradient 640x350", Gradient(640, 350)},
      {"gradient 2048x64", Gradient(2048, 64)},
      {"speckle 640x480", Speckle(640, 480, 5)},
      {"speckle 800x600", Speckle(800, 600, 6)},
      {"photo 800x600", DitheredPhoto(800, 600, 8)},
      {"photo 1025x97", DitheredPhoto(1025, 97, 9)},
      {"photo 2048x2048", DitheredPhoto(2048, 2048, 10)},
      {"noise 65535x2", Noise(65535, 2, 12)},
      {"solid 3x1", Solid(3, 1, 1)},
      {"noise 2x5", Noise(2, 5, 13)},
      {"gradient 1x300", Gradient(1, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Encode(c.picture);
    EXPECT_TRUE(bytes == EncodeImageDataPlainly(c.picture.pixels));
    const DecodedImage decoded = DecodeImageData(bytes);
    ASSERT_EQ(decoded.error, "");
    ASSERT_GE(decoded.codes.size(), 3u);
    EXPECT_EQ(decoded.codes[0], (ReadCode{kClearCode, 5}));
    EXPECT_EQ(decoded.codes[1], (ReadCode{c.picture.pixels[0], 5}));
    EXPECT_EQ(decoded.codes.back().value, kEndCode);
    EXPECT_TRUE(decoded.pixels == c.picture.pixels);
  }
}

// The encoder works on rows in segments, a few pixels at a time, with its table filled ahead of
// use; sizes and contents are drawn at random so that segment ends, partial groups, width
// changes and full tables fall everywhere. The plain encoder gives the bytes to match.
TEST(GifImageData, MatchesThePlainEncoderOnRandomPictures) {
  using Make = Picture (*)(int width, int height, std::uint32_t seed);
  const Make kinds[] = {
      [](int w, int h, std::uint32_t seed) { return Noise(w, h, seed); },
      [](int w, int h, std::uint32_t seed) { return Speckle(w, h, seed); },
      [](int w, int h, std::uint32_t) { return Gradient(w, h); },
      [](int w, int h, std::uint32_t seed) { return DitheredPhoto(w, h, seed); },
      [](int w, int h, std::uint32_t seed) {
        return Solid(w, h, static_cast<std::uint8_t>(seed % 16));
      },
  };
  std::uint32_t state = 2024;
  for (int n = 0; n < 160; ++n) {
    const int width = 1 + static_cast<int>(NextRandom(state) % 3000);
    const int height = 1 + static_cast<int>(NextRandom(state) % std::max(1, 120000 / width));
    const std::uint32_t seed = NextRandom(state) | 1;
    const Picture picture = kinds[n % 5](width, height, seed);
    ASSERT_TRUE(Encode(picture) == EncodeImageDataPlainly(picture.pixels))
        << "case " << n << ": " << width << " x " << height << " kind " << n % 5;
  }
}

TEST(GifImageData, UsesOnlyTheLowFourBitsOfAPixel) {
  Picture picture = DitheredPhoto(301, 40, 3);
  const std::vector<std::uint8_t> expected = EncodeImageDataPlainly(picture.pixels);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] |= (i % 15) << 4;
  EXPECT_TRUE(Encode(picture) == expected);
}

TEST(GifImageData, FullTableOutputsPrefixThenClearIn12Bits) {
  const Picture picture = Noise(64, 200, 7);
  const auto bytes = Encode(picture);
  EXPECT_TRUE(bytes == EncodeImageDataPlainly(picture.pixels));
  const DecodedImage decoded = DecodeImageData(bytes);
  ASSERT_EQ(decoded.error, "");
  EXPECT_TRUE(decoded.pixels == picture.pixels);

  std::vector<std::size_t> clears;
  for (std::size_t i = 0; i < decoded.codes.size(); ++i) {
    if (decoded.codes[i].value == kClearCode) clears.push_back(i);
  }
  ASSERT_GE(clears.size(), 2u);
  for (std::size_t n = 1; n < clears.size(); ++n) {
    const std::size_t i = clears[n];
    SCOPED_TRACE("clear code number " + std::to_string(n));
    // Strings 18 … 4095 were assigned by one output each, then one more output found the
    // table full: 4079 codes between two clears.
    EXPECT_EQ(i - clears[n - 1] - 1, 4079u);
    EXPECT_EQ(decoded.codes[i - 1].width, 12);
    EXPECT_EQ(decoded.codes[i].width, 12);
    ASSERT_LT(i + 1, decoded.codes.size());
    EXPECT_EQ(decoded.codes[i + 1].width, 5);
  }
}

TEST(GifImageData, EndCodeWidenedWhenTheLastPrefixFillsTheWidth) {
  // A decoder adds a string on reading the last prefix and widens when the table reaches the
  // width limit; an end code left narrow would then be read from missing bits whenever it ended
  // on a byte boundary. Count both situations so the table is known to contain them.
  int widened = 0;
  int widenedAtByteBoundary = 0;
  std::vector<Picture> pictures;
  for (int n = 1; n <= 700; ++n) pictures.push_back(Solid(n, 1, 3));
  for (int n = 1; n <= 3000; n += 1) pictures.push_back(Noise(n, 1, 11));
  for (const Picture& picture : pictures) {
    const DecodedImage decoded = DecodeImageData(Encode(picture));
    ASSERT_EQ(decoded.error, "") << "width " << picture.width << " first " << +picture.pixels[0];
    ASSERT_TRUE(decoded.pixels == picture.pixels) << "width " << picture.width;
    const std::size_t count = decoded.codes.size();
    if (decoded.codes[count - 1].width > decoded.codes[count - 2].width) {
      ++widened;
      int bits = 0;
      for (std::size_t i = 0; i + 1 < count; ++i) bits += decoded.codes[i].width;
      if ((bits + decoded.codes[count - 1].width - 1) % 8 == 0) ++widenedAtByteBoundary;
    }
  }
  EXPECT_GT(widened, 0);
  EXPECT_GT(widenedAtByteBoundary, 0);
}

// Where the last sub-block's length byte is in joined image data.
std::size_t LastLengthByte(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  std::size_t last = 0;
  while (at < bytes.size() && bytes[at] != 0) {
    last = at;
    at += bytes[at] + 1u;
  }
  return last;
}

TEST(GifImageData, PiecesOf65264BytesJoinIntoTheUnbufferedStream) {
  // Find the shortest noise strip whose data exceed one piece, then walk on through the strips
  // whose last sub-block's length byte lies in the first piece while its bytes or the closing
  // 00 3B reach into the second (sub-blocks start every 256 bytes, one at 65024).
  auto size = [](int n) { return Encode(Noise(n, 1, 21)).size(); };
  int low = 1;
  int high = 200000;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (size(mid) > kWritePieceBytes)
      high = mid;
    else
      low = mid + 1;
  }
  int straddling = 0;
  for (int n = low - 10; n < low + 60; ++n) {
    const Picture picture = Noise(n, 1, 21);
    RecordingSink sink;
    const auto bytes = Encode(picture, sink);
    for (std::size_t i = 0; i + 1 < sink.pieces.size(); ++i) {
      ASSERT_EQ(sink.pieces[i].size(), kWritePieceBytes) << "strip " << n << " piece " << i;
    }
    ASSERT_LE(sink.pieces.back().size(), kWritePieceBytes) << "strip " << n;
    ASSERT_TRUE(bytes == EncodeImageDataPlainly(picture.pixels)) << "strip " << n;
    const DecodedImage decoded = DecodeImageData(bytes);
    ASSERT_EQ(decoded.error, "") << "strip " << n;
    ASSERT_TRUE(decoded.pixels == picture.pixels) << "strip " << n;
    if (LastLengthByte(bytes) < kWritePieceBytes && bytes.size() > kWritePieceBytes) ++straddling;
  }
  EXPECT_GT(straddling, 0);
}

TEST(GifImageData, ManyPiecesFromALargeNoisyScreen) {
  const Picture picture = Noise(800, 600, 31);
  RecordingSink sink;
  const auto bytes = Encode(picture, sink);
  ASSERT_GE(sink.pieces.size(), 4u);
  for (std::size_t i = 0; i + 1 < sink.pieces.size(); ++i) {
    EXPECT_EQ(sink.pieces[i].size(), kWritePieceBytes) << "piece " << i;
  }
  EXPECT_TRUE(bytes == EncodeImageDataPlainly(picture.pixels));
  const DecodedImage decoded = DecodeImageData(bytes);
  ASSERT_EQ(decoded.error, "");
  EXPECT_TRUE(decoded.pixels == picture.pixels);
}

}  // namespace
}  // namespace huemill::output

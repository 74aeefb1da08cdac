// JPEG decoding at reduced scales, and the import's order: the header is judged before any
// decoder runs, JPEG never reaches the other decoder, and what a decoder returns is judged too.
#include "pictures/picture_import.h"

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/jpeg_decoder.h"

namespace huemill::pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A baseline JPEG of width × height: the left half red, the right half green.
Bytes RedGreenJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[3 * x] = x < width / 2 ? 240 : 0;
    row[3 * x + 1] = x < width / 2 ? 0 : 240;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

TEST(JpegDecoderTest, DecodesAtEachScale) {
  const Bytes jpeg = RedGreenJpeg(256, 160);
  for (const auto& [shrink, width, height] :
       std::vector<std::array<int, 3>>{{1, 256, 160}, {2, 128, 80}, {4, 64, 40}, {8, 32, 20}}) {
    RgbaPicture picture;
    ASSERT_EQ(DecodeJpeg(jpeg, shrink, picture), "") << "shrink " << shrink;
    EXPECT_EQ(picture.width, width) << "shrink " << shrink;
    ASSERT_EQ(picture.height, height) << "shrink " << shrink;
    const auto pixel = [&](int x, int y) {
      return &picture.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    };
    const std::uint8_t* red = pixel(width / 4, height / 2);
    const std::uint8_t* green = pixel(3 * width / 4, height / 2);
    EXPECT_GT(red[0], 200) << "shrink " << shrink;
    EXPECT_LT(red[1], 40) << "shrink " << shrink;
    EXPECT_GT(green[1], 200) << "shrink " << shrink;
    EXPECT_LT(green[0], 40) << "shrink " << shrink;
    EXPECT_EQ(red[3], 255);
  }
}

TEST(JpegDecoderTest, BrokenStreamsAreRefused) {
  const Bytes jpeg = RedGreenJpeg(64, 64);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string start;
  };
  Bytes badHeader = jpeg;
  // The first quantisation table's segment claims far more bytes than it has.
  for (std::size_t i = 2; i + 3 < badHeader.size(); ++i) {
    if (badHeader[i] == 0xFF && badHeader[i + 1] == 0xDB) {
      badHeader[i + 2] = 0x00;
      badHeader[i + 3] = 0x01;
      break;
    }
  }
  // Half way through the data after the start of scan.
  std::size_t scan = 2;
  while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
  const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(scan + (jpeg.size() - scan) / 2));
  const std::vector<Case> cases = {
      {"a header that breaks", badHeader, "is a JPEG that cannot be decoded: "},
      {"data cut in the middle", cut, "is a JPEG whose data end early"},
      {"nothing after the start", Bytes{0xFF, 0xD8, 0xFF}, "is a JPEG that cannot be decoded: "},
  };
  for (const Case& c : cases) {
    RgbaPicture picture;
    const std::string why = DecodeJpeg(c.bytes, 1, picture);
    EXPECT_EQ(why.substr(0, c.start.size()), c.start) << c.what << ": " << why;
    EXPECT_TRUE(picture.pixels.empty()) << c.what;
  }
}

// A stand-in for the other formats' decoder: records the call and hands back a fixed picture.
struct FakeDecoder {
  static inline int calls = 0;
  static inline PictureFormat format = PictureFormat::Unknown;
  static inline RgbaPicture result;
  static inline std::string why;
  static std::string Decode(std::span<const std::uint8_t>, PictureFormat f, RgbaPicture& out) {
    ++calls;
    format = f;
    out = result;
    return why;
  }
};

Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const std::uint32_t side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(side >> shift));
  }
  return bytes;
}

TEST(PictureImportTest, TheHeaderIsJudgedBeforeAnyDecoding) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string name;
    RgbaPicture decoded;  // what the other decoder hands back
    std::string expected;
    int decoderCalls;
  };
  const RgbaPicture grey{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 128)};
  const std::vector<Case> cases = {
      {"a 30000 x 30000 PNG header with no data", PngHeader(30000, 30000), "huge.png", grey,
       "is 30000 x 30000 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)", 0},
      {"a 0 x 0 PNG", PngHeader(0, 0), "empty.png", grey, "has no pixels (0 x 0)", 0},
      {"text", Bytes{'h', 'i'}, "note.txt", grey, "is not a picture of a format HUEMILL reads", 0},
      {"a PNG the decoder reads", PngHeader(4, 3), "small.png", grey, "", 1},
      {"a decoder that finds a larger picture than the header", PngHeader(4, 3), "liar.png",
       RgbaPicture{20000, 1, {}},
       "is 20000 x 1 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)", 1},
      {"a JPEG, decoded here", RedGreenJpeg(64, 48), "photo.jpg", grey, "", 0},
  };
  for (const Case& c : cases) {
    FakeDecoder::calls = 0;
    FakeDecoder::result = c.decoded;
    FakeDecoder::why.clear();
    std::array<std::uint8_t, input::kFrameBytes> frame{};
    std::array<std::uint8_t, input::kPaletteBytes> palette{};
    EXPECT_EQ(ImportPicture(c.bytes, c.name, Framing::Fit, FakeDecoder::Decode, frame, palette),
              c.expected)
        << c.what;
    EXPECT_EQ(FakeDecoder::calls, c.decoderCalls) << c.what;
  }
  EXPECT_EQ(FakeDecoder::format, PictureFormat::Png);
}

TEST(PictureImportTest, TheDecodersRefusalIsPassedOn) {
  FakeDecoder::result = {};
  FakeDecoder::why = "is a PNG picture that cannot be decoded: CRC error";
  std::array<std::uint8_t, input::kFrameBytes> frame{};
  std::array<std::uint8_t, input::kPaletteBytes> palette{};
  EXPECT_EQ(
      ImportPicture(PngHeader(4, 3), "bad.png", Framing::Fit, FakeDecoder::Decode, frame, palette),
      FakeDecoder::why);
}

}  // namespace
}  // namespace huemill::pictures

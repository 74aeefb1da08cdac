// JPEG decoding at reduced scales, and the import's order: the header is judged before any
// decoder runs, JPEG never reaches the other decoder, and what a decoder returns is judged too.
#include "pictures/picture_import.h"

#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <array>
#include <string>
#include <vector>

#include "pictures/jpeg_decoder.h"
#include "pictures/png_decoder.h"

namespace huemill::pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A baseline JPEG of width × height: the left half red, the right half green.
Bytes RedGreenJpeg(int width, int height) {
  // libjpeg compresses into a buffer that jpeg_mem_dest allocates and grows, so the bytes are
  // copied out before the buffer is freed.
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
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row serves every scanline: red 240 on the left half, green 240 on the right, and blue left
  // at 0 by the vector's zero fill.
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
  // 256 × 160 divides evenly by 8, so every shrink gives whole sides: 256 / 8 = 32 and 160 / 8 =
  // 20.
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
    // Sampled at a quarter and three quarters of the width, far from the colour edge. The loose
    // bounds of 200 and 40 absorb JPEG's loss.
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
  // Finds the first FF DB marker after SOI and overwrites its two length bytes with 0x00 0x01.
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
  // Only the start of each message is fixed, and the decoder's own reason may follow the colon. A
  // refusal must leave pixels empty rather than hand back part of a picture.
  for (const Case& c : cases) {
    RgbaPicture picture;
    const std::string why = DecodeJpeg(c.bytes, 1, picture);
    EXPECT_EQ(why.substr(0, c.start.size()), c.start) << c.what << ": " << why;
    EXPECT_TRUE(picture.pixels.empty()) << c.what;
  }
}

// A 3 × 2 PNG of the given type and depth, written by libpng from one sample row per picture row
// (samples as the type has them, 16-bit ones big-endian); palette entries are (i × 40, 0, 255)
// with entry 1 half transparent.
Bytes EncodePng(int colourType, int depth, bool interlaced, const std::vector<Bytes>& rows) {
  // libpng writes through the capture-less lambda into out, whose address is the io pointer; no
  // flush function is given.
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, 3, 2, depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // tRNS gives palette entries 0 and 1 alpha 255 and 128. Entries 2 and 3 have no tRNS value, and
  // the expected output shows them opaque.
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color colours[4];
    for (int i = 0; i < 4; ++i) colours[i] = {static_cast<png_byte>(i * 40), 0, 255};
    png_set_PLTE(png, info, colours, 4);
    png_byte alpha[2] = {255, 128};
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (const Bytes& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngDecoderTest, EveryTypeBecomesRgba) {
  struct Case {
    const char* what;
    Bytes png;
    Bytes expected;  // 3 × 2 pixels of red, green, blue, alpha
  };
  // The 2-bit rows 0b00011011 and 0b11100100 hold indices 0, 1, 2 and 3, 2, 1 in their high six
  // bits, with the last two bits as padding; index 1 becomes (40, 0, 255, 128). 16-bit grey 0x8080
  // comes out as 128. Grey is copied into red, green and blue, with its alpha kept.
  const std::vector<Case> cases = {
      {"RGB, interlaced",
       EncodePng(PNG_COLOR_TYPE_RGB, 8, true,
                 {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}),
       {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 9, 8, 7, 255, 6, 5, 4, 255, 3, 2, 1, 255}},
      {"palette of 2 bits with transparency",
       EncodePng(PNG_COLOR_TYPE_PALETTE, 2, false, {{0b00011011}, {0b11100100}}),
       {0,   0, 255, 255, 40, 0, 255, 128, 80, 0, 255, 255,
        120, 0, 255, 255, 80, 0, 255, 255, 40, 0, 255, 128}},
      {"16-bit grey",
       EncodePng(PNG_COLOR_TYPE_GRAY, 16, false,
                 {{0, 0, 0x80, 0x80, 0xFF, 0xFF}, {0xFF, 0xFF, 0x80, 0x80, 0, 0}}),
       {0,   0,   0,   255, 128, 128, 128, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 128, 128, 128, 255, 0,   0,   0,   255}},
      {"grey with alpha",
       EncodePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
                 {{10, 0, 20, 100, 30, 255}, {40, 1, 50, 2, 60, 3}}),
       {10, 10, 10, 0, 20, 20, 20, 100, 30, 30, 30, 255,
        40, 40, 40, 1, 50, 50, 50, 2,   60, 60, 60, 3}},
  };
  for (const Case& c : cases) {
    RgbaPicture picture;
    ASSERT_EQ(DecodePng(c.png, picture), "") << c.what;
    EXPECT_EQ(picture.width, 3) << c.what;
    EXPECT_EQ(picture.height, 2) << c.what;
    EXPECT_EQ(picture.pixels, c.expected) << c.what;
  }
}

TEST(PngDecoderTest, DamagedFilesAreRefusedWhole) {
  // Each row is 9 bytes, three RGB pixels: all 7 in the first row, all 200 in the second.
  const Bytes good = EncodePng(PNG_COLOR_TYPE_RGB, 8, false, {Bytes(9, 7), Bytes(9, 200)});
  Bytes badCrc = good;
  // 8 signature bytes, then 4 length, 4 type and 13 data bytes, put the IHDR CRC at offset 29.
  badCrc[29] ^= 0xFF;  // the IHDR chunk's checksum
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"cut inside the data", Bytes(good.begin(), good.end() - 20)},
      {"a wrong checksum", badCrc},
  };
  for (const auto& [what, bytes] : cases) {
    RgbaPicture picture;
    const std::string why = DecodePng(bytes, picture);
    // rfind from position 0 returns 0 only when why starts with the prefix.
    EXPECT_EQ(why.rfind("is a PNG that cannot be decoded: ", 0), 0u) << what << ": " << why;
    EXPECT_TRUE(picture.pixels.empty()) << what;
  }
}

// A stand-in for the other formats' decoder: records the call and hands back a fixed picture.
struct FakeDecoder {
  // These are static so the plain function Decode can reach them. The state outlives each case and
  // each test, so tests set what they rely on before calling.
  static inline int calls = 0;
  static inline PictureFormat format = PictureFormat::Unknown;
  static inline RgbaPicture result;
  static inline std::string why;
  // Counts the call, records the format it was given, copies result out and returns why, which is
  // empty unless a test sets it.
  static std::string Decode(std::span<const std::uint8_t>, PictureFormat f, RgbaPicture& out) {
    ++calls;
    format = f;
    out = result;
    return why;
  }
};

// Appends width, then height, as 4 bytes each, high byte first.
Bytes BigEndianSides(Bytes bytes, std::uint32_t width, std::uint32_t height) {
  for (const std::uint32_t side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(side >> shift));
    }
  }
  return bytes;
}

// The PNG signature, an IHDR length of 13 and its type, then the sides: the 24 bytes the header
// reader needs, with no data behind them.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  return BigEndianSides(
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, width,
      height);
}

// A format the stand-in decoder gets: QOI's header is its signature and the two sides.
Bytes QoiHeader(std::uint32_t width, std::uint32_t height) {
  return BigEndianSides({'q', 'o', 'i', 'f'}, width, height);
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
  // A 4 × 3 picture at 4 bytes a pixel, every byte 128.
  const RgbaPicture grey{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 128)};
  const std::vector<Case> cases = {
      {"a 30000 x 30000 PNG header with no data", PngHeader(30000, 30000), "huge.png", grey,
       "is 30000 x 30000 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)", 0},
      {"a 0 x 0 PNG", PngHeader(0, 0), "empty.png", grey, "has no pixels (0 x 0)", 0},
      {"text", Bytes{'h', 'i'}, "note.txt", grey, "is not a picture of a format HUEMILL reads", 0},
      {"a QOI picture the other decoder reads", QoiHeader(4, 3), "small.qoi", grey, "", 1},
      {"a decoder that finds a larger picture than the header", QoiHeader(4, 3), "liar.qoi",
       RgbaPicture{20000, 1, {}},
       "is 20000 x 1 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)", 1},
      {"a JPEG, decoded here", RedGreenJpeg(64, 48), "photo.jpg", grey, "", 0},
  };
  // The fake's counter shows which decoder ran. The PNG and text cases fail on header judgements
  // without reaching it, QOI reaches it, and JPEG goes to DecodeJpeg. The liar case shows that the
  // decoded size is judged by the same limits as the header.
  for (const Case& c : cases) {
    FakeDecoder::calls = 0;
    FakeDecoder::result = c.decoded;
    FakeDecoder::why.clear();
    // Fresh zeroed buffers for each case, sized by the input constants.
    std::array<std::uint8_t, input::kFrameBytes> frame{};
    std::array<std::uint8_t, input::kPaletteBytes> palette{};
    EXPECT_EQ(ImportPicture(c.bytes, c.name, Framing::Fit, FakeDecoder::Decode, frame, palette),
              c.expected)
        << c.what;
    EXPECT_EQ(FakeDecoder::calls, c.decoderCalls) << c.what;
  }
  // Only the two QOI cases call the fake, so the format it last received is Qoi.
  EXPECT_EQ(FakeDecoder::format, PictureFormat::Qoi);
}

TEST(PictureImportTest, TheDecodersRefusalIsPassedOn) {
  FakeDecoder::result = {};
  // The refusal text must come back unchanged, with nothing added before it.
  FakeDecoder::why = "is a QOI picture that cannot be decoded: bad stream";
  std::array<std::uint8_t, input::kFrameBytes> frame{};
  std::array<std::uint8_t, input::kPaletteBytes> palette{};
  EXPECT_EQ(
      ImportPicture(QoiHeader(4, 3), "bad.qoi", Framing::Fit, FakeDecoder::Decode, frame, palette),
      FakeDecoder::why);
}

}  // namespace
}  // namespace huemill::pictures

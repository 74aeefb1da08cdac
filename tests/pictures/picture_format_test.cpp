// The format and size of a picture read from its first bytes, and the judgement on them: each
// case a header built field by field, as little as the reader needs.
#include "pictures/picture_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace huemill::pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends header fields in order. Each method returns *this, so a header reads as one chain, and
// the finished vector is taken from bytes.
struct Builder {
  Bytes bytes;
  Builder& Text(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Builder& Byte(int value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  // Low byte first: Le(300, 2) appends 0x2C, then 0x01.
  Builder& Le(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) Byte(static_cast<int>(value >> (8 * i)) & 0xFF);
    return *this;
  }
  // High byte first: Be(13, 4) appends 0, 0, 0, 13.
  Builder& Be(std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) Byte(static_cast<int>(value >> (8 * i)) & 0xFF);
    return *this;
  }
  Builder& Zeros(int count) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(count), 0);
    return *this;
  }
  // Copies the first size bytes; size must not exceed bytes.size().
  Bytes Cut(std::size_t size) const { return Bytes(bytes.begin(), bytes.begin() + size); }
};

// The signature, then the IHDR chunk's length, type and the two big-endian sides. The first 24
// bytes hold the size, and the fields after it only fill out the 13-byte chunk body.
Bytes Png(std::uint32_t width, std::uint32_t height) {
  return Builder{}
      .Text("\x89PNG\r\n\x1A\n")
      .Be(13, 4)  // IHDR length
      .Text("IHDR")
      .Be(width, 4)
      .Be(height, 4)
      .Byte(8)  // bit depth
      .Byte(2)  // RGB
      .Zeros(3)
      .bytes;
}

// SOI, an APP0 segment, fill bytes, then a start of frame of the given kind.
Bytes Jpeg(int frameMarker, int width, int height) {
  // The frame length of 11 counts its own 2 length bytes, precision, height, width, a component
  // count of 1 and that component's 3 bytes. Height comes before width, so the reader must take
  // them in that order.
  return Builder{}
      .Byte(0xFF)
      .Byte(0xD8)
      .Byte(0xFF)
      .Byte(0xE0)
      .Be(16, 2)
      .Text("JFIF")
      .Zeros(10)  // APP0: length 16
      .Byte(0xFF)
      .Byte(0xFF)  // fill
      .Byte(0xFF)
      .Byte(frameMarker)
      .Be(11, 2)
      .Byte(8)  // precision
      .Be(static_cast<std::uint32_t>(height), 2)
      .Be(static_cast<std::uint32_t>(width), 2)
      .Byte(1)
      .Byte(1)
      .Byte(0x11)
      .Byte(0)  // one component
      .bytes;
}

// A GIF89a: a 100 × 50 screen with a 4-entry table, a graphic control extension, then an image
// 120 × 40 at (0, 0).
Bytes Gif89() {
  // The 12 zero bytes are the 4-entry colour table at 3 bytes an entry, which the reader must step
  // over to reach the extension and the image descriptor.
  return Builder{}
      .Text("GIF89a")
      .Le(100, 2)
      .Le(50, 2)
      .Byte(0x81)
      .Byte(0)
      .Byte(0)
      .Zeros(12)  // 4 colours
      .Byte(0x21)
      .Byte(0xF9)
      .Byte(4)
      .Zeros(4)
      .Byte(0)  // graphic control
      .Byte(0x2C)
      .Le(0, 2)
      .Le(0, 2)
      .Le(120, 2)
      .Le(40, 2)
      .Byte(0)  // image descriptor
      .Byte(2)
      .bytes;
}

// Targa bytes carry no signature: 18 bytes whose third is the image type, with width and height
// little-endian at offsets 12 and 14.
Bytes Tga(int imageType) {
  return Builder{}
      .Byte(0)
      .Byte(0)
      .Byte(imageType)
      .Zeros(9)
      .Le(300, 2)
      .Le(200, 2)
      .Byte(24)
      .Byte(0)
      .bytes;
}

// Each case pairs bytes and a file name with the expected header. A broken header keeps its format
// with width and height 0, and a default PictureHeader means no format was recognised.
TEST(PictureHeaderTest, FormatAndSizeFromTheFirstBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* name;
    PictureHeader expected;
  };
  // VP8L packs both sides, less one, into 14-bit fields of one little-endian word, so 639 | 479 <<
  // 14 reads back as 640 × 480.
  const Bytes webpLossless = Builder{}
                                 .Text("RIFF")
                                 .Le(100, 4)
                                 .Text("WEBPVP8L")
                                 .Le(50, 4)
                                 .Byte(0x2F)
                                 .Le((639u) | (479u << 14), 4)
                                 .bytes;
  // PNG Cut(20) keeps the width but loses the height. JPEG Cut(10) stops inside the APP0 segment,
  // whose length of 16 runs past the end. A 12-byte BMP header has 16-bit sides; a 40-byte one has
  // 32-bit sides, where a height of -768 gives 768. PNM skips comment lines and tabs, and one cut
  // after the width is invalid. XPM takes the first two numbers of its values string.
  const std::vector<Case> cases = {
      {"PNG", Png(640, 480), "a.png", {PictureFormat::Png, true, 640, 480}},
      {"PNG cut inside IHDR",
       Builder{Png(640, 480)}.Cut(20),
       "a.png",
       {PictureFormat::Png, false, 0, 0}},
      {"PNG without IHDR first",
       Builder{}.Text("\x89PNG\r\n\x1A\n").Be(0, 4).Text("IEND").bytes,
       "a.png",
       {PictureFormat::Png, false, 0, 0}},
      {"JPEG baseline after APP0 and fill",
       Jpeg(0xC0, 800, 600),
       "a.jpg",
       {PictureFormat::Jpeg, true, 800, 600}},
      {"JPEG progressive", Jpeg(0xC2, 3000, 2000), "", {PictureFormat::Jpeg, true, 3000, 2000}},
      {"JPEG scan before any frame",
       Builder{}.Byte(0xFF).Byte(0xD8).Byte(0xFF).Byte(0xDA).Be(2, 2).bytes,
       "a.jpg",
       {PictureFormat::Jpeg, false, 0, 0}},
      {"JPEG whose segment length runs off",
       Builder{Jpeg(0xC0, 800, 600)}.Cut(10),
       "a.jpg",
       {PictureFormat::Jpeg, false, 0, 0}},
      {"GIF89a: the larger of screen and image",
       Gif89(),
       "a.gif",
       {PictureFormat::Gif, true, 120, 50}},
      {"GIF87a without an image yet",
       Builder{Gif89()}.Cut(13),
       "a.gif",
       {PictureFormat::Gif, true, 100, 50}},
      {"BMP core header",
       Builder{}.Text("BM").Zeros(12).Le(12, 4).Le(64, 2).Le(32, 2).bytes,
       "",
       {PictureFormat::Bmp, true, 64, 32}},
      {"BMP stored top row first",
       Builder{}
           .Text("BM")
           .Zeros(12)
           .Le(40, 4)
           .Le(1024, 4)
           .Le(static_cast<std::uint32_t>(-768), 4)
           .bytes,
       "",
       {PictureFormat::Bmp, true, 1024, 768}},
      {"Targa by its name", Tga(2), "photo.TGA", {PictureFormat::Tga, true, 300, 200}},
      {"Targa bytes under another name", Tga(2), "photo.dat", {}},
      {"Targa of an unknown image type", Tga(7), "photo.tga", {}},
      {"WebP extended",
       Builder{}
           .Text("RIFF")
           .Le(100, 4)
           .Text("WEBPVP8X")
           .Le(10, 4)
           .Zeros(4)
           .Le(1919, 3)
           .Le(1079, 3)
           .bytes,
       "",
       {PictureFormat::WebP, true, 1920, 1080}},
      {"WebP lossless", webpLossless, "", {PictureFormat::WebP, true, 640, 480}},
      {"WebP lossy",
       Builder{}
           .Text("RIFF")
           .Le(100, 4)
           .Text("WEBPVP8 ")
           .Le(50, 4)
           .Zeros(3)
           .Byte(0x9D)
           .Byte(0x01)
           .Byte(0x2A)
           .Le(400, 2)
           .Le(0xC000 | 300, 2)
           .bytes,
       "",
       {PictureFormat::WebP, true, 400, 300}},
      {"QOI",
       Builder{}.Text("qoif").Be(33, 4).Be(44, 4).bytes,
       "",
       {PictureFormat::Qoi, true, 33, 44}},
      {"PNM with a comment",
       Builder{}.Text("P6\n# made by hand\n 640\t480\n255\n").bytes,
       "",
       {PictureFormat::Pnm, true, 640, 480}},
      {"PNM cut after the width",
       Builder{}.Text("P5 640").bytes,
       "",
       {PictureFormat::Pnm, false, 0, 0}},
      {"PCX window",
       Builder{}.Byte(0x0A).Byte(5).Byte(1).Byte(8).Le(10, 2).Le(20, 2).Le(329, 2).Le(219, 2).bytes,
       "",
       {PictureFormat::Pcx, true, 320, 200}},
      {"TIFF little-endian",
       Builder{}
           .Text(std::string_view("II*\0", 4))
           .Le(8, 4)
           .Le(2, 2)
           .Le(256, 2)
           .Le(3, 2)
           .Le(1, 4)
           .Le(500, 4)
           .Le(257, 2)
           .Le(4, 2)
           .Le(1, 4)
           .Le(400, 4)
           .bytes,
       "",
       {PictureFormat::Tiff, true, 500, 400}},
      {"TIFF big-endian",
       Builder{}
           .Text(std::string_view("MM\0*", 4))
           .Be(8, 4)
           .Be(2, 2)
           .Be(256, 2)
           .Be(3, 2)
           .Be(1, 4)
           .Be(500u << 16, 4)
           .Be(257, 2)
           .Be(4, 2)
           .Be(1, 4)
           .Be(400, 4)
           .bytes,
       "",
       {PictureFormat::Tiff, true, 500, 400}},
      {"TIFF without a height",
       Builder{}
           .Text(std::string_view("II*\0", 4))
           .Le(8, 4)
           .Le(1, 2)
           .Le(256, 2)
           .Le(3, 2)
           .Le(1, 4)
           .Le(500, 4)
           .bytes,
       "",
       {PictureFormat::Tiff, false, 0, 0}},
      {"XCF",
       Builder{}.Text("gimp xcf v011").Byte(0).Be(800, 4).Be(600, 4).bytes,
       "",
       {PictureFormat::Xcf, true, 800, 600}},
      {"LBM",
       Builder{}.Text("FORM").Be(100, 4).Text("ILBMBMHD").Be(20, 4).Be(320, 2).Be(256, 2).bytes,
       "",
       {PictureFormat::Lbm, true, 320, 256}},
      {"XPM",
       Builder{}.Text("/* XPM */\nstatic char *x[] = {\n\"48 4 2 1\",").bytes,
       "",
       {PictureFormat::Xpm, true, 48, 4}},
      {"text", Builder{}.Text("hello, world").bytes, "hello.txt", {}},
      {"nothing", {}, "empty.png", {}},
  };
  // The GIF takes the larger of screen and image on each side: 120 from the image, 50 from the
  // screen. Cut(13) keeps only the signature and screen descriptor, giving 100 × 50. Targa is
  // found by a .tga name in either case, for type 2 but not type 7. VP8X and PCX give 1919 + 1 =
  // 1920 and 329 − 10 + 1 = 320. VP8's top two bits are not size, so 0xC000 | 300 reads 300.
  // Big-endian TIFF keeps a SHORT in the field's first two bytes, hence 500 << 16.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPictureHeader(c.bytes, c.name), c.expected) << c.what;
  }
}

// An empty string means the header is accepted. Each refusal is a phrase without a subject that
// names the sides it saw.
TEST(PictureHeaderTest, JudgementBeforeDecoding) {
  struct Case {
    PictureHeader header;
    std::string expected;
  };
  // At the limits of 16384 a side and 100 megapixels, 10000 × 10000 = 100,000,000 and 16384 × 6103
  // = 99,991,552 pass. 16385 × 1 fails on its side alone, and 16384 × 16384 fails on its area
  // though no side is over. A zero side, a broken header and an unknown format each get their own
  // wording.
  const std::vector<Case> cases = {
      {{PictureFormat::Png, true, 640, 480}, ""},
      {{PictureFormat::Png, true, 10000, 10000}, ""},  // 100 megapixels exactly
      {{PictureFormat::Png, true, 16384, 6103}, ""},
      {{PictureFormat::Png, true, 16385, 1},
       "is 16385 x 1 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)"},
      {{PictureFormat::Png, true, 16384, 16384},
       "is 16384 x 16384 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)"},
      {{PictureFormat::Png, true, 30000, 30000},
       "is 30000 x 30000 pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)"},
      {{PictureFormat::Gif, true, 0, 0}, "has no pixels (0 x 0)"},
      {{PictureFormat::Bmp, true, 640, 0}, "has no pixels (640 x 0)"},
      {{PictureFormat::Jpeg, false, 0, 0}, "has a header that ends early or is broken"},
      {{}, "is not a picture of a format HUEMILL reads"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgePictureHeader(c.header), c.expected)
        << c.header.width << " x " << c.header.height;
  }
}

}  // namespace
}  // namespace huemill::pictures

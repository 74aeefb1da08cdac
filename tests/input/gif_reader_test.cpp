/*
 * Feeds the GIF header and image-block readers byte strings built in memory and checks what lands
 * in a 320-wide frame and a palette that start filled with a marker byte. ReadGifHeader is called
 * first and leaves the source just past the screen descriptor and any global table. ReadImageBlock
 * then looks for the next ',' and hands the descriptor fields, any local table and the code size
 * to the LzwDecoder, whose target SetUp fixes once. Pixel data come from the LZW encoder and
 * sub-block packer in input/lzw_streams.h. Input that ends too soon raises NumberedError 5, while
 * a bad signature or separator comes back as refusal text.
 */
#include "input/gif_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/lzw_streams.h"
#include "platform/byte_streams.h"
#include "platform/errors.h"

namespace huemill::input {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::EncodeLzw;
using testing::SubBlocks;

// The palette and frame start filled with this marker, so comparing against it shows which bytes a
// reader wrote.
constexpr std::uint8_t kUntouched = 0xEE;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Low byte first, as GIF stores 16-bit fields: 640 gives {0x80, 0x02}.
Bytes Word(int value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

// Logical screen descriptor: width, height, flags, background index, aspect byte.
Bytes ScreenDescriptor(int width, int height, std::uint8_t flags) {
  return Concat({Word(width), Word(height), {flags, 0x00, 0x00}});
}

// "," then left, top, width, height, flags.
Bytes ImageDescriptor(int left, int top, int width, int height, std::uint8_t flags) {
  return Concat({{','}, Word(left), Word(top), Word(width), Word(height), {flags}});
}

// The code-size byte and the data sub-blocks of pixels.
Bytes ImageData(const Bytes& pixels, int codeSize) {
  return Concat({{static_cast<std::uint8_t>(codeSize)}, SubBlocks(EncodeLzw(pixels, codeSize))});
}

class GifReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    palette_.fill(kUntouched);
    frame_.fill(kUntouched);
    // With true, pixels land at their own frame column and row, which is why the checks below
    // index 320 * row + column.
    decoder_.SetDecodeTarget(frame_, true, stringTable_, readBuffer_);
  }

  std::array<std::uint8_t, kPaletteBytes> palette_{};
  std::array<std::uint8_t, kFrameBytes> frame_{};
  std::array<std::uint8_t, 64010> stringTable_{};
  std::array<std::uint8_t, 64010> readBuffer_{};
  LzwDecoder decoder_;
};

TEST_F(GifReaderTest, SignatureCases) {
  Bytes noG(128);
  // Bytes 0 … 127 with the value of 'G' zeroed, so the 128-byte lead holds no G for the reader to
  // stop at.
  for (std::size_t i = 0; i < noG.size(); ++i) noG[i] = static_cast<std::uint8_t>(i == 'G' ? 0 : i);
  const Bytes screen = ScreenDescriptor(640, 480, 0x03);
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
    GifScreen screen;
  };
  // The refusal text starts with the bytes read after the G, at most two, then the fixed message:
  // "GIF89a" gives "IF…", "xxGI" only "I", and a lead with no G nothing. "GXY87a" passes, so the
  // two bytes after the G are not compared. A refused screen stays value-initialised.
  const Case cases[] = {
      {"plain", Concat({Text("GIF87a"), screen}), "", {640, 480, 16}},
      {"128 bytes in front", Concat({noG, Text("GIF87a"), screen}), "", {640, 480, 16}},
      {"prefix not checked", Concat({Text("GXY87a"), screen}), "", {640, 480, 16}},
      {"version 89a", Concat({Text("GIF89a"), screen}), "IFBad GIF siganture", {}},
      {"version cut short", Text("GIF87"), "IFBad GIF siganture", {}},
      {"file ends after the prefix", Text("xxGI"), "IBad GIF siganture", {}},
      {"no G at all", Concat({noG, Text("if87a")}), "Bad GIF siganture", {}},
      {"empty file", {}, "Bad GIF siganture", {}},
  };
  for (const Case& c : cases) {
    platform::MemorySource source(c.file);
    const GifHeader header = ReadGifHeader(source, palette_);
    EXPECT_EQ(header.screen, c.screen) << c.what;
    EXPECT_EQ(header.refusal, c.message) << c.what;
    // No case writes the palette: the accepted ones have flags 0x03 with bit 7 clear, and the
    // refused ones stop before any table.
    EXPECT_EQ(palette_[0], kUntouched) << c.what;
  }
}

TEST_F(GifReaderTest, ColourTableLevelsAndCounts) {
  struct Case {
    const char* what;
    std::uint8_t flags;
    Bytes table;
    int colours;
    std::vector<int> levels;  // palette bytes from 0 on; the byte after them keeps its value
  };
  // Colours are 2 << (flags & 7): 0x80 gives 2, 0x05 gives 64 and 0x87 gives 256. Only bit 7 makes
  // the reader take a table. Each byte is stored shifted right by 2, so 255 becomes 63 and 4
  // becomes 1.
  const Case cases[] = {
      {"2 colours", 0x80, {255, 128, 3, 4, 252, 0}, 2, {63, 32, 0, 1, 63, 0}},
      {"bits 3–6 ignored", 0xF8, {255, 128, 3, 4, 252, 0}, 2, {63, 32, 0, 1, 63, 0}},
      {"no global table", 0x05, {}, 64, {}},
  };
  for (const Case& c : cases) {
    palette_.fill(kUntouched);
    const Bytes file =
        Concat({Text("GIF87a"), ScreenDescriptor(320, 200, c.flags), c.table, {','}});
    platform::MemorySource source(file);
    const GifHeader header = ReadGifHeader(source, palette_);
    EXPECT_EQ(header.screen.colours, c.colours) << c.what;
    EXPECT_EQ(header.refusal, "") << c.what;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(palette_[i], c.levels[i]) << c.what << ", palette byte " << i;
    }
    EXPECT_EQ(palette_[c.levels.size()], kUntouched) << c.what;
    // The trailing ',' stays unread, so the reader takes exactly the 13 header bytes plus the
    // table.
    EXPECT_EQ(source.Position(), file.size() - 1) << c.what << ": read past the header";
  }

  // 256 colours: a 768-byte table fills the whole palette.
  Bytes table(768);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  const Bytes file = Concat({Text("GIF87a"), ScreenDescriptor(320, 200, 0x87), table});
  platform::MemorySource source(file);
  EXPECT_EQ(ReadGifHeader(source, palette_).screen.colours, 256);
  // table[i] wraps to i mod 256, and all 768 bytes land in the palette as that value >> 2.
  for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(palette_[i], (i & 255) >> 2) << i;
}

TEST_F(GifReaderTest, FileEndingInsideTheHeaderRaisesError5) {
  // 19 bytes: 6 of signature, 7 of screen descriptor, and the 6 table bytes for the 2 colours that
  // bit 7 announces.
  const Bytes file =
      Concat({Text("GIF87a"), ScreenDescriptor(320, 200, 0x80), {8, 16, 24, 32, 40, 48}});
  // From the bare signature to one byte short of the whole table.
  for (std::size_t length = 6; length < file.size(); ++length) {
    palette_.fill(kUntouched);
    platform::MemorySource source(std::span<const std::uint8_t>(file).first(length));
    try {
      ReadGifHeader(source, palette_);
      ADD_FAILURE() << "no error at length " << length;
    } catch (const platform::NumberedError& error) {
      EXPECT_EQ(error.code(), 5) << "length " << length;
    }
    // Table bytes that were there are stored.
    const std::size_t stored = length > 13 ? length - 13 : 0;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(palette_[i], i < stored ? file[13 + i] >> 2 : kUntouched)
          << "length " << length << ", palette byte " << i;
    }
  }
}

TEST_F(GifReaderTest, DescriptorFieldsReachTheDecoder) {
  // 4 × 3 interlaced at (10, 20): stored rows 1s, 2s, 3s land on rows 20, 22, 21.
  const Bytes file = Concat(
      {ImageDescriptor(10, 20, 4, 3, 0x40), ImageData({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, 2)});
  platform::MemorySource source(file);
  EXPECT_EQ(ReadImageBlock(source, decoder_, palette_), "");
  // Columns 9 and 14 bracket the 4-wide image, showing that it starts at left 10 and stops after 4
  // pixels.
  for (int x = 9; x <= 14; ++x) {
    const bool inside = x >= 10 && x < 14;
    EXPECT_EQ(frame_[320 * 20 + x], inside ? 1 : kUntouched) << x;
    EXPECT_EQ(frame_[320 * 21 + x], inside ? 3 : kUntouched) << x;
    EXPECT_EQ(frame_[320 * 22 + x], inside ? 2 : kUntouched) << x;
  }
  // Flags 0x40 set only the interlace bit, so with no local table the palette is left alone.
  EXPECT_EQ(palette_[0], kUntouched);
}

TEST_F(GifReaderTest, SeparatorSearch) {
  const Bytes image = Concat({ImageDescriptor(0, 0, 2, 1, 0x00), ImageData({1, 2}, 2)});
  const Bytes second = Concat({ImageDescriptor(0, 0, 3, 1, 0x00), ImageData({3, 3, 3}, 2)});
  struct Case {
    const char* what;
    Bytes file;
    bool decoded;
    std::vector<int> row;  // the first three bytes of row 0
  };
  // In the second case the extension declares 3 data bytes but only 'a' and 'b' follow, so its
  // third byte is the image's own ','. Because the reader scans byte by byte rather than skipping
  // the declared length, it takes that byte as the separator.
  const Case cases[] = {
      {"extension skipped byte by byte",
       Concat({{0x21, 0xF9, 4, 0, 0, 0, 0, 0}, image}),
       true,
       {1, 2, kUntouched}},
      // A comment extension holding "," hands the bytes after it to the descriptor.
      {"',' inside an extension is the separator",
       Concat({{0x21, 0xFE, 3, 'a', 'b'}, image}),
       true,
       {1, 2, kUntouched}},
      {"only the first of two images", Concat({image, second, {0x3B}}), true, {1, 2, kUntouched}},
      {"no image before the trailer",
       {0x21, 0xFE, 1, 'a', 0, 0x3B},
       false,
       {kUntouched, kUntouched, kUntouched}},
      {"code size 9 decodes nothing",
       Concat({ImageDescriptor(0, 0, 2, 1, 0x00), {9}, SubBlocks(EncodeLzw(Bytes{1, 2}, 2))}),
       true,
       {kUntouched, kUntouched, kUntouched}},
  };
  for (const Case& c : cases) {
    frame_.fill(kUntouched);
    platform::MemorySource source(c.file);
    // The refusal comes back as text, not an exception, when no ',' appears before the 0x3B
    // trailer. A code size of 9 still returns "" even though nothing is written.
    EXPECT_EQ(ReadImageBlock(source, decoder_, palette_),
              c.decoded ? "" : "Bad Image Block Separator")
        << c.what;
    // Each image sends 1, 2 in a 2-wide row, so row 0 reads 1, 2, marker only when the first
    // descriptor's data were placed.
    for (std::size_t i = 0; i < c.row.size(); ++i) EXPECT_EQ(frame_[i], c.row[i]) << c.what;
  }
}

TEST_F(GifReaderTest, FileEndingInsideTheDescriptorRaisesError5) {
  // Flags 0x81 announce a local table of 4 entries (12 bytes), which the code-size byte follows,
  // 23 bytes in all, so every length from 1 to 22 cuts one of these fields.
  const Bytes file = Concat(
      {ImageDescriptor(0, 0, 2, 1, 0x81), {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48}, {2}});
  // From the separator alone to the file without its code-size byte.
  for (std::size_t length = 1; length < file.size(); ++length) {
    platform::MemorySource source(std::span<const std::uint8_t>(file).first(length));
    try {
      ReadImageBlock(source, decoder_, palette_);
      ADD_FAILURE() << "no error at length " << length;
    } catch (const platform::NumberedError& error) {
      EXPECT_EQ(error.code(), 5) << "length " << length;
    }
  }
}

TEST_F(GifReaderTest, LocalColourTableFillsThePaletteBeforeTheCodeSize) {
  struct Listener {
    int calls = 0;
    std::uint8_t firstLevel = 0;
    static void PaletteChanged(void* self, ConstPaletteSpan palette) {
      auto* listener = static_cast<Listener*>(self);
      ++listener->calls;
      listener->firstLevel = palette[0];
    }
  } listener;
  // Only paletteChanged is hooked. The single call with firstLevel 63 (252 >> 2) shows that the
  // hook fires once and that palette byte 0 is already set when it does.
  decoder_.SetHooks({.context = &listener, .paletteChanged = &Listener::PaletteChanged});
  // Flags bit 7 with size bits 1: 4 entries, 12 bytes, then the code size.
  const Bytes table = {252, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 255};
  const Bytes file = Concat({ImageDescriptor(0, 0, 3, 1, 0x81), table, ImageData({3, 0, 2}, 2)});
  platform::MemorySource source(file);
  EXPECT_EQ(ReadImageBlock(source, decoder_, palette_), "");
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(palette_[i], table[i] >> 2) << i;
  EXPECT_EQ(palette_[12], kUntouched);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.firstLevel, 63);
  // Pixels 3, 0, 2 fill the 3-wide row, and byte 3 keeps the marker.
  EXPECT_EQ(frame_[0], 3);
  EXPECT_EQ(frame_[1], 0);
  EXPECT_EQ(frame_[2], 2);
  EXPECT_EQ(frame_[3], kUntouched);
}

TEST_F(GifReaderTest, WholeFileDecodesThePicture) {
  // The i / 320 term shifts the pattern from row to row, so a row placed wrongly fails the
  // comparison.
  Bytes pixels(64000);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 251);
  Bytes table(768, 128);
  // Flags 0xF7 announce 256 colours. The 8-byte graphic control extension between the table and
  // the image is passed over by the separator search.
  const Bytes file = Concat({Text("GIF87a"),
                             ScreenDescriptor(320, 200, 0xF7),
                             table,
                             {0x21, 0xF9, 4, 0, 0, 0, 0, 0},
                             ImageDescriptor(0, 0, 320, 200, 0),
                             ImageData(pixels, 8),
                             {0x3B}});
  platform::MemorySource source(file);
  const GifHeader header = ReadGifHeader(source, palette_);
  EXPECT_EQ(header.screen, (GifScreen{320, 200, 256}));
  EXPECT_EQ(header.refusal, "");
  EXPECT_EQ(ReadImageBlock(source, decoder_, palette_), "");
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), pixels.begin()));
  // Every table byte was 128, stored as 128 >> 2 = 32, down to the last of the 768.
  EXPECT_EQ(palette_[767], 32);
}

}  // namespace
}  // namespace huemill::input

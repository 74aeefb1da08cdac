#include "input/lzw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "input/lzw_streams.h"
#include "platform/byte_streams.h"

namespace huemill::input {
namespace {

using testing::BitPacker;
using testing::EncodeLzw;
using testing::EncodeOptions;
using testing::SubBlocks;

constexpr std::uint8_t kUntouched = 0xEE;  // what the target holds before decoding

struct Rect {
  int left, top, width, height;
};

// A source picture: width × height bytes, row-major.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture MakePicture(int width, int height, auto pixelAt) {
  Picture picture{width, height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.pixels.push_back(static_cast<std::uint8_t>(pixelAt(x, y)));
  }
  return picture;
}

Picture RandomPicture(int width, int height, int colours, unsigned seed) {
  std::mt19937 random(seed);
  // Runs of repeated pixels make the writer use codes equal to the reader's next free code.
  int run = 0;
  int value = 0;
  return MakePicture(width, height, [&](int, int) {
    if (run-- <= 0) {
      run = static_cast<int>(random() % 6);
      value = static_cast<int>(random() % static_cast<unsigned>(colours));
    }
    return value;
  });
}

// The picture's rows in the order an interlaced image stores them.
std::vector<std::uint8_t> InterlacedRows(const Picture& picture) {
  std::vector<std::uint8_t> out;
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = first; y < picture.height; y += step) {
      const auto row = picture.pixels.begin() + static_cast<long>(y) * picture.width;
      out.insert(out.end(), row, row + picture.width);
    }
  }
  return out;
}

std::vector<std::uint8_t> ImageData(const Picture& picture, int codeSize, bool interlaced,
                                    EncodeOptions options = {}) {
  const std::vector<std::uint8_t> order = interlaced ? InterlacedRows(picture) : picture.pixels;
  return SubBlocks(EncodeLzw(order, codeSize, options));
}

class LzwDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { frame_.fill(kUntouched); }

  void UseDirectPlacement() { decoder_.SetDecodeTarget(frame_, true, stringTable_, readBuffer_); }
  void UseResampling(int screenWidth, int screenHeight) {
    BuildResampleMaps(screenWidth, screenHeight, columnMap_, rowMap_);
    decoder_.LoadColumnMap(columnMap_, screenWidth);
    decoder_.LoadRowMap(rowMap_, screenHeight);
    decoder_.SetDecodeTarget(frame_, false, stringTable_, readBuffer_);
  }
  // Decodes data; returns how many bytes the decoder took from the source.
  std::size_t Decode(std::span<const std::uint8_t> data, int codeSize, Rect image,
                     bool interlaced = false) {
    platform::MemorySource source(data);
    decoder_.DecodeImage(source, codeSize, image.left, image.top, image.width, image.height,
                         interlaced);
    return source.Position();
  }
  std::uint8_t At(int column, int row) const { return frame_[320 * row + column]; }
  // The number of target bytes that no longer hold kUntouched.
  int WrittenCount() const {
    return static_cast<int>(std::count_if(frame_.begin(), frame_.end(),
                                          [](std::uint8_t b) { return b != kUntouched; }));
  }

  std::array<std::uint8_t, kFrameBytes> frame_{};
  std::array<std::uint8_t, 64010> stringTable_{};
  std::array<std::uint8_t, 64010> readBuffer_{};
  std::array<std::uint16_t, kColumnMapEntries> columnMap_{};
  std::array<std::uint16_t, kRowMapEntries> rowMap_{};
  LzwDecoder decoder_;
};

TEST(ResampleMapsTest, ColumnsAndRowsLandWhereTheScaleSays) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> columns;  // source column → target column
    std::vector<std::pair<int, int>> rows;     // source row → target row
  };
  const Case cases[] = {
      {640,
       400,
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {639, 318}, {640, 319}},
       {{0, 0}, {2, 0}, {3, 1}, {399, 198}, {400, 199}}},
      {160, 100, {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {159, 317}}, {{0, 0}, {1, 1}, {2, 3}, {99, 197}}},
      {320, 200, {{0, 0}, {319, 318}, {320, 319}}, {{199, 198}, {200, 199}}},
  };
  for (const Case& c : cases) {
    std::array<std::uint16_t, kColumnMapEntries> columnMap{};
    std::array<std::uint16_t, kRowMapEntries> rowMap{};
    BuildResampleMaps(c.width, c.height, columnMap, rowMap);
    for (const auto& [source, target] : c.columns) {
      EXPECT_EQ(columnMap[source], target) << c.width << " wide, column " << source;
    }
    for (const auto& [source, target] : c.rows) {
      EXPECT_EQ(rowMap[source], target) << c.height << " high, row " << source;
    }
  }
}

TEST(ResampleMapsTest, OversizedAndEmptyScreensStayInsideTheMaps) {
  std::array<std::uint16_t, kColumnMapEntries> columnMap;
  std::array<std::uint16_t, kRowMapEntries> rowMap;
  columnMap.fill(7);
  rowMap.fill(7);
  BuildResampleMaps(65535, 65535, columnMap, rowMap);
  EXPECT_EQ(columnMap[2048], static_cast<int>(2048.0 / 65535 * 319));
  EXPECT_EQ(rowMap[1024], static_cast<int>(1024.0 / 65535 * 199));

  columnMap.fill(7);
  rowMap.fill(7);
  BuildResampleMaps(0, 0, columnMap, rowMap);
  EXPECT_EQ(columnMap[0], 0);
  EXPECT_EQ(rowMap[0], 0);
  EXPECT_EQ(columnMap[1], 7);
  EXPECT_EQ(rowMap[1], 7);
}

TEST_F(LzwDecoderTest, WholePicturesDecodePixelForPixel) {
  struct Case {
    int codeSize, colours;
    bool interlaced;
    EncodeOptions options;
    int width = 320, height = 200;
  };
  const Case cases[] = {
      {8, 256, false, {}},
      {8, 256, true, {}},
      {2, 4, false, {}},
      {4, 16, true, {}},
      {5, 3, false, {}},  // fewer colours than the code size allows
      // The table fills and the writer goes on with it, no clear code: the reader adds no
      // entry past 4095 and stays at 12 bits.
      {8, 256, false, {.clearWhenFull = false}},
      {3, 8, true, {.clearWhenFull = false}},
      // Data that stop at the zero-length block without an end code still decode completely.
      {8, 256, false, {.endCode = false}},
      // Narrow images: most strings run over one or more row ends.
      {2, 2, false, {.clearWhenFull = false}, 3, 200},
      {2, 3, true, {}, 1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "code size " << c.codeSize << ", interlaced " << c.interlaced
                 << ", clear when full " << c.options.clearWhenFull << ", end code "
                 << c.options.endCode << ", width " << c.width);
    frame_.fill(kUntouched);
    const Picture picture =
        RandomPicture(c.width, c.height, c.colours, static_cast<unsigned>(c.codeSize));
    UseDirectPlacement();
    Decode(ImageData(picture, c.codeSize, c.interlaced, c.options), c.codeSize,
           {0, 0, c.width, c.height}, c.interlaced);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int expected = x < c.width ? picture.At(x, y) : kUntouched;
        ASSERT_EQ(At(x, y), expected) << "column " << x << ", row " << y;
      }
    }
  }
}

TEST_F(LzwDecoderTest, DataWithoutTerminatorEndAtTheEndOfTheFile) {
  const Picture picture = RandomPicture(320, 200, 256, 11);
  UseDirectPlacement();
  Decode(SubBlocks(EncodeLzw(picture.pixels, 8, {.endCode = false}), 255, false), 8,
         {0, 0, 320, 200});
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), picture.pixels.begin()));
}

TEST_F(LzwDecoderTest, BlockLengthAsLastByteOfAFillIsFollowedByTheNextFill) {
  std::mt19937 random(5);
  const Picture picture = MakePicture(320, 200, [&](int, int) { return random() & 255; });
  // A first block of 254 bytes puts every later length byte at 255 + 256k; k = 239 is the
  // last byte of the first 61440-byte fill.
  const std::vector<std::uint8_t> data = SubBlocks(EncodeLzw(picture.pixels, 8), 254);
  ASSERT_GT(data.size(), 61440u + 256u);
  ASSERT_EQ(data[61439], 255);
  ASSERT_EQ(data[61439 - 256], 255);
  UseDirectPlacement();
  Decode(data, 8, {0, 0, 320, 200});
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), picture.pixels.begin()));
}

TEST_F(LzwDecoderTest, CodesWidenRightAfterEntry511IsAdded) {
  // Code size 8: the first code after the clear code adds no entry, each later one adds
  // 258, 259, …; the 255th code adds 511, so the 256th code is the first of 10 bits.
  BitPacker packer;
  packer.Put(256, 9);
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 255; ++i) {
    const int pixel = (i * 37 + 11) % 200;  // never kUntouched
    packer.Put(pixel, 9);
    expected.push_back(static_cast<std::uint8_t>(pixel));
  }
  // Entry 258 + k holds the k-th and (k+1)-th pixels. At 9 bits the second code would be
  // read one bit off.
  packer.Put(258, 10).Put(300, 10).Put(257, 10);
  for (const int k : {0, 42}) {
    expected.push_back(expected[k]);
    expected.push_back(expected[k + 1]);
  }
  UseDirectPlacement();
  Decode(SubBlocks(packer.Bytes()), 8, {0, 0, 320, 1});
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_.begin()));
  EXPECT_EQ(WrittenCount(), static_cast<int>(expected.size()));
}

TEST_F(LzwDecoderTest, HandMadeStreams) {
  // Code size 2: clear 4, end 5, first entry 6; 3-bit codes until entry 7 is added.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> codes;  // code, width
    std::vector<std::uint8_t> pixels;        // what row 0 receives from column 0 on
    std::vector<std::uint8_t> after = {};    // bytes after the zero-length block
  };
  const Case cases[] = {
      {"code equal to the next free code: previous string and its first pixel",
       {{4, 3}, {2, 3}, {3, 3}, {7, 3}, {6, 4}, {5, 4}},
       {2, 3, 3, 3, 2, 3}},
      {"clear followed by the end code writes nothing", {{4, 3}, {5, 3}, {1, 3}}, {}},
      {"repeated clear codes", {{4, 3}, {4, 3}, {4, 3}, {1, 3}, {5, 3}}, {1}},
      {"a clear code in the middle restarts the table",
       {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {0, 3}, {6, 3}, {5, 4}},
       {1, 2, 3, 0, 3, 0}},
      {"first code without a clear code", {{1, 3}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2}},
      {"code above the next free code ends decoding", {{4, 3}, {1, 3}, {7, 3}, {1, 3}}, {1}},
      {"table code right after a clear code ends decoding", {{4, 3}, {6, 3}, {1, 3}}, {}},
      {"end of data inside a code: the partial code is dropped", {{4, 3}, {1, 3}, {2, 2}}, {1}},
      // The 7 zero bits that fill the last byte are two codes 0; the bytes after the
      // zero-length block would be five more.
      {"the zero-length block ends the data", {{4, 3}, {1, 3}, {2, 3}}, {1, 2, 0, 0}, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    frame_.fill(kUntouched);
    BitPacker packer;
    for (const auto& [code, width] : c.codes) packer.Put(code, width);
    UseDirectPlacement();
    std::vector<std::uint8_t> data = SubBlocks(packer.Bytes());
    data.insert(data.end(), c.after.begin(), c.after.end());
    Decode(data, 2, {0, 0, 320, 200});
    EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), frame_.begin())) << c.what;
    EXPECT_EQ(WrittenCount(), static_cast<int>(c.pixels.size())) << c.what;
  }
}

TEST_F(LzwDecoderTest, SinglePixelCodesStillDecodeOnceTheTableIsFull) {
  // Colours 2 and 3 fill the table; then pixels 0 and 1, never seen in a string, reach the
  // reader as single-pixel codes with no clear code in between.
  std::mt19937 random(9);
  const Picture picture = MakePicture(
      320, 200, [&](int, int y) { return static_cast<int>(random() % 2) + (y < 190 ? 2 : 0); });
  UseDirectPlacement();
  Decode(ImageData(picture, 2, false, {.clearWhenFull = false}), 2, {0, 0, 320, 200});
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), picture.pixels.begin()));
}

TEST_F(LzwDecoderTest, CodeSizesOutsideTwoToEightReadAndWriteNothing) {
  const Picture picture = RandomPicture(4, 4, 2, 1);
  UseDirectPlacement();
  for (const int codeSize : {0, 1, 9, 12}) {
    EXPECT_EQ(Decode(ImageData(picture, 2, false), codeSize, {0, 0, 4, 4}), 0u) << codeSize;
    EXPECT_EQ(WrittenCount(), 0) << codeSize;
  }
}

TEST_F(LzwDecoderTest, InterlacedThreeRowImageFillsRowsZeroTwoOne) {
  struct Recorder {
    std::vector<int> rows;
    static void RowDone(void* self, int row) { static_cast<Recorder*>(self)->rows.push_back(row); }
  } recorder;
  decoder_.SetHooks({.context = &recorder, .rowDone = &Recorder::RowDone});
  // Stored rows: 4 × 1, 4 × 2, 4 × 3 (pass 1 row 0, pass 3 row 2, pass 4 row 1).
  const std::vector<std::uint8_t> stored = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  UseDirectPlacement();
  Decode(SubBlocks(EncodeLzw(stored, 2)), 2, {0, 5, 4, 3}, true);
  EXPECT_EQ(recorder.rows, (std::vector<int>{5, 7, 6}));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(At(x, 5), 1);
    EXPECT_EQ(At(x, 6), 3);
    EXPECT_EQ(At(x, 7), 2);
  }
  EXPECT_EQ(WrittenCount(), 12);
}

TEST_F(LzwDecoderTest, PartialImageAtAnOffsetKeepsEverythingElse) {
  const Picture picture = RandomPicture(100, 50, 256, 3);
  UseDirectPlacement();
  Decode(ImageData(picture, 8, false), 8, {10, 20, 100, 50});
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      const bool inside = column >= 10 && column < 110 && row >= 20 && row < 70;
      const int expected = inside ? picture.At(column - 10, row - 20) : kUntouched;
      ASSERT_EQ(At(column, row), expected) << "column " << column << ", row " << row;
    }
  }
}

TEST_F(LzwDecoderTest, ExcessPixelsAndPixelsOffTheScreenAreDropped) {
  struct Case {
    const char* what;
    Rect image;
    int pixelsSent;
    Rect written;  // the target rectangle that must receive the image's pixels
  };
  const Case cases[] = {
      {"more pixels than width × height", {0, 0, 3, 2}, 40, {0, 0, 3, 2}},
      {"image reaching past column 319 and row 199", {300, 190, 40, 20}, 800, {300, 190, 20, 10}},
      {"image entirely below the screen", {0, 200, 10, 10}, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    frame_.fill(kUntouched);
    // Pixel value from its position in the image: column + 40 × row, below kUntouched.
    const Picture sent = MakePicture(c.image.width, c.pixelsSent / c.image.width,
                                     [](int x, int y) { return (x + 40 * y) % 200; });
    UseDirectPlacement();
    Decode(ImageData(sent, 8, false), 8, c.image);
    for (int row = 0; row < 200; ++row) {
      for (int column = 0; column < 320; ++column) {
        const bool inside = column >= c.written.left && column < c.written.left + c.written.width &&
                            row >= c.written.top && row < c.written.top + c.written.height;
        const int expected =
            inside ? sent.At(column - c.image.left, row - c.image.top) : kUntouched;
        ASSERT_EQ(At(column, row), expected) << c.what << ": column " << column << ", row " << row;
      }
    }
  }
}

// Resampled placement, checked against the rule: target (c, r) holds the source pixel of the
// first column that maps to c and of the row that maps to r and is decoded last.
TEST_F(LzwDecoderTest, ShrinkingKeepsFirstColumnAndLastDecodedRow) {
  // Source pixel value from its column and row, unique over the columns and rows checked.
  const Picture picture = MakePicture(640, 400, [](int x, int y) { return (x + 3 * y) % 200; });
  struct Spot {
    int column, row, sourceX, sourceY;
  };
  struct Case {
    bool interlaced;
    std::vector<Spot> spots;
  };
  const Case cases[] = {
      {false, {{0, 0, 0, 2}, {1, 0, 3, 2}, {318, 0, 638, 2}, {0, 1, 0, 4}, {318, 198, 638, 399}}},
      // Row 1 of the source is decoded in pass 4, after row 2 (pass 3).
      {true, {{0, 0, 0, 1}, {1, 0, 3, 1}, {0, 1, 0, 3}, {318, 198, 638, 399}}},
  };
  for (const Case& c : cases) {
    frame_.fill(kUntouched);
    UseResampling(640, 400);
    Decode(ImageData(picture, 8, c.interlaced), 8, {0, 0, 640, 400}, c.interlaced);
    for (const Spot& s : c.spots) {
      EXPECT_EQ(At(s.column, s.row), picture.At(s.sourceX, s.sourceY))
          << "interlaced " << c.interlaced << ", column " << s.column << ", row " << s.row;
    }
    for (int i = 0; i < 320; ++i) EXPECT_EQ(At(i, 199), kUntouched) << "row 199, column " << i;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(At(319, i), kUntouched) << "column 319, row " << i;
    EXPECT_EQ(WrittenCount(), 319 * 199);
  }
}

TEST_F(LzwDecoderTest, EnlargingWritesEachSourcePixelOnce) {
  const Picture picture = MakePicture(160, 100, [](int x, int y) { return (x + y) % 200; });
  UseResampling(160, 100);
  Decode(ImageData(picture, 8, false), 8, {0, 0, 160, 100});
  const std::pair<int, int> columns[] = {{0, 0}, {1, 1}, {3, 2}, {5, 3}};  // target ← source
  const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {3, 2}};
  for (const auto& [column, sourceX] : columns) {
    for (const auto& [row, sourceY] : rows) {
      EXPECT_EQ(At(column, row), picture.At(sourceX, sourceY)) << column << ", " << row;
    }
  }
  for (const int between : {2, 4}) {
    EXPECT_EQ(At(between, 0), kUntouched) << "column " << between;
    EXPECT_EQ(At(0, between), kUntouched) << "row " << between;
  }
  EXPECT_EQ(WrittenCount(), 160 * 100);
}

TEST_F(LzwDecoderTest, ResampledImagesStayInsideTheirScreenAndTheMaps) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    Rect image;
    int lastColumn, lastRow;  // the written area is columns and rows 0 … these, or nothing
  };
  const Case cases[] = {
      {"320 × 240 image on a 640 × 480 screen", 640, 480, {0, 0, 320, 240}, 159, 99},
      // Source columns and rows from 1024 on are beyond the maps.
      {"screen wider and higher than 1024", 2000, 1500, {0, 0, 2000, 1500}, 163, 135},
      // Only source columns 0 … 699 and rows 0 … 499 lie on the screen; map entries 700 and
      // 500 (column 319, row 199) are not source positions.
      {"image reaching past the screen", 700, 500, {0, 0, 1000, 800}, 318, 198},
      {"screen of size 0", 0, 0, {0, 0, 10, 10}, -1, -1},
  };
  for (const Case& c : cases) {
    frame_.fill(kUntouched);
    const Picture picture =
        MakePicture(c.image.width, c.image.height, [](int x, int y) { return (x ^ y) % 200; });
    UseResampling(c.screenWidth, c.screenHeight);
    Decode(ImageData(picture, 8, false), 8, c.image);
    for (int row = 0; row < 200; ++row) {
      for (int column = 0; column < 320; ++column) {
        const bool written = column <= c.lastColumn && row <= c.lastRow;
        ASSERT_EQ(At(column, row) != kUntouched, written)
            << c.what << ": column " << column << ", row " << row;
      }
    }
  }
}

TEST_F(LzwDecoderTest, MapEntriesBeyondTheFrameAreDropped) {
  // Maps from elsewhere may hold anything: even source columns go to column 400, odd ones to
  // x / 2; rows 0–4 go to row 250, the others to themselves. The frame sits between guards.
  std::vector<std::uint8_t> guarded(3 * kFrameBytes, kUntouched);
  const FrameSpan frame(guarded.data() + kFrameBytes, kFrameBytes);
  for (int x = 0; x < 20; ++x) columnMap_[x] = static_cast<std::uint16_t>(x % 2 == 0 ? 400 : x / 2);
  for (int y = 0; y < 10; ++y) rowMap_[y] = static_cast<std::uint16_t>(y < 5 ? 250 : y);
  decoder_.LoadColumnMap(columnMap_, 20);
  decoder_.LoadRowMap(rowMap_, 10);
  decoder_.SetDecodeTarget(frame, false, stringTable_, readBuffer_);
  const Picture picture = MakePicture(20, 10, [](int x, int y) { return x + 20 * y; });
  Decode(ImageData(picture, 8, false), 8, {0, 0, 20, 10});
  for (std::size_t i = 0; i < guarded.size(); ++i) {
    const long at = static_cast<long>(i) - static_cast<long>(kFrameBytes);
    const long row = at / 320;
    const long column = at % 320;
    const bool written = at >= 0 && row >= 5 && row < 10 && column < 10;
    const int expected =
        written ? picture.At(2 * static_cast<int>(column) + 1, static_cast<int>(row)) : kUntouched;
    ASSERT_EQ(guarded[i], expected) << "byte " << at << " of the frame";
  }
}

TEST_F(LzwDecoderTest, LongestStringsFitThePixelStack) {
  // One colour throughout: every new string is one pixel longer than the last, so without a
  // clear code the table ends with strings of about 4090 pixels, used again and again.
  const int width = 4096;
  const int height = 2100;
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 3);
  UseResampling(width, height);
  Decode(SubBlocks(EncodeLzw(pixels, 2, {.clearWhenFull = false})), 2, {0, 0, width, height});
  // Columns 0 … 1023 reach target columns 0 … 79, rows 0 … 1023 target rows 0 … 96.
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 320; ++column) {
      const int expected = column <= 79 && row <= 96 ? 3 : kUntouched;
      ASSERT_EQ(At(column, row), expected) << "column " << column << ", row " << row;
    }
  }
}

TEST_F(LzwDecoderTest, GarbageNeverWritesOutsideTheImageRectangle) {
  // Random bytes as data: decoding must end, and only the image's rectangle may change.
  std::mt19937 random(42);
  for (int trial = 0; trial < 200; ++trial) {
    frame_.fill(kUntouched);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(random() % 3000));
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
    const int codeSize = 2 + trial % 7;
    UseDirectPlacement();
    Decode(data, codeSize, {50, 60, 100, 40}, trial % 2 == 1);
    for (int row = 0; row < 200; ++row) {
      for (int column = 0; column < 320; ++column) {
        const bool inside = column >= 50 && column < 150 && row >= 60 && row < 100;
        if (!inside) {
          ASSERT_EQ(At(column, row), kUntouched) << "trial " << trial;
        }
      }
    }
  }
}

}  // namespace
}  // namespace huemill::input

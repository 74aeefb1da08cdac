/*
 * Tests WritePlaneFiles, which writes the red, green, blue and white attribute bits of the
 * top-left width × height pixels as four one-bit PCX files. It also blanks each row on screen once
 * that row is written. WritePcxPlane, which writes one such file to a sink, is compared byte for
 * byte with a pixel-by-pixel reference built from ReadPixel, WritePixel and EncodePcxRow, and must
 * leave the same adapter state. A console callback watches each refresh to see the row just
 * written gone and the next row still there. Other tests cover deleting earlier plane files,
 * refusing bad sizes before anything is touched, and a missing directory.
 */
#include "output/plane_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "output/output_test_support.h"
#include "output/pcx_encoder.h"
#include "platform/errors.h"

namespace huemill::output {
namespace {

using testing::Bytes;

struct PlaneCase {
  const char* name;
  int attributeBit;
};
// The order the planes are written in, each with its attribute bit; refresh counts are mapped onto
// this order.
constexpr PlaneCase kPlanesInOrder[] = {
    {"REDPLANE.PCX", 4}, {"GRNPLANE.PCX", 2}, {"BLUPLANE.PCX", 1}, {"WHTPLANE.PCX", 8}};

TEST(PlaneFiles, WritesFourPlanesAndErasesThemRowByRow) {
  struct Case {
    int width;
    int height;
  };
  for (const Case& c : std::vector<Case>{{640, 350}, {320, 100}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::ScratchDirectory directory;
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    testing::FillPlanesWithNoise(adapter, 3);
    const Bytes screenBefore = testing::PixelsOf(adapter, 640, 350);
    const Bytes pixels = testing::PixelsOf(adapter, c.width, c.height);

    // At every refresh the row just written must be gone from its plane, and the next row of
    // that plane still there.
    int refreshes = 0;
    int badRefreshes = 0;
    std::vector<int> masks;
    testing::WatchingConsole console([&] {
      // Refresh n belongs to plane n / height and row n % height; with height 100, refresh 250 is
      // row 50 of the third entry, blue, bit 1.
      const int plane = refreshes / c.height;
      const int row = refreshes % c.height;
      // Past the fourth plane the bit is 0, so every pixel check passes; extra refreshes are
      // caught instead by the count check after the write.
      const int bit = plane < 4 ? kPlanesInOrder[plane].attributeBit : 0;
      masks.push_back(adapter.WriteMask());
      for (int x = 0; x < c.width; ++x) {
        const bool erased = (adapter.PixelAt(x, row) & bit) == 0;
        // The next row is compared with the pixels saved before writing, so an erase that reaches
        // past its own row is caught.
        const bool nextKept = row + 1 >= c.height || (adapter.PixelAt(x, row + 1) & bit) ==
                                                         (pixels[(row + 1) * c.width + x] & bit);
        if (!erased || !nextKept) {
          ++badRefreshes;
          break;
        }
      }
      ++refreshes;
    });

    WritePlaneFiles(adapter, directory.path, c.width, c.height, &console);

    EXPECT_EQ(badRefreshes, 0);
    ASSERT_EQ(refreshes, 4 * c.height);
    for (int i = 0; i < refreshes; ++i) {
      const int expectedMask = kPlanesInOrder[i / c.height].attributeBit;
      if (masks[i] != expectedMask) {
        ADD_FAILURE() << "refresh " << i << " with write mask " << masks[i];
        break;
      }
    }

    // Both sizes are multiples of 8, so width / 8 is the exact row length.
    const int rowBytes = c.width / 8;
    for (const PlaneCase& plane : kPlanesInOrder) {
      SCOPED_TRACE(plane.name);
      const auto file = testing::ReadFile(directory.path + plane.name);
      ASSERT_TRUE(file.has_value());
      const testing::PcxPlane read = testing::ReadPcxPlane(*file, rowBytes, c.height);
      ASSERT_EQ(read.error, "");
      EXPECT_EQ(read.header[8] | read.header[9] << 8, c.width - 1);
      EXPECT_EQ(read.header[10] | read.header[11] << 8, c.height - 1);
      EXPECT_EQ(read.header[66] | read.header[67] << 8, rowBytes);
      int wrongRows = 0;
      for (int y = 0; y < c.height; ++y) {
        wrongRows +=
            read.rows[y] != testing::ExpectedPlaneRow(pixels, c.width, y, plane.attributeBit);
      }
      EXPECT_EQ(wrongRows, 0);
      // The last run once more.
      ASSERT_EQ(read.trailing.size(), 2u);
      EXPECT_EQ(read.trailing, Bytes(file->end() - 4, file->end() - 2));
    }

    // The W × H area is black; everything else is as it was.
    int changed = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int expected = x < c.width && y < c.height ? 0 : screenBefore[y * 640 + x];
        changed += adapter.PixelAt(x, y) != expected;
      }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(
        testing::EntriesOf(directory.path),
        (std::set<std::string>{"REDPLANE.PCX", "GRNPLANE.PCX", "BLUPLANE.PCX", "WHTPLANE.PCX"}));
  }
}

// Collects what is written.
class BytesSink : public platform::ByteSink {
 public:
  // Appends each span in the order it arrives, so bytes_ ends up holding the whole file stream.
  void Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  Bytes bytes_;
};

// A plane file made pixel by pixel with ReadPixel and WritePixel, the plain way.
Bytes PlaneFilePixelByPixel(display::DisplayAdapter& adapter, int attributeBit, int width,
                            int height) {
  const auto header = BuildPcxHeader(width, height);
  Bytes file(header.begin(), header.end());
  // Leaves room for the worst case of two encoded bytes per row byte.
  Bytes encoded(2 * kPcxMaxRowBytes);
  for (int y = 0; y < height; ++y) {
    Bytes row(PcxRowBytes(width), 0);
    for (int x = 0; x < width; ++x) {
      // Bits are packed most significant first; for example, x = 10 sets 0x80 >> 2 = 0x20 in byte
      // 1.
      if (adapter.ReadPixel(x, y) & attributeBit) row[x / 8] |= 0x80 >> (x % 8);
    }
    const std::size_t n = EncodePcxRow(row, encoded);
    file.insert(file.end(), encoded.begin(), encoded.begin() + n);
    // Clearing each row straight after reading it fixes what an overlapping next row sees. With
    // pitch 40 and 640 pixels, row y + 1 starts 40 bytes into row y, so it is read after part of
    // it has already been cleared.
    for (int x = 0; x < width; ++x) adapter.WritePixel(x, y, 0);
  }
  // The file ends with its last two bytes once more, which repeats the final run.
  file.insert(file.end(), file.end() - 2, file.end());
  return file;
}

TEST(PlaneFiles, RowsAtATimeMatchPixelByPixel) {
  struct Case {
    int bytesPerRow;
    int width;
    int height;
    int writeMask;     // the plane selected for erasing …
    int attributeBit;  // … and the planes a row's bits come from
  };
  // Widths not a multiple of 8 end in a partial byte; pitch 256 with 300 rows wraps the 64 KB
  // plane onto its first rows; pitch 40 with 640 pixels makes each row overlap the next.
  const std::vector<Case> cases = {
      {80, 640, 350, 4, 4},   {100, 800, 600, 8, 8}, {80, 13, 7, 1, 1},    {80, 644, 20, 2, 2},
      {256, 2048, 300, 4, 4}, {40, 640, 30, 1, 1},   {100, 797, 50, 3, 5}, {256, 2043, 9, 15, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.bytesPerRow) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height) + ", mask " + std::to_string(c.writeMask) + ", bit " +
                 std::to_string(c.attributeBit));
    // Large: on the heap.
    const auto both = std::make_unique<std::array<display::DisplayAdapter, 2>>();
    auto& adapters = *both;
    // Both adapters get the same noise and the same plane selection, so any difference afterwards
    // comes from the two writers.
    for (auto& adapter : adapters) {
      adapter.SetVideoMode(display::kModeEga640x350);
      adapter.SetBytesPerRow(c.bytesPerRow);
      testing::FillPlanesWithNoise(adapter, 41 + c.width);
      adapter.SelectPlanes(c.writeMask, 2);
    }
    // The reference runs on adapter 0 and WritePcxPlane on adapter 1.
    const Bytes expected = PlaneFilePixelByPixel(adapters[0], c.attributeBit, c.width, c.height);
    BytesSink sink;
    int rows = 0;
    // The callback runs once per row, and rows counts the calls.
    WritePcxPlane(adapters[1], c.attributeBit, c.width, c.height, sink, [&] { ++rows; });

    EXPECT_TRUE(sink.bytes_ == expected);
    EXPECT_EQ(rows, c.height);
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(std::ranges::equal(adapters[0].Plane(n), adapters[1].Plane(n))) << "plane " << n;
    }
    EXPECT_EQ(adapters[1].ReadPlane(), adapters[0].ReadPlane());
    EXPECT_EQ(adapters[1].WriteMode(), adapters[0].WriteMode());
    EXPECT_EQ(adapters[1].BitMask(), adapters[0].BitMask());
    EXPECT_EQ(adapters[1].WriteMask(), adapters[0].WriteMask());
  }
}

TEST(PlaneFiles, DeletesEveryEarlierPlaneFileOnly) {
  testing::ScratchDirectory directory;
  // Each name here is three characters followed by PLANE.PCX, in either letter case, and each must
  // be deleted.
  const std::vector<std::string> doomed = {"ABCPLANE.PCX", "xyzplane.pcx", "XXXPLANE.PCX",
                                           "REDPLANE.PCX", "B-1PLANE.PCX"};
  // Two or four characters before PLANE, or a different extension, keeps the file.
  const std::vector<std::string> kept = {"ABPLANE.PCX", "ABCDPLANE.PCX", "ABCPLANE.GIF",
                                         "NOTES.TXT"};
  for (const auto& name : doomed) testing::WriteFile(directory.path + name, Bytes(300, 1));
  for (const auto& name : kept) testing::WriteFile(directory.path + name, Bytes(300, 1));

  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  // 64 × 8 pixels give 8 bytes a row and 8 rows.
  WritePlaneFiles(adapter, directory.path, 64, 8, nullptr);

  std::set<std::string> expected(kept.begin(), kept.end());
  for (const PlaneCase& plane : kPlanesInOrder) expected.insert(plane.name);
  EXPECT_EQ(testing::EntriesOf(directory.path), expected);
  // An empty screen: each row is one run of 8 zero bytes, then that run again.
  const Bytes emptyPlane = {0xC8, 0x00};
  const auto red = testing::ReadFile(directory.path + "REDPLANE.PCX");
  ASSERT_TRUE(red.has_value());
  // 128 header bytes, eight rows of one 2-byte run each, then the repeated run, for 146 bytes in
  // all.
  EXPECT_EQ(red->size(), 128u + 8 * 2 + 2);
  EXPECT_EQ(Bytes(red->end() - 2, red->end()), emptyPlane);
}

TEST(PlaneFiles, RefusesSizesOutsideTheRowBuffer) {
  struct Case {
    int width;
    int height;
  };
  // Zero, negative and over-wide sizes; a width of 2056 pixels needs 257 bytes a row.
  for (const Case& c : std::vector<Case>{{0, 350}, {640, 0}, {2056, 10}, {-8, 10}}) {
    testing::ScratchDirectory directory;
    // OLDPLANE.PCX fits the deletion pattern, so finding it still there shows the size is refused
    // before any earlier plane file is deleted.
    testing::WriteFile(directory.path + "OLDPLANE.PCX", Bytes(10, 1));
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    try {
      WritePlaneFiles(adapter, directory.path, c.width, c.height, nullptr);
      ADD_FAILURE() << c.width << " x " << c.height << ": no error";
    } catch (const platform::NumberedError& error) {
      EXPECT_EQ(error.code(), platform::kIllegalFunctionCall) << c.width << " x " << c.height;
    }
    // Nothing was touched.
    EXPECT_EQ(testing::EntriesOf(directory.path), std::set<std::string>{"OLDPLANE.PCX"})
        << c.width << " x " << c.height;
  }
}

TEST(PlaneFiles, MissingDirectoryRaisesPathError) {
  testing::ScratchDirectory directory;
  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  try {
    WritePlaneFiles(adapter, directory.path + "absent/", 640, 350, nullptr);
    FAIL() << "no error raised";
  } catch (const platform::NumberedError& error) {
    EXPECT_TRUE(error.code() == platform::kFileNotFound || error.code() == platform::kPathNotFound)
        << error.code();
  }
  // Nothing is created in the parent directory either.
  EXPECT_TRUE(testing::EntriesOf(directory.path).empty());
}

}  // namespace
}  // namespace huemill::output

// The pictures saved from the screen as files: the GIF and the four PCX plane files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "shell/run_files.h"
#include "support/gif_reference.h"
#include "support/output_files.h"

namespace huemill::shell {
namespace {

using testing::Bytes;

// Checks the header fields, the colour table and the exact image data of the saved GIF for several
// sizes, including a zero width, each over a noisy EGA screen.
TEST(GifFile, SavesTheTopLeftPixelsWithThePalette) {
  separation::AttributePalette palette;
  // Attribute 5 gives red 20, green 63 - 5 = 58 and blue 105 % 64 = 41, the levels checked below.
  for (int a = 0; a < 16; ++a) {
    palette.red[a] = static_cast<std::int16_t>(a * 4);
    palette.green[a] = static_cast<std::int16_t>(63 - a);
    palette.blue[a] = static_cast<std::int16_t>((a * 21) % 64);
  }
  struct Case {
    int width;
    int height;
  };
  for (const Case& c : std::vector<Case>{{640, 350}, {320, 100}, {8, 2}, {0, 350}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::TempDir directory;
    const std::string path = directory.Path() + "PICTURE.GIF";
    // The data is compared exactly up to the file's end, so any surviving byte of this larger file
    // would fail the test.
    testing::WriteFile(path, Bytes(100000, 0x55));  // an older file to be replaced

    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    testing::FillPlanesWithNoise(adapter, 7);
    // Write mask 4 is set beforehand; the checks after saving expect it unchanged and the read
    // plane at 0.
    adapter.SelectPlanes(4, 2);
    std::array<Bytes, 4> planesBefore;
    for (int n = 0; n < 4; ++n)
      planesBefore[n].assign(adapter.Plane(n).begin(), adapter.Plane(n).end());

    // The screen size stays 640 x 350 while only the top-left width x height pixels are saved.
    SaveGifFile(adapter, path, {640, 350, c.width, c.height, palette});

    const auto file = testing::ReadFile(path);
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), 72u);
    // 640 and 350 as little-endian words at bytes 6 to 9.
    const Bytes screen = {0x80, 0x02, 0x5E, 0x01};
    const Bytes image = {
        static_cast<std::uint8_t>(c.width & 0xFF), static_cast<std::uint8_t>(c.width >> 8),
        static_cast<std::uint8_t>(c.height & 0xFF), static_cast<std::uint8_t>(c.height >> 8)};
    EXPECT_EQ(Bytes(file->begin() + 6, file->begin() + 10), screen);
    // The colour table holds 16 entries of three bytes, so the image descriptor starts at 13 + 48
    // = 61, its width and height sit at 66 to 69, and the image data begins at 72.
    EXPECT_EQ(Bytes(file->begin() + 66, file->begin() + 70), image);
    EXPECT_EQ((*file)[10], 0x93);
    // Levels 0 to 63 are scaled as level * 255 / 63 rounded down: 20 gives 80, 58 gives 234 and 41
    // gives 165.
    EXPECT_EQ((*file)[13 + 3 * 5], 4 * 20 + 0);  // attribute 5 red level 20
    EXPECT_EQ((*file)[14 + 3 * 5], 4 * 58 + 2);  // green level 58
    EXPECT_EQ((*file)[15 + 3 * 5], 4 * 41 + 1);  // blue level 41

    const Bytes pixels = testing::PixelsOf(adapter, c.width, c.height);
    const Bytes data(file->begin() + 72, file->end());
    const auto decoded = testing::DecodeImageData(data);
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.pixels == pixels);
    // Besides decoding back, the bytes must match the plain reference encoding exactly.
    EXPECT_TRUE(data == testing::EncodeImageDataPlainly(pixels));

    // The screen is untouched; the read plane ends at 0 as after ReadPixel.
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(
          std::equal(planesBefore[n].begin(), planesBefore[n].end(), adapter.Plane(n).begin()))
          << "plane " << n;
    }
    EXPECT_EQ(adapter.WriteMask(), 4);
    // With zero width no pixel is read, so the read plane is not checked.
    if (c.width > 0) {
      EXPECT_EQ(adapter.ReadPlane(), 0);
    }
    // No side files are left next to the GIF, and the older file is replaced under the same name.
    EXPECT_EQ(testing::EntriesOf(directory.Path()), std::set<std::string>{"PICTURE.GIF"});
  }
}

TEST(GifFile, MissingDirectoryRaisesPathError) {
  testing::TempDir directory;
  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  try {
    SaveGifFile(adapter, directory.Path() + "absent/PICTURE.GIF", {640, 350, 640, 350, {}});
    FAIL() << "no error raised";
  } catch (const platform::NumberedError& error) {
    // Either code is accepted for the absent directory, and nothing is created in its parent.
    EXPECT_TRUE(error.code() == platform::kFileNotFound || error.code() == platform::kPathNotFound)
        << error.code();
  }
  EXPECT_TRUE(testing::EntriesOf(directory.Path()).empty());
}

struct PlaneCase {
  const char* name;
  int attributeBit;
};
// The order in which the plane files are written and the attribute bit each one takes; afterRow
// and the mask check rely on this order.
constexpr PlaneCase kPlanesInOrder[] = {
    {"REDPLANE.PCX", 4}, {"GRNPLANE.PCX", 2}, {"BLUPLANE.PCX", 1}, {"WHTPLANE.PCX", 8}};

TEST(PlaneFiles, WritesFourPlanesAndErasesThemRowByRow) {
  struct Case {
    int width;
    int height;
  };
  for (const Case& c : std::vector<Case>{{640, 350}, {320, 100}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::TempDir directory;
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    testing::FillPlanesWithNoise(adapter, 3);
    const Bytes screenBefore = testing::PixelsOf(adapter, 640, 350);
    const Bytes pixels = testing::PixelsOf(adapter, c.width, c.height);

    // After every row the row just written must be gone from its plane, and the next row of
    // that plane still there.
    int refreshes = 0;
    int badRefreshes = 0;
    std::vector<int> masks;
    // Called once per written row; e.g. with height 100, call 250 is plane 2 (BLUPLANE, bit 1),
    // row 50.
    const auto afterRow = [&] {
      const int plane = refreshes / c.height;
      const int row = refreshes % c.height;
      // Guards the table against calls beyond four planes; those calls use bit 0, and the count
      // check below catches them.
      const int bit = plane < 4 ? kPlanesInOrder[plane].attributeBit : 0;
      masks.push_back(adapter.WriteMask());
      for (int x = 0; x < c.width; ++x) {
        const bool erased = (adapter.PixelAt(x, row) & bit) == 0;
        // The next row must still hold its original bit, so each row is erased right after it is
        // written and not earlier; the last row has no next row.
        const bool nextKept = row + 1 >= c.height || (adapter.PixelAt(x, row + 1) & bit) ==
                                                         (pixels[(row + 1) * c.width + x] & bit);
        if (!erased || !nextKept) {
          ++badRefreshes;
          // One bad pixel marks the whole refresh bad only once.
          break;
        }
      }
      ++refreshes;
    };

    SavePlaneFiles(adapter, directory.Path(), c.width, c.height, afterRow);

    EXPECT_EQ(badRefreshes, 0);
    ASSERT_EQ(refreshes, 4 * c.height);
    for (int i = 0; i < refreshes; ++i) {
      // The write mask during each plane's rows must be that plane's bit.
      const int expectedMask = kPlanesInOrder[i / c.height].attributeBit;
      if (masks[i] != expectedMask) {
        ADD_FAILURE() << "refresh " << i << " with write mask " << masks[i];
        break;
      }
    }

    // One bit per pixel: 640 gives 80 bytes and 320 gives 40.
    const int rowBytes = c.width / 8;
    for (const PlaneCase& plane : kPlanesInOrder) {
      SCOPED_TRACE(plane.name);
      const auto file = testing::ReadFile(directory.Path() + plane.name);
      ASSERT_TRUE(file.has_value());
      const testing::PcxPlane read = testing::ReadPcxPlane(*file, rowBytes, c.height);
      ASSERT_EQ(read.error, "");
      // PCX header words: the maximum x and y at bytes 8 and 10, and the bytes per line at 66.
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
      // The trailing pair must equal the two bytes just before the file's last two, so the file
      // ends with its final run written twice.
      EXPECT_EQ(read.trailing, Bytes(file->end() - 4, file->end() - 2));
    }

    // The W × H area is black; everything else is as it was.
    int changed = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Saving clears every plane bit in the saved area, leaving attribute 0 there.
        const int expected = x < c.width && y < c.height ? 0 : screenBefore[y * 640 + x];
        changed += adapter.PixelAt(x, y) != expected;
      }
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(
        testing::EntriesOf(directory.Path()),
        (std::set<std::string>{"REDPLANE.PCX", "GRNPLANE.PCX", "BLUPLANE.PCX", "WHTPLANE.PCX"}));
  }
}

TEST(PlaneFiles, DeletesEveryEarlierPlaneFileOnly) {
  testing::TempDir directory;
  // Each doomed name has exactly three characters before PLANE.PCX, in any letter case; the kept
  // ones have two or four characters, another extension, or another name.
  const std::vector<std::string> doomed = {"ABCPLANE.PCX", "xyzplane.pcx", "XXXPLANE.PCX",
                                           "REDPLANE.PCX", "B-1PLANE.PCX"};
  const std::vector<std::string> kept = {"ABPLANE.PCX", "ABCDPLANE.PCX", "ABCPLANE.GIF",
                                         "NOTES.TXT"};
  for (const auto& name : doomed) testing::WriteFile(directory.Path() + name, Bytes(300, 1));
  for (const auto& name : kept) testing::WriteFile(directory.Path() + name, Bytes(300, 1));

  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  // 64 x 8 with no callback; the four new plane files take the place of the doomed ones.
  SavePlaneFiles(adapter, directory.Path(), 64, 8, {});

  std::set<std::string> expected(kept.begin(), kept.end());
  for (const PlaneCase& plane : kPlanesInOrder) expected.insert(plane.name);
  EXPECT_EQ(testing::EntriesOf(directory.Path()), expected);
  // An empty screen: each row is one run of 8 zero bytes, then that run again.
  const Bytes emptyPlane = {0xC8, 0x00};
  const auto red = testing::ReadFile(directory.Path() + "REDPLANE.PCX");
  ASSERT_TRUE(red.has_value());
  // 128 header bytes, 8 rows of one two-byte run each, and the two trailing bytes.
  EXPECT_EQ(red->size(), 128u + 8 * 2 + 2);
  EXPECT_EQ(Bytes(red->end() - 2, red->end()), emptyPlane);
}

TEST(PlaneFiles, RefusesSizesOutsideTheRowBuffer) {
  struct Case {
    int width;
    int height;
  };
  // Zero or negative sizes and a width of 2056 are all refused.
  for (const Case& c : std::vector<Case>{{0, 350}, {640, 0}, {2056, 10}, {-8, 10}}) {
    testing::TempDir directory;
    // A plane file that a successful save would delete; it survives each refusal, so the size
    // check comes before any deletion.
    testing::WriteFile(directory.Path() + "OLDPLANE.PCX", Bytes(10, 1));
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    try {
      SavePlaneFiles(adapter, directory.Path(), c.width, c.height, {});
      ADD_FAILURE() << c.width << " x " << c.height << ": no error";
    } catch (const platform::NumberedError& error) {
      EXPECT_EQ(error.code(), platform::kIllegalFunctionCall) << c.width << " x " << c.height;
    }
    // Nothing was touched.
    EXPECT_EQ(testing::EntriesOf(directory.Path()), std::set<std::string>{"OLDPLANE.PCX"})
        << c.width << " x " << c.height;
  }
}

TEST(PlaneFiles, MissingDirectoryRaisesPathError) {
  testing::TempDir directory;
  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  try {
    // absent/ names a directory that does not exist; the parent must stay empty afterwards.
    SavePlaneFiles(adapter, directory.Path() + "absent/", 640, 350, {});
    FAIL() << "no error raised";
  } catch (const platform::NumberedError& error) {
    EXPECT_TRUE(error.code() == platform::kFileNotFound || error.code() == platform::kPathNotFound)
        << error.code();
  }
  EXPECT_TRUE(testing::EntriesOf(directory.Path()).empty());
}

}  // namespace
}  // namespace huemill::shell

/*
 * Checks the GIF writer and its row reader against a simulated EGA adapter filled with seeded
 * noise. PlaneRowReader must give the same attribute as the adapter's PixelAt at every pitch,
 * including one that wraps the plane. WriteGifFile must put the screen size, the image size and a
 * 16-entry palette at fixed offsets. Its image data must decode back to the top-left pixels and
 * equal a plain encoding of them, and the planes and write mask must be left as they were. A
 * missing directory must raise a numbered not-found error and create nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "output/gif_reference.h"
#include "output/gif_writer.h"
#include "output/output_test_support.h"
#include "platform/errors.h"

namespace huemill::output {
namespace {

using testing::Bytes;

TEST(PlaneRowReader, GivesThePixelAttributesOfEveryPitch) {
  struct Case {
    int bytesPerRow;
    int width;
    int height;
  };
  // Pitch 256 with 300 rows wraps the 64 KB plane; 2100 columns pass the widest screen; 644 is
  // not a multiple of 8.
  const std::vector<Case> cases = {
      {40, 320, 200}, {80, 644, 350}, {100, 800, 600}, {256, 2048, 300}, {256, 2100, 20}};
  for (const Case& c : cases) {
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    adapter.SetBytesPerRow(c.bytesPerRow);
    testing::FillPlanesWithNoise(adapter, 99 + c.bytesPerRow);
    PlaneRowReader reader(adapter, c.width);
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) mismatches += reader(x, y) != adapter.PixelAt(x, y);
    }
    // A row asked for again after another one.
    mismatches += reader(7, 3) != adapter.PixelAt(7, 3);
    mismatches += reader(1, 0) != adapter.PixelAt(1, 0);
    EXPECT_EQ(mismatches, 0) << "pitch " << c.bytesPerRow << " width " << c.width;
  }
}

TEST(GifFile, SavesTheTopLeftPixelsWithThePalette) {
  separation::AttributePalette palette;
  // Every level stays within 0..63: red 4a reaches at most 60, green 63 − a never drops below 48,
  // and blue is taken mod 64.
  for (int a = 0; a < 16; ++a) {
    palette.red[a] = static_cast<std::int16_t>(a * 4);
    palette.green[a] = static_cast<std::int16_t>(63 - a);
    palette.blue[a] = static_cast<std::int16_t>((a * 21) % 64);
  }
  struct Case {
    int width;
    int height;
  };
  // A width of 0 gives an image with no pixels, so the read-plane check near the end is skipped
  // for it.
  for (const Case& c : std::vector<Case>{{640, 350}, {320, 100}, {8, 2}, {0, 350}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::ScratchDirectory directory;
    const std::string path = directory.path + "PICTURE.GIF";
    testing::WriteFile(path, Bytes(100000, 0x55));  // an older file to be replaced

    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    testing::FillPlanesWithNoise(adapter, 7);
    // The write mask 4 chosen here is the one the writer must leave in place.
    adapter.SelectPlanes(4, 2);
    std::array<Bytes, 4> planesBefore;
    for (int n = 0; n < 4; ++n)
      planesBefore[n].assign(adapter.Plane(n).begin(), adapter.Plane(n).end());

    // The screen is given as 640 × 350, but only the top-left c.width × c.height pixels are saved.
    WriteGifFile(adapter, {path, 640, 350, c.width, c.height, palette});

    const auto file = testing::ReadFile(path);
    ASSERT_TRUE(file.has_value());
    ASSERT_GT(file->size(), 72u);
    // 640 and 350 as little-endian 16-bit words, 0x0280 and 0x015E.
    const Bytes screen = {0x80, 0x02, 0x5E, 0x01};
    const Bytes image = {
        static_cast<std::uint8_t>(c.width & 0xFF), static_cast<std::uint8_t>(c.width >> 8),
        static_cast<std::uint8_t>(c.height & 0xFF), static_cast<std::uint8_t>(c.height >> 8)};
    EXPECT_EQ(Bytes(file->begin() + 6, file->begin() + 10), screen);
    // The 16 colour entries take bytes 13 to 60, so the image descriptor starts at 61 with its
    // width and height at 66 to 69, and image data begins at 72.
    EXPECT_EQ(Bytes(file->begin() + 66, file->begin() + 70), image);
    EXPECT_EQ((*file)[10], 0x93);
    // Each expected byte is the 6-bit level times 255/63, rounded down: 20 → 80, 58 → 234, 41 →
    // 165.
    EXPECT_EQ((*file)[13 + 3 * 5], 4 * 20 + 0);  // attribute 5 red level 20
    EXPECT_EQ((*file)[14 + 3 * 5], 4 * 58 + 2);  // green level 58
    EXPECT_EQ((*file)[15 + 3 * 5], 4 * 41 + 1);  // blue level 41

    const Bytes pixels = testing::PixelsOf(adapter, c.width, c.height);
    const Bytes data(file->begin() + 72, file->end());
    const auto decoded = testing::DecodeImageData(data);
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.pixels == pixels);
    // Decoding to the same pixels is not enough: the bytes must match the plain encoding exactly.
    EXPECT_TRUE(data == testing::EncodeImageDataPlainly(pixels));

    // The screen is untouched; the read plane ends at 0 as after ReadPixel.
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(
          std::equal(planesBefore[n].begin(), planesBefore[n].end(), adapter.Plane(n).begin()))
          << "plane " << n;
    }
    EXPECT_EQ(adapter.WriteMask(), 4);
    if (c.width > 0) {
      EXPECT_EQ(adapter.ReadPlane(), 0);
    }
    // Only one entry remains, so the 100000-byte older file was replaced rather than kept beside a
    // new one.
    EXPECT_EQ(testing::EntriesOf(directory.path), std::set<std::string>{"PICTURE.GIF"});
  }
}

TEST(GifFile, MissingDirectoryRaisesPathError) {
  testing::ScratchDirectory directory;
  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  const GifFileJob job{directory.path + "absent/PICTURE.GIF", 640, 350, 640, 350, {}};
  try {
    WriteGifFile(adapter, job);
    FAIL() << "no error raised";
  } catch (const platform::NumberedError& error) {
    // Either not-found code is accepted.
    EXPECT_TRUE(error.code() == platform::kFileNotFound || error.code() == platform::kPathNotFound)
        << error.code();
  }
  EXPECT_TRUE(testing::EntriesOf(directory.path).empty());
}

}  // namespace
}  // namespace huemill::output

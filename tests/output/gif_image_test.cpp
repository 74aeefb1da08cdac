#include "output/gif_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/output_files.h"

namespace huemill::output {
namespace {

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

}  // namespace
}  // namespace huemill::output

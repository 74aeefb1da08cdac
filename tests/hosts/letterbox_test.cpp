#include "hosts/letterbox.h"

#include <gtest/gtest.h>

namespace huemill::hosts {
namespace {

TEST(Letterbox, LargestCentredFourByThreeArea) {
  struct Case {
    int width, height;
    Area area;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},    // exactly 4:3
      {800, 480, {80, 0, 640, 480}},   // wide: bars left and right
      {640, 600, {0, 60, 640, 480}},   // tall: bars above and below
      {1023, 767, {0, 0, 1022, 767}},  // odd sizes round down, never past the surface
      {80, 50, {7, 0, 66, 50}},        // a terminal of 80 × 25 cells as half-cells
      {0, 480, {}},
      {640, -1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitFourByThree(c.width, c.height), c.area) << c.width << " x " << c.height;
  }
}

TEST(Letterbox, EverySourcePixelIsSampledInOrder) {
  // Stretching 400 rows over 480 and squeezing 640 columns into 66: each target pixel samples
  // the source pixel under its centre; stretching reaches every source pixel, in order.
  struct Case {
    int source, target;
  };
  const Case cases[] = {{400, 480}, {350, 480}, {200, 480}, {640, 640}, {640, 66}, {200, 50}};
  for (const Case& c : cases) {
    int previous = -1;
    int distinct = 0;
    for (int t = 0; t < c.target; ++t) {
      const int s = SourceIndex(t, c.source, c.target);
      ASSERT_GE(s, previous) << c.source << " over " << c.target << " at " << t;
      ASSERT_LT(s, c.source);
      if (s != previous) ++distinct;
      previous = s;
    }
    EXPECT_EQ(distinct, std::min(c.source, c.target)) << c.source << " over " << c.target;
  }
  EXPECT_EQ(SourceIndex(0, 400, 480), 0);
  EXPECT_EQ(SourceIndex(479, 400, 480), 399);
  EXPECT_EQ(SourceIndex(3, 400, 480), 2);  // centre 3.5 × 400/480 = 2.92
}

}  // namespace
}  // namespace huemill::hosts

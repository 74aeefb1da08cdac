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

TEST(Letterbox, WholeFactorsComeFirstThenTheRest) {
  // The whole step never passes the area, and one more of either factor would.
  struct Case {
    int pictureWidth, pictureHeight, areaWidth, areaHeight;
    WholeScale scale;
  };
  const Case cases[] = {
      {640, 400, 1280, 960, {2, 2, 1280, 800}},  // the text screen: rows then stretched 1.2 times
      {320, 200, 1280, 960, {4, 4, 1280, 800}},
      {640, 200, 1280, 960, {2, 4, 1280, 800}},    // each axis its own factor
      {640, 350, 933, 700, {1, 2, 640, 700}},      // 1000 x 700 window: exactly twice down
      {640, 400, 640, 480, {1, 1, 640, 400}},      // less than twice: linear filtering only
      {800, 600, 666, 500, {1, 1, 800, 600}},      // larger than the area: only made smaller
      {640, 480, 2560, 1920, {4, 4, 2560, 1920}},  // an exact fit: no filtering left to do
      {0, 400, 640, 480, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const WholeScale scale =
        WholeScaleInto(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
    EXPECT_EQ(scale, c.scale) << c.pictureWidth << " x " << c.pictureHeight << " into "
                              << c.areaWidth << " x " << c.areaHeight;
  }
}

}  // namespace
}  // namespace huemill::hosts

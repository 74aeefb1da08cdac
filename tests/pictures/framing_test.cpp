// Where pictures of every shape land in the work picture, and how far a decoder may shrink them.
#include "pictures/framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace huemill::pictures {
namespace {

TEST(FramingTest, PlacementKeepsProportionsOnTheFourToThreeScreen) {
  struct Case {
    int width, height;
    Framing framing;
    Placement expected;
  };
  const std::vector<Case> cases = {
      // 4:3 fills the screen whichever way.
      {640, 480, Framing::Fit, {0, 0, 640, 480, 0, 0, 320, 200}},
      {640, 480, Framing::Fill, {0, 0, 640, 480, 0, 0, 320, 200}},
      // 16:9: bars above and below (200 × (4/3) ÷ (16/9) = 150 rows), or the sides cut.
      {1920, 1080, Framing::Fit, {0, 0, 1920, 1080, 0, 25, 320, 150}},
      {1920, 1080, Framing::Fill, {240, 0, 1440, 1080, 0, 0, 320, 200}},
      {1920, 1080, Framing::Stretch, {0, 0, 1920, 1080, 0, 0, 320, 200}},
      // Portrait 9:16: bars beside it (320 × (9/16) ÷ (4/3) = 135 columns), or top and bottom cut.
      {1080, 1920, Framing::Fit, {0, 0, 1080, 1920, 92, 0, 135, 200}},
      {1080, 1920, Framing::Fill, {0, 555, 1080, 810, 0, 0, 320, 200}},
      // A 320 × 200 picture of square pixels is wider than the screen's 4:3.
      {320, 200, Framing::Fit, {0, 0, 320, 200, 0, 16, 320, 167}},
      // Extremes keep at least one row or column.
      {10000, 1, Framing::Fit, {0, 0, 10000, 1, 0, 99, 320, 1}},
      {1, 10000, Framing::Fill, {0, 4999, 1, 1, 0, 0, 320, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.width, c.height, c.framing), c.expected)
        << c.width << " x " << c.height << " framing " << static_cast<int>(c.framing);
  }
}

TEST(FramingTest, ShrinkLeavesTwiceTheWorkPicturesPixels) {
  struct Case {
    int width, height;
    Framing framing;
    int expected;
  };
  const std::vector<Case> cases = {
      {640, 480, Framing::Fit, 1},
      {1280, 960, Framing::Fit, 2},
      {2560, 1600, Framing::Fit, 4},      // 640 × 400 left for 320 × 167
      {1920, 1080, Framing::Fill, 2},     // the 1440 × 1080 middle: 720 × 540 for 320 × 200
      {6000, 4500, Framing::Stretch, 8},  // 750 × 562
      {20000, 15000, Framing::Stretch, 8},
      {1000, 1000, Framing::Fit, 2},  // 500 × 500 for 240 × 200; 250 columns would be too few
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShrinkFactor(c.width, c.height, c.framing), c.expected)
        << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace huemill::pictures

/*
 * Tests AreaAverager::Average, which turns an RgbFrame of 0xRRGGBB pixels into a width × height
 * grid where each grid pixel is the mean of the frame area it covers. The first test checks
 * hand-worked cases, including empty grids and frames, with one averager reused as sizes change.
 * The second compares random frames against a double-precision reference and allows each channel
 * to be off by one.
 */
#include "hosts/area_average.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace huemill::hosts {
namespace {

RgbFrame FrameOf(int width, int height, std::vector<std::uint32_t> pixels) {
  RgbFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels = std::move(pixels);
  return frame;
}

TEST(AreaAverage, EachGridPixelIsTheMeanOfThePixelsItCovers) {
  struct Case {
    const char* what;
    RgbFrame frame;
    int width, height;
    std::vector<std::uint32_t> expected;
  };
  // Worked split case: 3 pixels into 2 gives 1.5 pixels per grid pixel, so the first holds all the
  // red and half the green, 255/1.5 = 170 (AA) and 127.5/1.5 = 85 (55).
  const Case cases[] = {
      {"a dither of red and black: the red level it stands for, not a picked pixel",
       FrameOf(2, 2, {0xFF0000, 0x000000, 0x000000, 0xFF0000}),
       1,
       1,
       {0x800000}},
      {"one colour stays that colour",
       FrameOf(3, 2, std::vector<std::uint32_t>(6, 0x123456)),
       2,
       1,
       {0x123456, 0x123456}},
      {"a pixel split between two grid pixels counts by the part each covers",
       FrameOf(3, 1, {0xFF0000, 0x00FF00, 0x0000FF}),
       2,
       1,
       {0xAA5500, 0x0055AA}},
      {"rows average like columns",
       FrameOf(1, 3, {0xFFFFFF, 0x000000, 0x000000}),
       1,
       2,
       {0xAAAAAA, 0x000000}},
      {"stretched, each grid pixel shows the one pixel it lies on",
       FrameOf(2, 1, {0x000000, 0xFFFFFF}),
       4,
       1,
       {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF}},
      {"an empty grid", FrameOf(2, 1, {0x000000, 0xFFFFFF}), 0, 1, {}},
      {"an empty frame", FrameOf(0, 0, {}), 3, 3, {}},
  };
  AreaAverager averager;  // one averager for all: sizes change between calls
  for (const Case& c : cases) {
    // The stale 0xDEAD entry makes the expectation fail unless Average replaces the vector's
    // contents rather than appending to them.
    std::vector<std::uint32_t> out{0xDEAD};
    averager.Average(c.frame, c.width, c.height, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

// The mean over the exact rectangle, summed pixel by pixel with the covered fraction of each.
std::uint32_t ReferenceMean(const RgbFrame& frame, int width, int height, int gx, int gy) {
  // Grid column gx spans [gx·frame.width/width, (gx+1)·frame.width/width), e.g. 3 into 2 gives [0,
  // 1.5) and [1.5, 3).
  const double x0 = static_cast<double>(gx) * frame.width / width;
  const double x1 = static_cast<double>(gx + 1) * frame.width / width;
  const double y0 = static_cast<double>(gy) * frame.height / height;
  const double y1 = static_cast<double>(gy + 1) * frame.height / height;
  double sums[3] = {0, 0, 0};
  // Loops start at the floor of the near edge, and dy is the part of row y inside the span: for y0
  // = 1.5 row 1 counts 0.5.
  for (int y = static_cast<int>(y0); y < frame.height && y < y1; ++y) {
    const double dy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
    for (int x = static_cast<int>(x0); x < frame.width && x < x1; ++x) {
      const double dx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
      const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      for (int c = 0; c < 3; ++c) sums[c] += dx * dy * ((p >> (16 - 8 * c)) & 0xFF);
    }
  }
  const double area = (x1 - x0) * (y1 - y0);
  std::uint32_t rgb = 0;
  // Channels are packed red first, and adding 0.5 rounds each mean to the nearest level.
  for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | static_cast<std::uint32_t>(sums[c] / area + 0.5);
  return rgb;
}

TEST(AreaAverage, AgreesWithTheMeanOverEachRectangleAtScreenAndTerminalSizes) {
  struct Case {
    int frameWidth, frameHeight, width, height;
  };
  const Case cases[] = {
      {800, 600, 66, 50},    // an 800 x 600 screen at 80 x 25 cells
      {640, 350, 120, 90},   // the Laboratory at 120 x 45
      {320, 200, 240, 180},  // 240 x 100: the picture spread over more cells than it has rows
      {7, 5, 3, 4},          // nothing divides
  };
  // A fixed seed gives the same frames on every run.
  std::mt19937 random(12);
  AreaAverager averager;
  for (const Case& c : cases) {
    RgbFrame frame;
    frame.width = c.frameWidth;
    frame.height = c.frameHeight;
    for (int i = 0; i < c.frameWidth * c.frameHeight; ++i)
      frame.pixels.push_back(random() & 0xFFFFFF);
    std::vector<std::uint32_t> out;
    averager.Average(frame, c.width, c.height, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.width * c.height));
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t want = ReferenceMean(frame, c.width, c.height, x, y);
        const std::uint32_t got = out[static_cast<std::size_t>(y) * c.width + x];
        for (int shift : {16, 8, 0}) {
          worst = std::max(worst, std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                           static_cast<int>((got >> shift) & 0xFF)));
        }
      }
    }
    // A difference of 1 is allowed because the averager's arithmetic may round differently from
    // the double reference.
    EXPECT_LE(worst, 1) << c.frameWidth << " x " << c.frameHeight << " into " << c.width << " x "
                        << c.height;
  }
}

}  // namespace
}  // namespace huemill::hosts

// The work picture of decoded pictures: where colours land, what the bars and transparency
// become, and the palette's bounds.
#include "pictures/work_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

namespace huemill::pictures {
namespace {

// One colour as three plain ints, filled from 6-bit palette levels by Work::At and compared within
// one level by Near.
struct Rgb {
  int red, green, blue;
};

// Builds a width × height picture by asking `at` for the four bytes of each pixel, in red, green,
// blue, alpha order; each int is narrowed to a byte on copy, so callers keep values in 0–255.
RgbaPicture Paint(int width, int height, const std::function<std::array<int, 4>(int, int)>& at) {
  RgbaPicture p{width, height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = at(x, y);
      // Pixel (x, y) starts at byte (y × width + x) × 4; for example, (1, 2) in a 400-wide picture
      // starts at (800 + 1) × 4 = 3204.
      std::copy(v.begin(), v.end(),
                p.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
    }
  }
  return p;
}

// Holds one MakeWorkPicture result: `frame` has one palette index per pixel, 320 per row as At
// reads it, `palette` has three 6-bit levels per index, and `why` is the refusal text, empty on
// success.
struct Work {
  std::array<std::uint8_t, input::kFrameBytes> frame{};
  std::array<std::uint8_t, input::kPaletteBytes> palette{};
  std::string why;
  // The 6-bit colour of work-picture pixel (x, y).
  Rgb At(int x, int y) const {
    // The frame byte is an index, and the palette keeps three consecutive levels per index; index
    // 5, for example, reads palette[15], [16] and [17].
    const int i = frame[static_cast<std::size_t>(y) * 320 + x];
    return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
};

Work Make(const RgbaPicture& picture, Framing framing) {
  Work w;
  w.why = MakeWorkPicture(picture, framing, w.frame, w.palette);
  return w;
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int x, int y) {
  // Allows one level of difference per channel, so rounding 8-bit levels down to 6 bits does not
  // fail a test.
  const bool near = std::abs(actual.red - expected.red) <= 1 &&
                    std::abs(actual.green - expected.green) <= 1 &&
                    std::abs(actual.blue - expected.blue) <= 1;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << x << ", " << y << ") is " << actual.red << "," << actual.green << ","
         << actual.blue << ", not " << expected.red << "," << expected.green << ","
         << expected.blue;
}

TEST(WorkPictureTest, ColoursLandWhereThePlacementPutsThem) {
  // Left half blue, right half yellow, 8-bit levels whose 6-bit level is a quarter.
  const RgbaPicture split = Paint(400, 300, [](int x, int) {
    // 252 is 63 × 4, so its 6-bit level is exactly 63.
    return x < 200 ? std::array<int, 4>{0, 0, 252, 255} : std::array<int, 4>{252, 252, 0, 255};
  });
  const Work stretched = Make(split, Framing::Stretch);
  ASSERT_EQ(stretched.why, "");
  for (int y : {0, 100, 199}) {
    // Stretching maps 400 columns onto 320, putting the colour seam near work column 160; the
    // sampled columns 157 and 162 stay clear of it on either side.
    for (int x : {0, 100, 157}) EXPECT_TRUE(Near(stretched.At(x, y), {0, 0, 63}, x, y));
    for (int x : {162, 250, 319}) EXPECT_TRUE(Near(stretched.At(x, y), {63, 63, 0}, x, y));
  }

  // A picture twice as wide as 4:3 fits as rows 50–149 between black bars.
  const RgbaPicture white = Paint(640, 240, [](int, int) {
    return std::array<int, 4>{255, 255, 255, 255};
  });
  const Work fitted = Make(white, Framing::Fit);
  ASSERT_EQ(fitted.why, "");
  // 640 × 240 is 8:3, so fitted into the 4:3 frame it fills half of the 200 rows: 100 rows,
  // centred, with 50 black rows above and below.
  for (const auto& [y, colour] : std::vector<std::pair<int, Rgb>>{{0, {0, 0, 0}},
                                                                  {49, {0, 0, 0}},
                                                                  {50, {63, 63, 63}},
                                                                  {149, {63, 63, 63}},
                                                                  {150, {0, 0, 0}},
                                                                  {199, {0, 0, 0}}}) {
    for (int x : {0, 160, 319}) EXPECT_TRUE(Near(fitted.At(x, y), colour, x, y));
  }
}

TEST(WorkPictureTest, TransparencyShowsBlack) {
  // Left half transparent green, right half opaque red, a band half transparent red below.
  const RgbaPicture picture = Paint(320, 240, [](int x, int y) {
    // An alpha of 128 blends red level 63 about halfway towards black: 63 × 128 / 255 ≈ 31.6,
    // which Near accepts as 32.
    if (y >= 180) return std::array<int, 4>{252, 0, 0, 128};
    // A fully transparent pixel must come out black whatever its colour channels say.
    return x < 160 ? std::array<int, 4>{0, 255, 0, 0} : std::array<int, 4>{252, 0, 0, 255};
  });
  const Work w = Make(picture, Framing::Stretch);
  ASSERT_EQ(w.why, "");
  EXPECT_TRUE(Near(w.At(40, 50), {0, 0, 0}, 40, 50));
  EXPECT_TRUE(Near(w.At(280, 50), {63, 0, 0}, 280, 50));
  EXPECT_TRUE(Near(w.At(280, 190), {32, 0, 0}, 280, 190));
}

TEST(WorkPictureTest, AtMost256ColoursOfSixBitLevelsTheSameEveryTime) {
  // Smooth gradients and fine noise: tens of thousands of colours.
  const RgbaPicture busy = Paint(500, 375, [](int x, int y) {
    // The noise takes values 0–22 from large multipliers, so neighbouring pixels differ and the
    // picture has far more colours than a palette can hold.
    const int noise = (x * 7919 + y * 104729) % 23;
    return std::array<int, 4>{(x * 255 / 499 + noise) % 256, (y * 255 / 374) % 256,
                              ((x + y) * 3 + noise * 5) % 256, 255};
  });
  const Work first = Make(busy, Framing::Fit);
  ASSERT_EQ(first.why, "");
  EXPECT_TRUE(std::all_of(first.palette.begin(), first.palette.end(),
                          [](std::uint8_t level) { return level <= 63; }));
  // The distinct palette indices the frame actually uses.
  std::set<int> used(first.frame.begin(), first.frame.end());
  EXPECT_GT(used.size(), 100u) << "a busy picture keeps many colours";
  // The same input must give an identical frame and palette on a second run.
  const Work again = Make(busy, Framing::Fit);
  EXPECT_EQ(again.frame, first.frame);
  EXPECT_EQ(again.palette, first.palette);
}

TEST(WorkPictureTest, APictureWithoutPixelsIsRefused) {
  // One byte short of 10 × 10 × 4, so the buffer does not match the stated size.
  RgbaPicture broken{10, 10, std::vector<std::uint8_t>(10 * 10 * 4 - 1)};
  EXPECT_EQ(Make(broken, Framing::Fit).why, "has no pixels");
  // A default-constructed picture gets the same refusal.
  EXPECT_EQ(Make(RgbaPicture{}, Framing::Fit).why, "has no pixels");
}

}  // namespace
}  // namespace huemill::pictures

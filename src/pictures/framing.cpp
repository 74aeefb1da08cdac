/*
 * Works out where a picture of square pixels lands in the work picture under each framing,
 * comparing proportions as the 4:3 screen shows them rather than by pixel counts. ShrinkFactor
 * calls PlacePicture for the same placement and picks a decoder's power-of-two reduction from it.
 */
#include "pictures/framing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input/picture.h"

namespace huemill::pictures {
namespace {

constexpr int kWidth = input::kFrameWidth;
constexpr int kHeight = input::kFrameHeight;

// A length rounded to the nearest pixel, at least 1 and at most limit.
int Pixels(double length, int limit) {
  // The clamp keeps a side from rounding down to 0, however thin the picture.
  return std::clamp(static_cast<int>(std::lround(length)), 1, limit);
}

}  // namespace

Placement PlacePicture(int width, int height, Framing framing) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Placement p{0, 0, width, height, 0, 0, kWidth, kHeight};
  // Proportions as the screen shows them: the work picture is 4 wide to 3 high.
  const double aspect = static_cast<double>(width) / height;
  constexpr double kScreenAspect = 4.0 / 3.0;
  switch (framing) {
    case Framing::Stretch:
      break;
    case Framing::Fit:
      // Example: 1920 × 1080 (aspect 1.78) is wider than 4:3, so it spans the whole width and gets
      // height 200 × 1.333 / 1.778 = 150, with top (200 − 150) / 2 = 25.
      if (aspect >= kScreenAspect) {
        p.height = Pixels(kHeight * kScreenAspect / aspect, kHeight);
        p.top = (kHeight - p.height) / 2;
      } else {
        p.width = Pixels(kWidth * aspect / kScreenAspect, kWidth);
        p.left = (kWidth - p.width) / 2;
      }
      break;
    case Framing::Fill:
      if (aspect >= kScreenAspect) {
        // The same 1920 × 1080 under Fill keeps all 1080 rows and takes 1080 × 4/3 = 1440 columns,
        // from sourceLeft 240.
        p.sourceWidth = Pixels(height * kScreenAspect, width);
        p.sourceLeft = (width - p.sourceWidth) / 2;
      } else {
        p.sourceHeight = Pixels(width / kScreenAspect, height);
        p.sourceTop = (height - p.sourceHeight) / 2;
      }
      break;
  }
  return p;
}

int ShrinkFactor(int width, int height, Framing framing) {
  const Placement p = PlacePicture(width, height, framing);
  int factor = 1;
  // For that Fill, 1440 / 2 = 720 ≥ 640 and 540 ≥ 400 allow factor 2, but 1440 / 4 = 360 < 640
  // stops the doubling there.
  while (factor < 8 && p.sourceWidth / (factor * 2) >= 2 * p.width &&
         p.sourceHeight / (factor * 2) >= 2 * p.height) {
    factor *= 2;
  }
  return factor;
}

}  // namespace huemill::pictures

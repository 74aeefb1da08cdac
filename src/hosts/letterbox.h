// Where a picture goes on a surface of another size: the largest 4:3 area, centred, filled by
// nearest-neighbour sampling. A PC monitor showed every mode across the same 4:3 tube, so
// 200-, 350- and 400-line pictures all take that shape.
#pragma once

namespace huemill::hosts {

struct Area {
  int x = 0;       // left edge on the surface, pixels
  int y = 0;       // top edge on the surface, pixels
  int width = 0;   // pixels
  int height = 0;  // pixels
  friend bool operator==(const Area&, const Area&) = default;
};

// The largest 4:3 area centred in a surface of square pixels (empty for an empty surface).
constexpr Area FitFourByThree(int width, int height) {
  if (width <= 0 || height <= 0) return Area{};
  Area area;
  if (width * 3 <= height * 4) {
    area.width = width;
    area.height = width * 3 / 4;
  } else {
    area.height = height;
    area.width = height * 4 / 3;
  }
  area.x = (width - area.width) / 2;
  area.y = (height - area.height) / 2;
  return area;
}

// The source pixel under the centre of target pixel t when sourceCount pixels are stretched
// over targetCount: floor((t + ½) × sourceCount / targetCount).
constexpr int SourceIndex(int t, int sourceCount, int targetCount) {
  return static_cast<int>((2LL * t + 1) * sourceCount / (2LL * targetCount));
}

}  // namespace huemill::hosts

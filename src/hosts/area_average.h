// Shrinks (or stretches) a true-colour frame to a grid of another size, each grid pixel the
// average of the frame pixels its rectangle covers. A terminal cell is far coarser than the
// dithered picture: one picked pixel of it is noise, the average of the pixels under the cell
// is the colour the dither stands for there.
//
// The average is taken of the sRGB levels, not in linear light: the separation diffuses its
// error in levels, so half the pixels at full red stand for red level 128, and the level
// average gives that tone back. Averaged in linear light the same cell shows 188, and a whole
// picture comes out pale beside its source.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/frame.h"

namespace huemill::hosts {

class AreaAverager {
 public:
  // Writes width × height pixels (0x00RRGGBB, row-major) to out. Grid pixel (x, y) covers the
  // frame's rectangle from x × frame width ÷ width to (x + 1) × frame width ÷ width across, and
  // likewise down; pixels it covers only in part count by the part covered. An empty frame or
  // grid gives an empty result.
  void Average(const RgbFrame& frame, int width, int height, std::vector<std::uint32_t>& out);

 private:
  // How one axis of sourceCount pixels maps onto targetCount: for each target, the weights of
  // the sources it covers (summing to 1), and for each source, the targets it adds to.
  struct Axis {
    int sourceCount = 0;
    int targetCount = 0;
    std::vector<int> targetFirst;  // per target: its first entry in sources/weights
    std::vector<int> sources;      // source index of each entry
    std::vector<float> weights;    // weight of each entry
    std::vector<int> sourceFirst;  // per source: its first entry in targetsOf/targetWeights
    std::vector<int> targetsOf;
    std::vector<float> targetWeights;
  };
  static void BuildAxis(int sourceCount, int targetCount, Axis& axis);

  Axis across_;
  Axis down_;
  std::vector<float> row_;      // one frame row, 3 levels a pixel
  std::vector<float> reduced_;  // that row averaged across, 3 levels a grid column
  std::vector<float> sums_;     // the grid, 3 levels a pixel
};

}  // namespace huemill::hosts

// Where a picture goes on a surface of another size: the largest 4:3 area, centred. A PC
// monitor showed every mode across the same 4:3 tube, so 200-, 350- and 400-line pictures all
// take that shape.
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

// How a picture is scaled sharply into an area ("sharp bilinear"): first by the largest whole
// factor of each axis with nearest-neighbour, so every picture pixel becomes a block of equal
// size, then the rest of the way with linear filtering. Only the last step blends, and it blends
// only the one or two window pixels that fall between two blocks: rows stay even and thin
// strokes keep their weight, where nearest-neighbour at a fractional factor makes some rows
// one pixel taller than others and linear filtering alone blurs every edge.
struct WholeScale {
  int factorX = 1;  // whole factor across, at least 1
  int factorY = 1;  // whole factor down, at least 1
  int width = 0;    // the picture after the whole step, pixels: factorX × picture width
  int height = 0;   // factorY × picture height
  friend bool operator==(const WholeScale&, const WholeScale&) = default;
};

// The whole step for a picture of pictureWidth × pictureHeight shown in an area of
// areaWidth × areaHeight: the largest factors that do not pass the area (1 when the picture is
// already larger and is only made smaller).
constexpr WholeScale WholeScaleInto(int pictureWidth, int pictureHeight, int areaWidth,
                                    int areaHeight) {
  WholeScale scale;
  if (pictureWidth <= 0 || pictureHeight <= 0) return scale;
  scale.factorX = areaWidth / pictureWidth > 1 ? areaWidth / pictureWidth : 1;
  scale.factorY = areaHeight / pictureHeight > 1 ? areaHeight / pictureHeight : 1;
  scale.width = scale.factorX * pictureWidth;
  scale.height = scale.factorY * pictureHeight;
  return scale;
}

}  // namespace huemill::hosts

// Where a picture goes in the 320 × 200 work picture. The work picture fills a 4:3 screen, so its
// pixels are 5 wide to 6 high; a picture of square pixels keeps its proportions only when its
// columns are stretched by 6/5 against its rows.
#pragma once

#include <cstdint>

namespace huemill::pictures {

enum class Framing : std::uint8_t {
  Fit,      // the whole picture in its proportions, black bars beside or above and below it
  Fill,     // the middle of the picture in its proportions, filling the screen; the rest is cut
  Stretch,  // the whole picture onto the whole screen, whatever its proportions
};

struct Placement {
  // The part of the picture used, in its pixels (Fill cuts the sides or the top and bottom).
  int sourceLeft = 0;
  int sourceTop = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;
  // Where that part lands in the work picture, in its pixels (Fit leaves black bars).
  int left = 0;
  int top = 0;
  int width = 0;   // 1–320
  int height = 0;  // 1–200
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The placement of a picture of width × height square pixels (each at least 1).
Placement PlacePicture(int width, int height, Framing framing);

// The largest of 1, 2, 4 and 8 by which a decoder may shrink the picture as it decodes and still
// leave at least twice the work picture's pixels along each side of the part used, so that the
// reduction filter has enough to work on.
int ShrinkFactor(int width, int height, Framing framing);

}  // namespace huemill::pictures

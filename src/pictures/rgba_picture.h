// A decoded picture: what every decoder hands to the work-picture maker.
#pragma once

#include <cstdint>
#include <vector>

namespace huemill::pictures {

struct RgbaPicture {
  int width = 0;   // pixels
  int height = 0;  // pixels
  // width × height pixels, rows top first, each pixel red, green, blue, alpha (0 transparent).
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const RgbaPicture&, const RgbaPicture&) = default;
};

}  // namespace huemill::pictures

// PNG pictures decoded with libpng: every colour type and depth into 8-bit RGBA, with libpng's
// own words when a file is damaged (and none of them on standard error).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/rgba_picture.h"

namespace huemill::pictures {

// Decodes the picture into out. Returns why it could not ("" when it could); a damaged or cut
// file is refused whole.
std::string DecodePng(std::span<const std::uint8_t> bytes, RgbaPicture& out);

}  // namespace huemill::pictures

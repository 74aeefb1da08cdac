// GIF pictures (87a and 89a) decoded with giflib: the first image, with the transparency its
// graphic control block gives, into 8-bit RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/rgba_picture.h"

namespace huemill::pictures {

// Decodes the first image into out: on its logical screen when it lies within it (the rest of
// the screen transparent), else on its own. Colours beyond the colour table are black; without
// any table the indices are greys. Returns why it could not ("" when it could).
std::string DecodeGif(std::span<const std::uint8_t> bytes, RgbaPicture& out);

}  // namespace huemill::pictures

// JPEG pictures decoded with libjpeg at a reduced scale: the decoder drops the fine frequencies
// of each 8 × 8 block instead of computing pixels only to average them away, which for a photo
// many times the work picture's size is several times faster and needs a fraction of the memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/rgba_picture.h"

namespace huemill::pictures {

// Decodes the picture at 1/shrink of its size (shrink 1, 2, 4 or 8; sides rounded up) into out.
// Returns why it could not ("" when it could); a broken stream is refused, never guessed at.
std::string DecodeJpeg(std::span<const std::uint8_t> bytes, int shrink, RgbaPicture& out);

}  // namespace huemill::pictures

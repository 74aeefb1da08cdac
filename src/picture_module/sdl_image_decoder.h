// Every picture format SDL2_image reads but JPEG, PNG and GIF (BMP, TGA, WebP, TIFF, QOI, PNM,
// PCX, XCF, LBM, XPM), decoded from memory into 8-bit RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture_format.h"
#include "pictures/rgba_picture.h"

namespace huemill::picture_module {

// A pictures::PictureDecoder: the format names the decoder to use (Targa has no signature to be
// known by). Returns why the picture could not be decoded ("" when it could).
std::string DecodeWithSdlImage(std::span<const std::uint8_t> bytes, pictures::PictureFormat format,
                               pictures::RgbaPicture& out);

}  // namespace huemill::picture_module

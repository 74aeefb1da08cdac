// The picture module, huemill-pictures.so beside the program: the import of today's pictures
// (src/pictures) with SDL2_image's decoders. Only a run that imports a picture loads it, so the
// program starts without SDL2, libjpeg, libwebp, libtiff and libimagequant.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "input/picture.h"
#include "pictures/framing.h"

namespace huemill::picture_module {

// Raised whenever the table below changes shape.
inline constexpr int kPictureModuleVersion = 1;

struct PictureModule {
  int version;
  // pictures::ImportPicture with SDL2_image decoding every format but JPEG.
  std::string (*importPicture)(std::span<const std::uint8_t> bytes, const std::string& name,
                               pictures::Framing framing, input::FrameSpan frame,
                               input::PaletteSpan palette);
};

// The module's one exported symbol.
inline constexpr const char* kPictureModuleEntry = "huemill_picture_module";
inline constexpr const char* kPictureModuleFile = "huemill-pictures.so";

}  // namespace huemill::picture_module

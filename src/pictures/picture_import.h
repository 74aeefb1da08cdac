// The import of today's pictures: a picture file's bytes in, the work picture and its palette
// out. The header is judged first, so an absurd size costs nothing; JPEG (at a reduced scale), PNG
// and GIF are decoded here with their own well-kept libraries, every other format by the decoder
// the caller hands in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "input/picture.h"
#include "pictures/framing.h"
#include "pictures/picture_format.h"
#include "pictures/rgba_picture.h"

namespace huemill::pictures {

// Decodes a picture of a format other than JPEG, PNG and GIF into out; returns why it could not ("" when it
// could), as a sentence part after the file's name.
using PictureDecoder = std::string (*)(std::span<const std::uint8_t> bytes, PictureFormat format,
                                       RgbaPicture& out);

// Makes the work picture of the bytes of a picture file called name (whose extension tells a
// Targa picture). Returns why it could not, as a sentence part after the file's name ("is not a
// picture of a format HUEMILL reads"); "" when frame and palette hold the work picture.
std::string ImportPicture(std::span<const std::uint8_t> bytes, std::string_view name,
                          Framing framing, PictureDecoder decodeOther, input::FrameSpan frame,
                          input::PaletteSpan palette);

}  // namespace huemill::pictures

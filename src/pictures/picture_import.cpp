/*
 * Turns a picture file's bytes into the work picture. The header is judged before any decoding.
 * JPEG, PNG and GIF go to their own decoders and any other format to decodeOther. The decoded size
 * is then judged again, and MakeWorkPicture fills frame and palette. The first non-empty reason
 * ends the import and is returned.
 */
#include "pictures/picture_import.h"

#include "pictures/gif_decoder.h"
#include "pictures/jpeg_decoder.h"
#include "pictures/png_decoder.h"
#include "pictures/work_picture.h"

namespace huemill::pictures {

std::string ImportPicture(std::span<const std::uint8_t> bytes, std::string_view name,
                          Framing framing, PictureDecoder decodeOther, input::FrameSpan frame,
                          input::PaletteSpan palette) {
  const PictureHeader header = ReadPictureHeader(bytes, name);
  if (std::string why = JudgePictureHeader(header); !why.empty()) return why;
  RgbaPicture picture;
  std::string why;
  if (header.format == PictureFormat::Jpeg) {
    // Only JPEG is decoded at a reduced scale, chosen from the header's size and the framing.
    const int shrink =
        ShrinkFactor(static_cast<int>(header.width), static_cast<int>(header.height), framing);
    why = DecodeJpeg(bytes, shrink, picture);
  } else if (header.format == PictureFormat::Png) {
    why = DecodePng(bytes, picture);
  } else if (header.format == PictureFormat::Gif) {
    why = DecodeGif(bytes, picture);
  } else {
    why = decodeOther(bytes, header.format, picture);
  }
  if (!why.empty()) return why;
  // A decoder may find another size than the header gave (a GIF's frame); it is judged again.
  why = JudgePictureHeader({header.format, true, picture.width, picture.height});
  if (!why.empty()) return why;
  return MakeWorkPicture(picture, framing, frame, palette);
}

}  // namespace huemill::pictures

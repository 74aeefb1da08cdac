// What a picture file is and how large, read from its first bytes before anything is decoded, so
// that a picture too large to hold is refused before it costs any memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace huemill::pictures {

enum class PictureFormat : std::uint8_t {
  Unknown,
  Png,
  Jpeg,
  Gif,  // 87a or 89a; its first image
  Bmp,
  Tga,  // known by its name only: the format has no signature
  WebP,
  Qoi,
  Pnm,  // P1–P6
  Pcx,
  Tiff,
  Xcf,
  Lbm,  // IFF ILBM or PBM
  Xpm,
};

// The format's name as the decoders know it ("PNG", "JPG", …); empty for Unknown.
std::string_view FormatName(PictureFormat format);

struct PictureHeader {
  PictureFormat format = PictureFormat::Unknown;
  bool sized = false;       // the size was found (the header is complete)
  std::int64_t width = 0;   // pixels, as the header says
  std::int64_t height = 0;  // pixels
  friend bool operator==(const PictureHeader&, const PictureHeader&) = default;
};

// The largest picture decoded: a side, and the whole. Its 8-bit RGBA pixels take at most 400 MB.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

// The format by its signature (a Targa by its name's extension, .tga, .icb, .vda or .vst) and the
// size the header gives; a GIF's size is the larger of its screen and its first image's.
PictureHeader ReadPictureHeader(std::span<const std::uint8_t> bytes, std::string_view name);

// Why such a picture is not decoded, as a sentence part after the file's name ("is 30000 x 30000
// pixels, more than …"); empty when it may be.
std::string JudgePictureHeader(const PictureHeader& header);

}  // namespace huemill::pictures

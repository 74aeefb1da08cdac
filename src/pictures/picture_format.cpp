/*
 * Recognises a picture's format from its leading bytes, or a Targa from its name's extension, and
 * reads width and height from the format's header without decoding anything. ReadPictureHeader
 * tries the signatures in a fixed order and hands the bytes to one reader. The readers go through
 * the bounds-checked StartsWith, Little and Big helpers, so a short header gives sized false
 * instead of a read past the span. JudgePictureHeader turns the result into a refusal or an empty
 * string.
 */
#include "pictures/picture_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace huemill::pictures {
namespace {

using Bytes = std::span<const std::uint8_t>;

// at is an offset into bytes; a span shorter than at plus the text is simply no match.
bool StartsWith(Bytes bytes, std::string_view text, std::size_t at = 0) {
  if (bytes.size() < at + text.size()) return false;
  return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Fixed-size fields; nullopt when the bytes end first.
std::optional<std::uint32_t> Little(Bytes bytes, std::size_t at, int size) {
  if (bytes.size() < at + static_cast<std::size_t>(size)) return std::nullopt;
  std::uint32_t value = 0;
  // Least significant byte first: bytes 40h 01h at at, with size 2, give 0140h = 320.
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::optional<std::uint32_t> Big(Bytes bytes, std::size_t at, int size) {
  if (bytes.size() < at + static_cast<std::size_t>(size)) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// A missing side leaves the header unsized but still of its format, so the judgement blames the
// header, not the format.
PictureHeader Sized(PictureFormat format, std::optional<std::int64_t> width,
                    std::optional<std::int64_t> height) {
  if (!width || !height) return {format, false, 0, 0};
  return {format, true, *width, *height};
}

// IHDR is the first chunk: length, "IHDR", width, height (big-endian).
PictureHeader ReadPng(Bytes bytes) {
  // The chunk length follows the 8-byte signature at 8 and the chunk type sits at 12, so a PNG
  // whose first chunk is not IHDR stays unsized.
  if (!StartsWith(bytes, "IHDR", 12)) return {PictureFormat::Png, false, 0, 0};
  return Sized(PictureFormat::Png, Big(bytes, 16, 4), Big(bytes, 20, 4));
}

// Segments up to the first start-of-frame, whose lines and samples per line are the size.
PictureHeader ReadJpeg(Bytes bytes) {
  // Starts after the two-byte start-of-image marker; each step expects FFh and then a marker byte.
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xFF) break;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // 01h and the restart markers D0h–D7h stand alone, with no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      return Sized(PictureFormat::Jpeg, Big(bytes, at + 7, 2), Big(bytes, at + 5, 2));
    }
    if (marker == 0xDA || marker == 0xD9) break;  // scan data or the end before any frame
    const auto length = Big(bytes, at + 2, 2);
    if (!length || *length < 2) break;
    // The length counts its own two bytes: an APP0 at 2 with length 16 puts the next marker at 20.
    // A length under 2 cannot cover its own field, so the walk stops.
    at += 2 + *length;
  }
  return {PictureFormat::Jpeg, false, 0, 0};
}

// The logical screen, then blocks up to the first image descriptor.
PictureHeader ReadGif(Bytes bytes) {
  const auto screenWidth = Little(bytes, 6, 2);
  const auto screenHeight = Little(bytes, 8, 2);
  const auto flags = Little(bytes, 10, 1);
  if (!screenWidth || !screenHeight || !flags) return {PictureFormat::Gif, false, 0, 0};
  std::int64_t width = *screenWidth;
  std::int64_t height = *screenHeight;
  // 13 bytes of signature and screen descriptor come first, then the global colour table when flag
  // 80h is set: 3 × 2^(N+1) bytes for N in the low three bits, so flags F7h put the first block at
  // 13 + 768 = 781.
  std::size_t at = 13 + ((*flags & 0x80) ? 3u << ((*flags & 7) + 1) : 0u);
  while (at < bytes.size()) {
    if (bytes[at] == 0x2C) {
      const auto imageWidth = Little(bytes, at + 5, 2);
      const auto imageHeight = Little(bytes, at + 7, 2);
      if (!imageWidth || !imageHeight) return {PictureFormat::Gif, false, 0, 0};
      // Taking the larger of screen and image on each side covers whichever of the two DecodeGif
      // ends up allocating.
      width = std::max<std::int64_t>(width, *imageWidth);
      height = std::max<std::int64_t>(height, *imageHeight);
      break;
    }
    if (bytes[at] != 0x21) break;  // neither an extension nor an image: the decoder says more
    // Skips the introducer and label, then each sub-block (a length byte and that many bytes) up
    // to the zero terminator, which ++at passes.
    at += 2;
    while (at < bytes.size() && bytes[at] != 0) at += 1u + bytes[at];
    ++at;
  }
  // Running out of blocks before an image still reports the screen's size; the decoder is left to
  // refuse the file.
  return {PictureFormat::Gif, true, width, height};
}

// The DIB header: a 12-byte core header with 16-bit sides, else signed 32-bit sides (a negative
// height stores the rows top first).
PictureHeader ReadBmp(Bytes bytes) {
  const auto dibSize = Little(bytes, 14, 4);
  if (!dibSize) return {PictureFormat::Bmp, false, 0, 0};
  if (*dibSize == 12) return Sized(PictureFormat::Bmp, Little(bytes, 18, 2), Little(bytes, 20, 2));
  const auto width = Little(bytes, 18, 4);
  const auto height = Little(bytes, 22, 4);
  if (!width || !height) return {PictureFormat::Bmp, false, 0, 0};
  const auto magnitude = [](std::uint32_t v) {
    const auto s = static_cast<std::int32_t>(v);
    // A height stored as FFFFFF38h is -200 and gives 200.
    return s < 0 ? -static_cast<std::int64_t>(s) : static_cast<std::int64_t>(s);
  };
  return {PictureFormat::Bmp, true, magnitude(*width), magnitude(*height)};
}

PictureHeader ReadTga(Bytes bytes) {
  const auto colourMapType = Little(bytes, 1, 1);
  const auto imageType = Little(bytes, 2, 1);
  if (!colourMapType || !imageType) return {PictureFormat::Tga, false, 0, 0};
  // Only colour map type 0 or 1 and image types 1–3 or 9–11 pass; anything else is returned as
  // Unknown, even with a Targa name, rather than as a broken Targa.
  constexpr std::array<std::uint32_t, 6> kImageTypes = {1, 2, 3, 9, 10, 11};
  if (*colourMapType > 1 ||
      std::find(kImageTypes.begin(), kImageTypes.end(), *imageType) == kImageTypes.end()) {
    return {};
  }
  return Sized(PictureFormat::Tga, Little(bytes, 12, 2), Little(bytes, 14, 2));
}

// RIFF, then the first chunk: VP8X (the canvas, 24-bit sides less one), VP8L (14-bit sides less
// one after the signature byte 2Fh) or VP8 (14-bit sides after the key frame's start code).
PictureHeader ReadWebP(Bytes bytes) {
  if (StartsWith(bytes, "VP8X", 12)) {
    const auto width = Little(bytes, 24, 3);
    const auto height = Little(bytes, 27, 3);
    if (!width || !height) return {PictureFormat::WebP, false, 0, 0};
    // The fields hold each side less one, so a stored 1919 means 1920 pixels.
    return {PictureFormat::WebP, true, *width + 1, *height + 1};
  }
  if (StartsWith(bytes, "VP8L", 12)) {
    const auto bits = Little(bytes, 21, 4);
    if (!bits) return {PictureFormat::WebP, false, 0, 0};
    // The signature byte sits at 20, so the 32 bits at 21 hold width less one in bits 0–13 and
    // height less one in bits 14–27.
    return {PictureFormat::WebP, true, (*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1};
  }
  if (StartsWith(bytes, "VP8 ", 12)) {
    const auto width = Little(bytes, 26, 2);
    const auto height = Little(bytes, 28, 2);
    if (!width || !height) return {PictureFormat::WebP, false, 0, 0};
    // The sides follow the 3-byte frame tag at 20 and the start code at 23; the top two bits of
    // each are a scale and are masked off.
    return {PictureFormat::WebP, true, *width & 0x3FFF, *height & 0x3FFF};
  }
  return {PictureFormat::WebP, false, 0, 0};
}

// "P1" … "P6", then width and height as decimal text between blanks and # comments.
PictureHeader ReadPnm(Bytes bytes) {
  std::size_t at = 2;
  std::array<std::int64_t, 2> sides{};
  for (std::int64_t& side : sides) {
    // Blanks and whole # comment lines may come before each number, as in "P6 # note" followed by
    // "640 480" on the next line.
    for (;;) {
      while (at < bytes.size() && std::isspace(bytes[at])) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (at >= bytes.size() || !std::isdigit(bytes[at])) return {PictureFormat::Pnm, false, 0, 0};
    side = 0;
    while (at < bytes.size() && std::isdigit(bytes[at])) {
      // Saturates one past the pixel limit, so a huge number cannot overflow and still fails
      // JudgePictureHeader.
      side = std::min<std::int64_t>(side * 10 + (bytes[at] - '0'), kMaxPicturePixels + 1);
      ++at;
    }
  }
  return {PictureFormat::Pnm, true, sides[0], sides[1]};
}

// The window: xmin, ymin, xmax, ymax, each side inclusive.
PictureHeader ReadPcx(Bytes bytes) {
  const auto xMin = Little(bytes, 4, 2), yMin = Little(bytes, 6, 2);
  const auto xMax = Little(bytes, 8, 2), yMax = Little(bytes, 10, 2);
  if (!xMin || !yMin || !xMax || !yMax) return {PictureFormat::Pcx, false, 0, 0};
  const auto side = [](std::uint32_t low, std::uint32_t high) {
    // Both bounds are inclusive: xmin 0 and xmax 319 give 320; a max below its min gives 0, which
    // the judgement refuses as no pixels.
    return high >= low ? static_cast<std::int64_t>(high - low) + 1 : 0;
  };
  return {PictureFormat::Pcx, true, side(*xMin, *xMax), side(*yMin, *yMax)};
}

// The first image file directory's ImageWidth (256) and ImageLength (257) entries.
PictureHeader ReadTiff(Bytes bytes) {
  // Reached only after a TIFF signature matched, so byte 0 exists; 'I' means little-endian fields,
  // anything else big-endian.
  const bool little = bytes[0] == 'I';
  const auto get = [&](std::size_t at, int size) {
    return little ? Little(bytes, at, size) : Big(bytes, at, size);
  };
  const auto directory = get(4, 4);
  if (!directory) return {PictureFormat::Tiff, false, 0, 0};
  const auto count = get(*directory, 2);
  if (!count) return {PictureFormat::Tiff, false, 0, 0};
  std::optional<std::int64_t> width, height;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // Each entry is 12 bytes, after the directory's 2-byte count: tag, type, value count, then the
    // value field read at +8.
    const std::size_t entry = *directory + 2 + 12 * static_cast<std::size_t>(i);
    const auto tag = get(entry, 2);
    const auto type = get(entry + 2, 2);
    if (!tag || !type) break;
    const auto value = get(entry + 8, *type == 3 ? 2 : 4);  // SHORT or LONG
    if (!value) break;
    if (*tag == 256) width = *value;
    // A repeated tag keeps its last value; a directory cut short keeps whatever was found before
    // the cut.
    if (*tag == 257) height = *value;
  }
  return Sized(PictureFormat::Tiff, width, height);
}

// "gimp xcf " and a version, 14 bytes in all, then width and height (big-endian).
PictureHeader ReadXcf(Bytes bytes) {
  return Sized(PictureFormat::Xcf, Big(bytes, 14, 4), Big(bytes, 18, 4));
}

// FORM, size, ILBM or PBM, then the BMHD chunk: width, height (big-endian, 16 bits).
PictureHeader ReadLbm(Bytes bytes) {
  if (!StartsWith(bytes, "BMHD", 12)) return {PictureFormat::Lbm, false, 0, 0};
  // FORM, its size and the form type fill bytes 0–11; with BMHD's own size field at 16, width
  // lands at 20 and height at 22.
  return Sized(PictureFormat::Lbm, Big(bytes, 20, 2), Big(bytes, 22, 2));
}

// The first string of the array: "width height colours characters-per-pixel".
PictureHeader ReadXpm(Bytes bytes) {
  const auto quote = std::find(bytes.begin(), bytes.end(), std::uint8_t{'"'});
  if (quote == bytes.end()) return {PictureFormat::Xpm, false, 0, 0};
  auto at = static_cast<std::size_t>(quote - bytes.begin()) + 1;
  std::array<std::int64_t, 2> sides{};
  // Only spaces are skipped before each number, not tabs; digits saturate as in ReadPnm.
  for (std::int64_t& side : sides) {
    while (at < bytes.size() && bytes[at] == ' ') ++at;
    if (at >= bytes.size() || !std::isdigit(bytes[at])) return {PictureFormat::Xpm, false, 0, 0};
    while (at < bytes.size() && std::isdigit(bytes[at])) {
      side = std::min<std::int64_t>(side * 10 + (bytes[at] - '0'), kMaxPicturePixels + 1);
      ++at;
    }
  }
  return {PictureFormat::Xpm, true, sides[0], sides[1]};
}

bool HasTargaName(std::string_view name) {
  // The last dot decides: "a.tga.png" is not a Targa, while "photo.TGA" is, since the extension is
  // lowered first.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "tga" || extension == "icb" || extension == "vda" || extension == "vst";
}

}  // namespace

std::string_view FormatName(PictureFormat format) {
  // Indexed by the enumerator's value, so the order must match PictureFormat's: 14 names for 14
  // enumerators.
  constexpr std::array<std::string_view, 14> kNames = {"",    "PNG",  "JPG", "GIF", "BMP",
                                                       "TGA", "WEBP", "QOI", "PNM", "PCX",
                                                       "TIF", "XCF",  "LBM", "XPM"};
  return kNames[static_cast<std::size_t>(format)];
}

PictureHeader ReadPictureHeader(Bytes bytes, std::string_view name) {
  // The first signature that matches picks the reader, even if that reader then finds the header
  // incomplete.
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return ReadPng(bytes);
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ReadJpeg(bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ReadGif(bytes);
  if (StartsWith(bytes, "BM")) return ReadBmp(bytes);
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return ReadWebP(bytes);
  if (StartsWith(bytes, "qoif"))
    return Sized(PictureFormat::Qoi, Big(bytes, 4, 4), Big(bytes, 8, 4));
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
    return ReadPnm(bytes);
  }
  // PCX is known by manufacturer byte 0Ah, version 0–5 and encoding 0 or 1, not by a text
  // signature.
  if (bytes.size() >= 3 && bytes[0] == 0x0A && bytes[1] <= 5 && bytes[2] <= 1)
    return ReadPcx(bytes);
  if (StartsWith(bytes, "II*\0") || StartsWith(bytes, std::string_view("MM\0*", 4))) {
    return ReadTiff(bytes);
  }
  if (StartsWith(bytes, "gimp xcf ")) return ReadXcf(bytes);
  if (StartsWith(bytes, "FORM") && (StartsWith(bytes, "ILBM", 8) || StartsWith(bytes, "PBM ", 8))) {
    return ReadLbm(bytes);
  }
  if (StartsWith(bytes, "/* XPM */")) return ReadXpm(bytes);
  // Checked after every signature, so a file named .tga that carries another format's signature is
  // read as that format.
  if (HasTargaName(name)) return ReadTga(bytes);
  return {};
}

std::string JudgePictureHeader(const PictureHeader& header) {
  if (header.format == PictureFormat::Unknown) return "is not a picture of a format HUEMILL reads";
  if (!header.sized) return "has a header that ends early or is broken";
  const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
  if (header.width <= 0 || header.height <= 0) return "has no pixels (" + size + ")";
  // || evaluates left to right, so the product is computed only once both sides are at most 16384
  // and cannot overflow. 10000 × 10000 passes at exactly the limit; 16384 × 16384 does not.
  if (header.width > kMaxPictureSide || header.height > kMaxPictureSide ||
      header.width * header.height > kMaxPicturePixels) {
    return "is " + size + " pixels, more than HUEMILL decodes (16384 a side, 100 megapixels)";
  }
  return {};
}

}  // namespace huemill::pictures

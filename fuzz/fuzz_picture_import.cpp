// Any bytes as a picture file, through the whole import as `huemill import` runs it: the header
// judged first, JPEG and PNG decoded by the engine, every other format by SDL2_image, and the
// work picture made. The first byte chooses the file's name (a Targa is known by its name only)
// and the framing; the rest is the file. What must hold: a picture the header judgement refuses
// is refused with exactly that reason and never decoded; any refusal is one line of text; a work
// picture has palette levels 0–63. Pictures above a quarter megapixel are only judged: decoding
// and resampling them costs the fuzzer seconds, not coverage.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "picture_module/sdl_image_decoder.h"
#include "pictures/picture_format.h"
#include "pictures/picture_import.h"

namespace {

using namespace huemill;

void Require(bool condition) {
  if (!condition) std::abort();
}

int decodes = 0;
constexpr std::int64_t kLargestDecoded = 1 << 18;

std::string CountingDecoder(std::span<const std::uint8_t> bytes, pictures::PictureFormat format,
                            pictures::RgbaPicture& out) {
  ++decodes;
  return picture_module::DecodeWithSdlImage(bytes, format, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static std::array<std::uint8_t, input::kFrameBytes> frame;
  static std::array<std::uint8_t, input::kPaletteBytes> palette;
  const std::string name = (data[0] & 1) ? "picture.tga" : "picture.png";
  const auto framing = static_cast<pictures::Framing>((data[0] >> 1) % 3);
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  const pictures::PictureHeader header = pictures::ReadPictureHeader(bytes, name);
  const std::string judgement = pictures::JudgePictureHeader(header);
  if (judgement.empty() && header.width * header.height > kLargestDecoded) return 0;
  decodes = 0;
  palette.fill(0xFF);
  const std::string why =
      pictures::ImportPicture(bytes, name, framing, CountingDecoder, frame, palette);
  if (!judgement.empty()) {
    Require(why == judgement);
    Require(decodes == 0);
  }
  if (!why.empty()) {
    Require(why.find('\n') == std::string::npos);
    return 0;
  }
  Require(std::all_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v <= 63; }));
  return 0;
}

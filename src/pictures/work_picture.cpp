#include "pictures/work_picture.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// The resampler is a single header; its implementation is compiled here, without the warnings
// the project's flags would raise in code that is not its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace huemill::pictures {
namespace {

constexpr int kWidth = input::kFrameWidth;
constexpr int kHeight = input::kFrameHeight;
constexpr int kPaletteEntries = 256;
// Two low bits dropped: the palette's 6-bit levels.
constexpr int kPosterizeBits = 2;
// The quantiser's speed (1 slowest … 10). On photos 7 takes a third to a half of the default 4's
// time for about a fifth more error, which the separation's dither to 16 colours does not show;
// from 8 on the error jumps.
constexpr int kQuantiserSpeed = 7;

struct AttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

bool IsOpaque(const RgbaPicture& picture) {
  for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
    if (picture.pixels[i] != 255) return false;
  }
  return true;
}

// The work picture in 8-bit RGBA, opaque: black where the placement leaves bars, and a
// transparent pixel black too, a half-transparent one half as bright.
std::string Resample(const RgbaPicture& picture, Framing framing,
                     std::vector<std::uint8_t>& canvas) {
  const Placement p = PlacePicture(picture.width, picture.height, framing);
  std::vector<std::uint8_t> placed(static_cast<std::size_t>(p.width) * p.height * 4);
  const int inStride = picture.width * 4;
  const std::uint8_t* corner =
      picture.pixels.data() + static_cast<std::size_t>(p.sourceTop) * inStride + p.sourceLeft * 4;
  // Filtered in linear light: sRGB levels averaged directly would darken every fine detail. A
  // picture with transparency is filtered with its colours weighted by their alpha.
  const int alphaChannel = IsOpaque(picture) ? STBIR_ALPHA_CHANNEL_NONE : 3;
  if (!stbir_resize_uint8_srgb(corner, p.sourceWidth, p.sourceHeight, inStride, placed.data(),
                               p.width, p.height, p.width * 4, 4, alphaChannel, 0)) {
    return "could not be resampled";
  }
  canvas.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (std::size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 255;
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* from = placed.data() + static_cast<std::size_t>(y) * p.width * 4;
    std::uint8_t* to = canvas.data() + (static_cast<std::size_t>(p.top + y) * kWidth + p.left) * 4;
    for (int x = 0; x < p.width; ++x, from += 4, to += 4) {
      const unsigned alpha = from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>((from[c] * alpha + 127) / 255);
    }
  }
  return {};
}

}  // namespace

std::string MakeWorkPicture(const RgbaPicture& picture, Framing framing, input::FrameSpan frame,
                            input::PaletteSpan palette) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    return "has no pixels";
  }
  std::vector<std::uint8_t> canvas;
  if (std::string why = Resample(picture, framing, canvas); !why.empty()) return why;

  // One thread: the quantiser's parallel sums depend on the number of threads, and the same
  // picture must give the same work picture everywhere (batches run a process per core anyway).
  omp_set_num_threads(1);
  const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), kPaletteEntries) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), kPosterizeBits) != LIQ_OK ||
      liq_set_speed(attr.get(), kQuantiserSpeed) != LIQ_OK) {
    return "could not be reduced to 256 colours";
  }
  const std::unique_ptr<liq_image, ImageDeleter> image(
      liq_image_create_rgba(attr.get(), canvas.data(), kWidth, kHeight, 0));
  liq_result* quantised = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK) {
    return "could not be reduced to 256 colours";
  }
  const std::unique_ptr<liq_result, ResultDeleter> result(quantised);
  if (liq_set_dithering_level(result.get(), 0.0f) != LIQ_OK ||
      liq_write_remapped_image(result.get(), image.get(), frame.data(), frame.size()) != LIQ_OK) {
    return "could not be reduced to 256 colours";
  }
  // The posterised levels keep their top six bits; the low two repeat the top two.
  const liq_palette* colours = liq_get_palette(result.get());
  std::fill(palette.begin(), palette.end(), std::uint8_t{0});
  for (unsigned i = 0; i < colours->count && i < kPaletteEntries; ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(colours->entries[i].r >> 2);
    palette[3 * i + 1] = static_cast<std::uint8_t>(colours->entries[i].g >> 2);
    palette[3 * i + 2] = static_cast<std::uint8_t>(colours->entries[i].b >> 2);
  }
  return {};
}

}  // namespace huemill::pictures

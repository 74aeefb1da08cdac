#include "output/gif_image.h"

#include <algorithm>
#include <cstring>

#include "output/gif_encoder.h"

namespace huemill::output {
namespace {

// For each plane byte, its eight pixels as bytes of 0 or 1, the leftmost pixel (bit 7) first.
// Loaded as a 64-bit word and shifted by at most 3, each byte keeps its own bits whatever the
// byte order, so four of them OR into eight attributes.
constexpr auto kSpreadBits = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int value = 0; value < 256; ++value) {
    for (int pixel = 0; pixel < 8; ++pixel) {
      table[value][pixel] = static_cast<std::uint8_t>((value >> (7 - pixel)) & 1);
    }
  }
  return table;
}();

std::uint64_t Spread(std::uint8_t planeByte) {
  std::uint64_t word;
  std::memcpy(&word, kSpreadBits[planeByte].data(), sizeof word);
  return word;
}

}  // namespace

PlaneRowReader::PlaneRowReader(const display::DisplayAdapter& adapter, int width)
    : adapter_(adapter),
      width_(std::max(width, 0)),
      attributes_(static_cast<std::size_t>((width_ + 7) / 8 * 8)) {}

const std::uint8_t* PlaneRowReader::Row(int y) {
  row_ = y;
  const auto plane0 = adapter_.Plane(0);
  const auto plane1 = adapter_.Plane(1);
  const auto plane2 = adapter_.Plane(2);
  const auto plane3 = adapter_.Plane(3);
  for (int x = 0; x < width_; x += 8) {
    const int offset = adapter_.PixelOffset(x, y);
    const std::uint64_t eight = Spread(plane0[offset]) | Spread(plane1[offset]) << 1 |
                                Spread(plane2[offset]) << 2 | Spread(plane3[offset]) << 3;
    std::memcpy(attributes_.data() + x, &eight, sizeof eight);
  }
  return attributes_.data();
}

void WriteGifImage(const display::DisplayAdapter& adapter, const GifImageJob& job,
                   platform::ByteSink& sink) {
  const int width = std::clamp(job.outputWidth, 0, 0xFFFF);
  const int height = std::clamp(job.outputHeight, 0, 0xFFFF);
  sink.Write(BuildGifHeader(job.screenWidth, job.screenHeight, width, height, job.palette));
  PlaneRowReader rows(adapter, width);
  EncodeImageRows(rows, width, height, sink);
}

}  // namespace huemill::output

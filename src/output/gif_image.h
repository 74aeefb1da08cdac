// Saving the screen as a 16-colour GIF file: the top-left W × H pixels of the display memory with
// the colours of the 16 attributes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "display/display_adapter.h"
#include "output/gif_encoder.h"
#include "platform/byte_streams.h"
#include "separation/attribute_palette.h"

namespace huemill::output {

// Gives the encoder the attributes DisplayAdapter::PixelAt would, a row at a time: the row's
// plane bytes are turned into attributes eight pixels at a time. Valid while the adapter lives;
// its planes must not change during a save.
class PlaneRowReader final : public PixelRows {
 public:
  PlaneRowReader(const display::DisplayAdapter& adapter, int width);

  const std::uint8_t* Row(int y) override;
  // The attribute of pixel (x, y), x below width.
  int operator()(int x, int y) {
    if (y != row_) Row(y);
    return attributes_[static_cast<std::size_t>(x)];
  }

 private:
  const display::DisplayAdapter& adapter_;
  int width_;
  int row_ = -1;
  std::vector<std::uint8_t> attributes_;  // width rounded up to whole bytes of the planes
};

// What one picture needs besides the planes.
struct GifImageJob {
  int screenWidth = 0;                   // logical screen in the header, pixels
  int screenHeight = 0;                  // pixels
  int outputWidth = 0;                   // W: pixels from the left edge
  int outputHeight = 0;                  // H: pixels from the top edge
  separation::AttributePalette palette;  // levels 0–63 of attributes 0–15
};

// The bytes of the GIF file of the screen's top-left W × H pixels (the 72-byte header, then the
// image data) into sink. The planes are not changed, nor the read plane. A failing sink's error
// passes through.
void WriteGifImage(const display::DisplayAdapter& adapter, const GifImageJob& job,
                   platform::ByteSink& sink);

}  // namespace huemill::output

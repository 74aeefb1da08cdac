// Saving the screen as a 16-colour GIF file: the top-left W × H pixels of the display memory with
// the colours of the 16 attributes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "display/display_adapter.h"
#include "separation/attribute_palette.h"

namespace huemill::output {

// Gives the encoder the attributes DisplayAdapter::PixelAt would, row by row: when a pixel of a
// new row is asked for, the row's plane bytes are turned into attributes eight pixels at a time,
// so the per-pixel work is one byte read. Columns from width on (or from the largest screen side)
// are read one by one. Valid while the adapter lives; its planes must not change during a save.
class PlaneRowReader {
 public:
  PlaneRowReader(const display::DisplayAdapter& adapter, int width)
      : adapter_(adapter), preparedColumns_(std::clamp(width, 0, display::kMaxScreenSide)) {}

  int operator()(int x, int y) {
    if (y != row_) LoadRow(y);
    return x < preparedColumns_ ? attributes_[x] : adapter_.PixelAt(x, y);
  }

 private:
  void LoadRow(int y);

  const display::DisplayAdapter& adapter_;
  int preparedColumns_;
  int row_ = -1;
  std::array<std::uint8_t, display::kMaxScreenSide> attributes_{};
};

// What one save needs.
struct GifFileJob {
  std::string path;                      // the output path, the output name and ".GIF"
  int screenWidth = 0;                   // logical screen in the header, pixels
  int screenHeight = 0;                  // pixels
  int outputWidth = 0;                   // W: pixels from the left edge
  int outputHeight = 0;                  // H: pixels from the top edge
  separation::AttributePalette palette;  // levels 0–63 of attributes 0–15
};

// Writes the GIF file of the screen's top-left W × H pixels, replacing a file of that name.
// The bytes reach the real name only when all are written: a failure raises its
// platform::NumberedError (61 disk full, 53/76 missing directory, 70 read-only, …) and leaves any
// earlier file of that name as it was. The planes are not changed; the read plane ends at 0 as
// after ReadPixel.
void WriteGifFile(display::DisplayAdapter& adapter, const GifFileJob& job);

}  // namespace huemill::output

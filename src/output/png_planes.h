// The screen as a 16-colour indexed PNG: the same W × H pixels and colours as the GIF, with a
// pHYs chunk giving the mode's pixel proportions, so that viewers which honour it show the
// picture as the 4:3 screen did (640 × 350 pixels are taller than wide there).
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_adapter.h"
#include "output/gif_image.h"
#include "platform/byte_streams.h"

namespace huemill::output {

// The pixel proportions of a screen that fills a 4:3 area, as pHYs stores them: pixels per unit
// across and down, (3 × screen width) and (4 × screen height) divided by their common divisor.
struct PixelAspect {
  std::uint32_t across = 1;
  std::uint32_t down = 1;
  friend bool operator==(const PixelAspect&, const PixelAspect&) = default;
};
PixelAspect ScreenPixelAspect(int screenWidth, int screenHeight);

// Writes the PNG of the screen's top-left W × H pixels (job.outputWidth × job.outputHeight,
// each 1–65535, else error 5 before anything is written) into sink: 4 bits per pixel, a
// 16-entry palette with the GIF's 8-bit levels, the pHYs chunk of the job's screen. The planes
// are not changed. A failing sink's error passes through; nothing reaches the sink unless the
// whole file was made.
void WritePngImage(const display::DisplayAdapter& adapter, const GifImageJob& job,
                   platform::ByteSink& sink);

}  // namespace huemill::output

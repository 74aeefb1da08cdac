// The work picture of a decoded picture: resampled to 320 × 200 as the framing places it, with a
// reduction filter in linear light, and reduced to at most 256 colours whose levels are the
// 6-bit levels of the palette (0–63), without dithering: the separation dithers later.
#pragma once

#include <string>

#include "input/picture.h"
#include "pictures/framing.h"
#include "pictures/rgba_picture.h"

namespace huemill::pictures {

// Fills frame and palette (entries past the colours used are black); transparent pixels show
// black, as the bars do. Returns why it could not ("" when it could). The same picture always
// gives the same work picture, on any machine.
std::string MakeWorkPicture(const RgbaPicture& picture, Framing framing, input::FrameSpan frame,
                            input::PaletteSpan palette);

}  // namespace huemill::pictures

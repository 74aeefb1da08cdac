// PNG files of rendered frames (the key script's {shot}).
#pragma once

#include <string>

#include "hosts/frame.h"

namespace huemill::hosts {

// Writes the frame as an 8-bit RGB PNG; returns false (with a reason) when it cannot.
bool WritePng(const std::string& path, const RgbFrame& frame, std::string& problem);

}  // namespace huemill::hosts

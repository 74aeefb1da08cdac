// PNG files of rendered frames (the key script's {shot}).
#pragma once

#include <string>

#include "platform/frame.h"

namespace huemill::platform {

// Writes the frame as an 8-bit RGB PNG; returns false (with a reason) when it cannot.
bool WritePng(const std::string& path, const RgbFrame& frame, std::string& problem);

}  // namespace huemill::platform

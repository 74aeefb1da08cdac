// The screen as four one-bit PCX pictures, one per colour plane, each plane erased from the
// screen row by row as it is written.
#pragma once

#include <functional>

#include "display/display_adapter.h"
#include "platform/byte_streams.h"

namespace huemill::output {

// The plane files in the order they are written.
struct PlaneFile {
  const char* name;  // file name after the output path
  int writeMask;     // SelectPlanes: only this plane is written …
  int readPlane;     // … and read
  int attributeBit;  // the plane's bit of a pixel's attribute
};
inline constexpr PlaneFile kPlaneFiles[] = {
    {"REDPLANE.PCX", 4, 2, 4},
    {"GRNPLANE.PCX", 2, 1, 2},
    {"BLUPLANE.PCX", 1, 0, 1},
    {"WHTPLANE.PCX", 8, 3, 8},
};

// Writes one plane file into sink: the header, then for each row y of the top-left W × H pixels
// the row of bits (ReadPixel AND attributeBit) run-length encoded, after which the row is erased
// on the screen with WritePixel(x, y, 0) and afterRow (when set) is called; at the end the last
// run's two bytes once more. The plane must already be selected with SelectPlanes so that only
// it is written. W must be 1–2048 and H at least 1, else error 5 before anything is touched. A
// failing sink's error passes through.
void WritePcxPlane(display::DisplayAdapter& adapter, int attributeBit, int width, int height,
                   platform::ByteSink& sink, const std::function<void()>& afterRow = {});

}  // namespace huemill::output

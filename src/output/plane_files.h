// Saving the screen as four one-bit PCX files, one per colour plane, erasing each plane from the
// screen row by row as it is written.
#pragma once

#include <functional>
#include <string>

#include "display/display_adapter.h"
#include "platform/console.h"
#include "platform/files.h"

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

// Writes one plane file: the header, then for each row y of the top-left W × H pixels the row of
// bits (ReadPixel AND attributeBit) run-length encoded, after which the row is erased on the
// screen with WritePixel(x, y, 0) and afterRow (when set) is called; at the end the last run's
// two bytes once more. The plane must already be selected with SelectPlanes so that only it is
// written. W must be 1–2048 and H at least 1, else error 5 before anything is touched. The file
// gets its name only when complete; a failure raises its platform::NumberedError.
void WritePcxPlaneFile(display::DisplayAdapter& adapter, const std::string& path, int attributeBit,
                       int width, int height, const std::function<void()>& afterRow = {});

// The bytes of that file into sink, with the same erasing and afterRow calls.
void WritePcxPlane(display::DisplayAdapter& adapter, int attributeBit, int width, int height,
                   platform::ByteSink& sink, const std::function<void()>& afterRow = {});

// Saves the four plane files into outputPath (a directory ending in '/', or empty for the
// current one): every earlier "???PLANE.PCX" there is deleted first (an empty "XXXPLANE.PCX" is
// made so the deletion always has one to find); then, with fewer than W × H × 0.55 bytes free,
// error 255 is raised; else RED, GRN, BLU and WHT are written in turn, the console (may be null)
// refreshed after every erased row. Afterwards the W × H area is attribute 0 and the last plane
// stays selected with write mode 2. Failures raise their platform::NumberedError; plane files
// finished before a failure stay.
void WritePlaneFiles(display::DisplayAdapter& adapter, const std::string& outputPath, int width,
                     int height, platform::Console* console);

}  // namespace huemill::output

// The plane renderer: separates the work picture into one bit plane of the 16-colour screen,
// scaled to W × H by nearest-sample maps and reduced to one bit per pixel by error diffusion.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "input/picture.h"
#include "separation/plane_settings.h"

namespace huemill::display {
class DisplayAdapter;
}

namespace huemill::separation {

// Output sizes the renderer draws; outside them a pass draws nothing.
inline constexpr int kMinRenderWidth = 8;
inline constexpr int kMinRenderHeight = 2;
inline constexpr int kMaxRenderSide = 2048;

// Fills entries 0 … W − 1 with the source column of each output column, x × 319 ÷ W (floored).
// W is limited to 0 … 2048.
void BuildScreenColumnMap(int width, std::span<std::uint16_t, 2049> map);

// The source row of output row y (0 … H, row H included and clamped to 199): y × 199 ÷ (H − 1).
int SourceRow(int y, int height);

// One pass for one plane on a working copy the caller has just reloaded from "temp.bld": the
// copy becomes the plane's intensities, the plane alone is selected and cleared, and the picture
// is dithered into its W × H area with the threshold ditherDensity (limited to 1–200). Columns
// 0, W − 2 and W − 1 stay clear. The plane is left selected. Sizes outside 8 … 2048 × 2 … 2048,
// or a column map shorter than W, draw nothing and change nothing.
void RenderPlane(display::DisplayAdapter& adapter, Plane plane, input::FrameSpan workingCopy,
                 input::ConstPaletteSpan palette, const PlaneSettings& settings,
                 std::span<const std::uint16_t> screenColumnMap, int width, int height);

// The four passes RED, WHT (skipped in modes "1" and "2", whose WHT plane keeps its fill),
// GRN and BLU, each after reloadWorkingCopy(); then all planes selected for writing, plane 0
// for reading.
void RenderAllPlanes(display::DisplayAdapter& adapter, char modeKey, input::FrameSpan workingCopy,
                     input::ConstPaletteSpan palette, const PlaneSettings& settings,
                     std::span<const std::uint16_t> screenColumnMap, int width, int height,
                     const std::function<void()>& reloadWorkingCopy);

}  // namespace huemill::separation

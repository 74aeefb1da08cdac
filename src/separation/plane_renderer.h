// The plane renderer: separates the work picture into one bit plane of the 16-colour screen,
// scaled to W × H by nearest-sample maps and reduced to one bit per pixel by error diffusion.
#pragma once

#include <cstdint>
#include <span>

#include "display/display_adapter.h"
#include "input/picture.h"
#include "separation/plane_settings.h"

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

// One pass for one plane on a fresh working copy of the work picture: the copy becomes the plane's
// intensities, the plane alone is selected and cleared, and the picture is dithered into its W × H
// area with the threshold ditherDensity (limited to 1–200). Columns 0, W − 2 and W − 1 stay clear.
// The plane is left selected. Sizes outside 8 … 2048 × 2 … 2048, or a column map shorter than W,
// draw nothing and change nothing.
void RenderPlane(display::DisplayAdapter& adapter, Plane plane, input::FrameSpan workingCopy,
                 input::ConstPaletteSpan palette, const PlaneSettings& settings,
                 std::span<const std::uint16_t> screenColumnMap, int width, int height);

// The planes a whole picture is rendered in, in order: RED, WHT, GRN and BLU; in the 200-line
// modes without WHT, whose plane keeps the fill of attribute 8. Each pass needs a fresh working
// copy, as RenderPlane turns the copy into that plane's intensities.
std::span<const Plane> PictureRenderOrder(display::ModeKind mode);

}  // namespace huemill::separation

// The steps of a picture's road that need no screen, taken alike by the screens and by the
// command-line verbs: decoding a GIF into the work picture, choosing a display by its menu key,
// the set-up defaults, entering the mode with its palette, the output size and column map,
// rendering the planes and the GIF job of the result.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "display/display_adapter.h"
#include "display/display_mode.h"
#include "input/gif_reader.h"
#include "input/lzw_decoder.h"
#include "input/picture.h"
#include "output/gif_image.h"
#include "platform/byte_streams.h"
#include "separation/attribute_palette.h"
#include "separation/plane_settings.h"
#include "shell/run_buffers.h"

namespace huemill::shell {

// Decodes the image of a GIF whose header was read from file into target: placed directly when
// the logical screen is 320 × 200, else through the resample maps (built in buffers). The
// target is not cleared first. Returns the reader's refusal, empty when an image was decoded.
std::string DecodeGifImage(platform::ByteSource& file, const input::GifScreen& screen,
                           RunBuffers& buffers, input::FrameSpan target,
                           const input::DecodeHooks& hooks = {});

// What a video-mode menu key chose.
enum class DisplayKey : std::uint8_t {
  Standard,  // 1–4 or L: the set-up screen, then EnterStandardMode
  Extended,  // a card preset or X: the set-up screen; the view enters the mode
  Other,     // not a display key
};

// Records a menu key (upper case) in mode as the menu does: a card preset's key or X makes an
// extended choice named after the card (or "User EEGA"); 1–4 and L a standard choice with its
// names and screen size. Every key sets the card, a key that is not a display key included.
DisplayKey ChooseDisplay(display::DisplayMode& mode, char key);

// What the set-up screen starts from: a preset's mode number and screen size, the user mode's
// defaults while none was chosen, a resizing factor of 100 % while none was set, and at most 70 %
// in the Laboratory.
void ApplySetUpDefaults(display::DisplayMode& mode);

// Enters the mode of a standard choice with its palette (stored in palette, and in the adapter
// as the mode takes colours). The 200-line modes fill the screen with attribute 8, which shows
// black, so their intensity plane is set everywhere.
void EnterStandardMode(display::DisplayAdapter& adapter, separation::AttributePalette& palette,
                       display::ModeChoice choice);

// Enters the extended mode of the choice (from mode 10h) with the standard palette.
void EnterExtendedMode(display::DisplayAdapter& adapter, separation::AttributePalette& palette,
                       const display::DisplayMode& mode);

// The output size W × H from the screen size and factor, and the screen column map for W.
void PrepareOutput(display::DisplayMode& mode, std::span<std::uint16_t, 2049> columnMap);

// Where every pass gets its fresh working copy of the work picture (the screens reload
// "temp.bld"; the verbs copy the picture they hold).
using FreshCopy = std::function<input::FrameSpan()>;

// One pass per plane, each on a fresh working copy; afterPlane (when set) after each.
void RenderPlanes(display::DisplayAdapter& adapter, const display::DisplayMode& mode,
                  std::span<const separation::Plane> planes, const FreshCopy& freshCopy,
                  input::ConstPaletteSpan palette, const separation::PlaneSettings& settings,
                  std::span<const std::uint16_t> columnMap,
                  const std::function<void()>& afterPlane = {});

// The whole picture: the planes of the mode's render order, then all planes selected.
void RenderPicture(display::DisplayAdapter& adapter, const display::DisplayMode& mode,
                   const FreshCopy& freshCopy, input::ConstPaletteSpan palette,
                   const separation::PlaneSettings& settings,
                   std::span<const std::uint16_t> columnMap,
                   const std::function<void()>& afterPlane = {});

// The GIF of the view: the mode's screen as logical screen, W × H as image, the palette in force.
output::GifImageJob GifJobFor(const display::DisplayMode& mode,
                              const separation::AttributePalette& palette);

}  // namespace huemill::shell

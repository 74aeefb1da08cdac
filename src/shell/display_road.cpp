/*
 * Carries a picture from its decoded GIF to the rendered planes and the GIF job of the result.
 * ChooseDisplay fills a DisplayMode from a menu key and ApplySetUpDefaults completes it.
 * EnterStandardMode or EnterExtendedMode then sets the adapter's mode and the attribute palette.
 * PrepareOutput must run before RenderPlanes or RenderPicture, because they read the output width
 * and height and the column map it builds. GifJobFor packs the same sizes with the palette.
 * ChooseDisplay and EnterStandardMode both read kStandardChoices.
 */
#include "shell/display_road.h"

#include <array>
#include <string_view>

#include "display/mode_presets.h"
#include "separation/plane_renderer.h"

namespace huemill::shell {
namespace {

using display::DisplayMode;
using display::ModeChoice;

// The standard keys: what the menu stores and the mode it enters.
struct StandardChoice {
  char key;
  ModeChoice choice;
  std::string_view adapterName;
  std::string_view modeName;
  int screenWidth, screenHeight;
  int modeNumber;
};

// ChooseDisplay searches these by key and EnterStandardMode by choice. 'L' shares mode
// kModeEga640x350 with '3', so the mode number alone cannot tell the two apart.
constexpr std::array<StandardChoice, 5> kStandardChoices = {{
    {'1', ModeChoice::Ega320x200, "EGA 32KB", "EGA 32KB", 320, 200, display::kModeEga320x200},
    {'2', ModeChoice::Ega640x200, "EGA 64KB", "EGA 64KB", 640, 200, display::kModeEga640x200},
    {'3', ModeChoice::Ega640x350, "EGA 128KB", "EGA 128KB", 640, 350, display::kModeEga640x350},
    {'4', ModeChoice::Vga640x480, "VGA 256KB", "VGA 640x480", 640, 480, display::kModeVga640x480},
    // The Laboratory runs on the 128 KB EGA mode of key "3".
    {'L', ModeChoice::Laboratory, "EGA 128KB", "EGA 640x350", 640, 350, display::kModeEga640x350},
}};

constexpr std::string_view kUserAdapterName = "User EEGA";

}  // namespace

std::string DecodeGifImage(platform::ByteSource& file, const input::GifScreen& screen,
                           RunBuffers& buffers, input::FrameSpan target,
                           const input::DecodeHooks& hooks) {
  input::LzwDecoder decoder;
  // Only a screen exactly the frame's size skips the resample maps. Any other size decodes through
  // column and row maps built in buffers.
  const bool directPlacement =
      screen.width == input::kFrameWidth && screen.height == input::kFrameHeight;
  if (!directPlacement) {
    input::BuildResampleMaps(screen.width, screen.height, buffers.columnMap, buffers.rowMap);
    decoder.LoadColumnMap(buffers.columnMap, screen.width);
    decoder.LoadRowMap(buffers.rowMap, screen.height);
  }
  decoder.SetHooks(hooks);
  decoder.SetDecodeTarget(target, directPlacement, buffers.stringTable, buffers.readBuffer);
  return input::ReadImageBlock(file, decoder, buffers.Palette());
}

DisplayKey ChooseDisplay(DisplayMode& m, char key) {
  // A key that a card preset matches is rewritten to 'X', so it never reaches the standard table
  // and always ends as an extended choice.
  if (const auto preset = display::FindCardPreset(key)) {
    m.card = key;
    m.adapterName = preset->adapterName;
    key = 'X';
  } else {
    // Every key that is not a preset lands here, standard keys included. A standard key then
    // overwrites adapterName at the table match.
    m.card = 'X';
    m.adapterName = kUserAdapterName;
  }
  for (const auto& choice : kStandardChoices) {
    if (choice.key != key) continue;
    m.choice = choice.choice;
    m.adapterName = choice.adapterName;
    m.modeName = choice.modeName;
    m.screenWidth = choice.screenWidth;
    m.screenHeight = choice.screenHeight;
    return DisplayKey::Standard;
  }
  // For example, a key with no preset and no table entry returns Other, but m.card and
  // m.adapterName have already been changed.
  if (key != 'X') return DisplayKey::Other;
  m.choice = ModeChoice::Extended;
  // An extended mode is named after its adapter: the preset's name, or "User EEGA".
  m.modeName = m.adapterName;
  return DisplayKey::Extended;
}

void ApplySetUpDefaults(DisplayMode& m) {
  // Only extended choices take a mode number and size here, since standard ones got their size in
  // ChooseDisplay. A preset always overrides them. The user card keeps a mode number already set
  // and gets the defaults only while it is 0.
  if (m.choice == ModeChoice::Extended) {
    if (const auto preset = display::FindCardPreset(m.card)) {
      m.modeNumber = preset->modeNumber;
      m.screenWidth = preset->screenWidth;
      m.screenHeight = preset->screenHeight;
    } else if (m.modeNumber == 0) {
      m.modeNumber = display::kDefaultUserMode;
      m.screenWidth = display::kDefaultUserWidth;
      m.screenHeight = display::kDefaultUserHeight;
    }
  }
  // A factor of 0 means unset and becomes 100. The Laboratory clamp runs after this, so an unset
  // factor is also capped there.
  if (m.resizingFactor == 0) m.resizingFactor = 100;
  if (m.choice == ModeChoice::Laboratory && m.resizingFactor > display::kLaboratoryFactorLimit) {
    m.resizingFactor = display::kLaboratoryFactorLimit;
  }
}

void EnterStandardMode(display::DisplayAdapter& d, separation::AttributePalette& palette,
                       ModeChoice choice) {
  // Each choice appears once in the table, so the mode is set at most once. Extended matches no
  // entry and sets no mode here.
  for (const auto& standard : kStandardChoices) {
    if (standard.choice == choice) d.SetVideoMode(standard.modeNumber);
  }
  switch (choice) {
    case ModeChoice::Ega320x200:
    case ModeChoice::Ega640x200:
      // Attribute 8 shows black and fills the screen, so the WHT plane is set everywhere.
      d.SetPaletteRegister(8, 0);
      // The fill starts at (100, 100), which lies inside both 320×200 and 640×200 screens.
      d.FloodFill(100, 100, 8);
      separation::LoadTwoHundredLinePalette(palette);
      // The GIF's colour table says what the screen shows, and it shows attribute 8 black:
      // every pixel without red, green or blue is attribute 8 here.
      palette.red[8] = palette.green[8] = palette.blue[8] = 0;
      break;
    case ModeChoice::Laboratory:
      d.SetTextGrid(80, 43);
      separation::LoadStandardPalette(palette, d);
      break;
    default:
      separation::LoadStandardPalette(palette, d);
      break;
  }
}

void EnterExtendedMode(display::DisplayAdapter& d, separation::AttributePalette& palette,
                       const DisplayMode& m) {
  // The mode is first set to 640×350 and only then to the extended mode. A user card with no
  // preset goes through the Bios entry.
  d.SetVideoMode(display::kModeEga640x350);
  const auto preset = display::FindCardPreset(m.card);
  d.SetExtendedMode(preset ? preset->entry : display::ExtendedEntry::Bios, m.modeNumber,
                    m.screenWidth, m.screenHeight);
  separation::LoadStandardPalette(palette, d);
}

void PrepareOutput(DisplayMode& m, std::span<std::uint16_t, 2049> columnMap) {
  // ComputeOutputSize writes the output width and height into m. The column map is then built from
  // that width.
  display::ComputeOutputSize(m);
  separation::BuildScreenColumnMap(m.outputWidth, columnMap);
}

void RenderPlanes(display::DisplayAdapter& d, const DisplayMode& m,
                  std::span<const separation::Plane> planes, const FreshCopy& freshCopy,
                  input::ConstPaletteSpan palette, const separation::PlaneSettings& settings,
                  std::span<const std::uint16_t> columnMap,
                  const std::function<void()>& afterPlane) {
  // freshCopy() is called once per plane, so each pass starts from an unaltered picture whatever
  // the previous pass did to its copy.
  for (const separation::Plane plane : planes) {
    separation::RenderPlane(d, plane, freshCopy(), palette, settings, columnMap, m.outputWidth,
                            m.outputHeight);
    if (afterPlane) afterPlane();
  }
}

void RenderPicture(display::DisplayAdapter& d, const DisplayMode& m, const FreshCopy& freshCopy,
                   input::ConstPaletteSpan palette, const separation::PlaneSettings& settings,
                   std::span<const std::uint16_t> columnMap,
                   const std::function<void()>& afterPlane) {
  RenderPlanes(d, m, separation::PictureRenderOrder(d.CurrentModeKind()), freshCopy, palette,
               settings, columnMap, afterPlane);
  // The mask 15 covers all four planes, leaving every plane selected after the last pass.
  d.SelectPlanes(15, 0);
}

output::GifImageJob GifJobFor(const DisplayMode& m, const separation::AttributePalette& palette) {
  return {.screenWidth = m.screenWidth,
          .screenHeight = m.screenHeight,
          .outputWidth = m.outputWidth,
          .outputHeight = m.outputHeight,
          .palette = palette};
}

}  // namespace huemill::shell

// The command lines of `huemill import` and `huemill convert`, parsed into their choices. The
// values are taken as the screens take them: numbers as the set-up and Fine Tuning screens read
// them (rounded half to even, limited), keys as the menus know them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_mode.h"
#include "pictures/framing.h"
#include "separation/plane_settings.h"

namespace huemill::verbs {

inline constexpr std::string_view kImportUsage =
    "usage: huemill import PICTURE... [--fit | --fill | --stretch] [--dir DIR] [--gif]\n";
inline constexpr std::string_view kConvertUsage =
    "usage: huemill convert PICTURE... --mode KEY [--size WxH] [--factor N] [--palette D]\n"
    "                       [--tune R,G,B,W,CR,CG,CB,CW,D] [--fit | --fill | --stretch]\n"
    "                       [--gif FILE | --gif-dir DIR] [--pcx DIR | --pcx-dir DIR]\n"
    "                       [--png FILE | --png-dir DIR]\n";

struct ImportOptions {
  std::vector<std::string> pictures;
  pictures::Framing framing = pictures::Framing::Fit;
  std::string directory;  // where the files go; empty: beside each picture
  bool gif = false;       // NAME.GIF instead of NAME.BLD and NAME.PLT
};

struct ConvertOptions {
  std::vector<std::string> pictures;
  pictures::Framing framing = pictures::Framing::Fit;  // for pictures that are imported first
  // The display as the video-mode menu and the set-up screen leave it: choice, names, screen
  // size, mode number and resizing factor; the output size follows from them.
  display::DisplayMode mode;
  char paletteKey = 0;  // "1"–"9" as pressed in the view; 0: the mode's own palette
  separation::PlaneSettings settings;  // as Fine Tuning leaves them
  // One picture: the files themselves. Several: one file (or plane directory) per picture,
  // named after it, in the directory.
  std::string gifPath, gifDirectory;
  std::string pcxDirectory, pcxParent;
  std::string pngPath, pngDirectory;
};

// What a command line asks for: the options, or the help text, or a mistake.
template <typename Options>
struct Parsed {
  Options options;
  bool help = false;
  std::string error;  // one line saying what is wrong; empty when the line is good
};

// The arguments after the verb.
Parsed<ImportOptions> ParseImportOptions(const std::vector<std::string_view>& arguments);
Parsed<ConvertOptions> ParseConvertOptions(const std::vector<std::string_view>& arguments);

}  // namespace huemill::verbs

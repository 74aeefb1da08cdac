/*
 * Turns the arguments of the import and convert verbs into ImportOptions or ConvertOptions, or
 * into a help request or a one-line error held in Parsed. ArgumentWalk steps through the arguments
 * once: each parser reads a name, decides whether it is a picture or an option, and asks Value for
 * an option's value, which may take the next argument. Convert only records --mode, --size and
 * --factor during the walk and applies them afterwards, because size and factor are judged against
 * the chosen mode. Numbers go through ui::ParseNumber and ui::RoundClamped, as the screens'
 * prompts read them.
 */
#include "verbs/verb_options.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "display/mode_presets.h"
#include "platform/keys.h"
#include "separation/separation_tables.h"
#include "shell/display_road.h"
#include "ui/text_screen.h"

namespace huemill::verbs {
namespace {

using Arguments = std::vector<std::string_view>;

// Walks the arguments: options with a value take it from "--name=value" or from the next
// argument; anything that does not start with "-" is a picture.
class ArgumentWalk {
 public:
  explicit ArgumentWalk(const Arguments& arguments) : arguments_(arguments) {}

  // Splits at the first '=' only when the argument starts with "--", so "-x=1" stays whole as the
  // name. at_ starts at the largest size_t, so the first increment wraps it to 0.
  bool Next() {
    if (++at_ >= arguments_.size()) return false;
    const std::string_view argument = arguments_[at_];
    const auto equals = argument.find('=');
    if (argument.substr(0, 2) == "--" && equals != std::string_view::npos) {
      name_ = argument.substr(0, equals);
      inlineValue_ = argument.substr(equals + 1);
    } else {
      name_ = argument;
      inlineValue_.reset();
    }
    return true;
  }
  std::string_view Name() const { return name_; }
  // An empty argument and a lone "-" count as pictures.
  bool IsPicture() const { return name_.empty() || name_[0] != '-' || name_ == "-"; }
  bool HasInlineValue() const { return inlineValue_.has_value(); }
  // The option's value; nullopt when the line ends first.
  std::optional<std::string_view> Value() {
    if (inlineValue_) return inlineValue_;
    if (at_ + 1 >= arguments_.size()) return std::nullopt;
    // Takes the following argument whatever it looks like: "--dir --gif" makes "--gif" the
    // directory.
    return arguments_[++at_];
  }

 private:
  const Arguments& arguments_;
  std::size_t at_ = static_cast<std::size_t>(-1);
  std::string_view name_;
  std::optional<std::string_view> inlineValue_;
};

std::optional<pictures::Framing> FramingOption(std::string_view name) {
  if (name == "--fit") return pictures::Framing::Fit;
  if (name == "--fill") return pictures::Framing::Fill;
  if (name == "--stretch") return pictures::Framing::Stretch;
  return std::nullopt;
}

// A directory as the program keeps it: ending with '/'.
std::string AsDirectory(std::string_view text) {
  std::string directory(text);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A typed number as the set-up screen's integer prompts read it.
int TypedInteger(std::string_view text) {
  // Rounds half to even and then clamps, so "1024.5" gives 1024.
  return ui::RoundClamped(ui::ParseNumber(text), -32768, 32767);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

// The nine Fine Tuning values in their order on the screen; an empty field keeps its value as
// Return does there.
std::string ParseTune(std::string_view text, separation::PlaneSettings& settings) {
  using separation::Plane, separation::PlaneIndex;
  constexpr std::array<Plane, 4> kRowPlanes = {Plane::Red, Plane::Grn, Plane::Blu, Plane::Wht};
  std::vector<std::string_view> fields;
  // Splits at every comma. The last field runs to the end because the npos length is clamped by
  // substr. "100,,90" gives three fields, the middle one empty.
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    fields.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Checked before any value is stored, so a refused list leaves settings untouched.
  if (fields.size() > 9) return "--tune takes at most nine values: R,G,B,W,CR,CG,CB,CW,D";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Blank fields, and fields past the last one given, keep their value: "100,,90" sets red and
    // blue and leaves green.
    if (IsBlank(fields[i])) continue;
    const int value = ui::RoundClamped(ui::ParseNumber(fields[i]), 0, 200);
    if (i < 4) {
      settings.colourFactor[PlaneIndex(kRowPlanes[i])] = separation::LevelToFactor(value);
    } else if (i < 8) {
      settings.contrast[PlaneIndex(kRowPlanes[i - 4])] = static_cast<std::int16_t>(value);
    } else {
      // A typed 0 still gives density 1.
      settings.ditherDensity = static_cast<std::int16_t>(std::max(value, 1));
    }
  }
  return {};
}

std::string ParseSize(std::string_view text, display::DisplayMode& mode) {
  const auto x = text.find_first_of("xX");
  // The first x or X splits the text, and both sides must be non-blank: "1024x768" gives width
  // 1024 and height 768.
  if (x == std::string_view::npos || IsBlank(text.substr(0, x)) || IsBlank(text.substr(x + 1))) {
    return "--size wants WIDTHxHEIGHT, as in 1024x768";
  }
  const int width = TypedInteger(text.substr(0, x));
  const int height = TypedInteger(text.substr(x + 1));
  // Only the upper bound is checked here. A size too small for output is refused after the walk.
  if (width > display::kLargestScreenSide || height > display::kLargestScreenSide) {
    return "--size: a screen side is at most 2048 pixels";
  }
  mode.screenWidth = width;
  mode.screenHeight = height;
  return {};
}

}  // namespace

Parsed<ImportOptions> ParseImportOptions(const Arguments& arguments) {
  Parsed<ImportOptions> parsed;
  ImportOptions& o = parsed.options;
  ArgumentWalk walk(arguments);
  while (walk.Next()) {
    const std::string_view name = walk.Name();
    if (walk.IsPicture()) {
      o.pictures.emplace_back(name);
    } else if (name == "--help" || name == "-h") {
      // Returns at once: later arguments are not looked at, while a mistake before this point has
      // already returned.
      parsed.help = true;
      return parsed;
    } else if (const auto framing = FramingOption(name); framing && !walk.HasInlineValue()) {
      o.framing = *framing;
    } else if (name == "--gif" && !walk.HasInlineValue()) {
      o.gif = true;
    } else if (name == "--dir") {
      const auto value = walk.Value();
      if (!value || value->empty()) {
        parsed.error = "--dir wants a directory";
        return parsed;
      }
      o.directory = AsDirectory(*value);
    } else {
      parsed.error = "unknown argument " + Quoted(name);
      return parsed;
    }
  }
  if (o.pictures.empty()) parsed.error = "no picture given";
  return parsed;
}

Parsed<ConvertOptions> ParseConvertOptions(const Arguments& arguments) {
  Parsed<ConvertOptions> parsed;
  ConvertOptions& o = parsed.options;
  std::optional<char> modeKey;
  std::optional<std::string_view> size, factor;
  // Options that name a place: each may be given once.
  const std::map<std::string_view, std::string*> places = {
      {"--gif", &o.gifPath},       {"--gif-dir", &o.gifDirectory}, {"--pcx", &o.pcxDirectory},
      {"--pcx-dir", &o.pcxParent}, {"--png", &o.pngPath},          {"--png-dir", &o.pngDirectory}};
  ArgumentWalk walk(arguments);
  // Stores the error and returns a copy of parsed, so each refusal is a single return.
  const auto fail = [&](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  while (walk.Next()) {
    const std::string_view name = walk.Name();
    if (walk.IsPicture()) {
      o.pictures.emplace_back(name);
      continue;
    }
    if (name == "--help" || name == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (const auto framing = FramingOption(name); framing && !walk.HasInlineValue()) {
      o.framing = *framing;
      continue;
    }
    // Only known names reach Value, so an unknown option never takes the argument after it.
    const bool known = places.count(name) > 0 || name == "--mode" || name == "--size" ||
                       name == "--factor" || name == "--palette" || name == "--tune";
    if (!known) return fail("unknown argument " + Quoted(name));
    const auto value = walk.Value();
    if (!value) return fail(std::string(name) + " wants a value");
    if (const auto place = places.find(name); place != places.end()) {
      if (value->empty()) return fail(std::string(name) + " wants a name");
      // --pcx names one picture's plane directory and the -dir forms name parent directories, so
      // these get a trailing '/'. --gif and --png name files.
      const bool directory = name == "--pcx" || name.ends_with("-dir");
      *place->second = directory ? AsDirectory(*value) : std::string(*value);
    } else if (name == "--mode") {
      const char key = static_cast<char>(platform::UpperCase(
          value->size() == 1 ? static_cast<std::uint8_t>((*value)[0]) : std::uint8_t{0}));
      display::DisplayMode probe;
      if (shell::ChooseDisplay(probe, key) == shell::DisplayKey::Other) {
        return fail("--mode wants a video-mode key: 1-4, L, 5-8, A, E, P, T, V or X");
      }
      modeKey = key;
    } else if (name == "--size") {
      size = value;
    } else if (name == "--factor") {
      factor = value;
    } else if (name == "--palette") {
      if (value->size() != 1 || (*value)[0] < '1' || (*value)[0] > '9') {
        return fail("--palette wants a palette key, 1-9");
      }
      o.paletteKey = (*value)[0];
    } else if (std::string error = ParseTune(*value, o.settings); !error.empty()) {
      return fail(error);
    }
  }

  if (o.pictures.empty()) return fail("no picture given");
  if (!modeKey) return fail("--mode is missing");
  if (o.gifPath.empty() && o.gifDirectory.empty() && o.pcxDirectory.empty() &&
      o.pcxParent.empty() && o.pngPath.empty() && o.pngDirectory.empty()) {
    return fail("nothing to write: give --gif, --pcx or --png, or their -dir forms");
  }
  if (!o.gifPath.empty() && !o.gifDirectory.empty())
    return fail("--gif and --gif-dir exclude each other");
  if (!o.pcxDirectory.empty() && !o.pcxParent.empty())
    return fail("--pcx and --pcx-dir exclude each other");
  if (!o.pngPath.empty() && !o.pngDirectory.empty())
    return fail("--png and --png-dir exclude each other");
  // A single file name would be written by every picture. The -dir forms name each output after
  // its picture.
  if (o.pictures.size() > 1 &&
      (!o.gifPath.empty() || !o.pcxDirectory.empty() || !o.pngPath.empty())) {
    return fail("several pictures need the -dir forms (--gif-dir, --pcx-dir, --png-dir)");
  }

  display::DisplayMode& m = o.mode;
  // Chosen after the walk, so the order of --mode, --size and --factor on the line does not
  // matter.
  const shell::DisplayKey kind = shell::ChooseDisplay(m, *modeKey);
  if (size && !(kind == shell::DisplayKey::Extended && m.card == 'X')) {
    return fail("--size is for the user-defined mode X only");
  }
  if (factor) {
    // The range is checked on the typed number before rounding, so 0.6 is refused while 1.4 is
    // accepted and becomes 1.
    const double typed = ui::ParseNumber(*factor);
    if (typed < 1 || typed > 100) return fail("--factor wants a resizing factor of 1-100 (%)");
    m.resizingFactor = ui::RoundClamped(typed, 1, 100);
  }
  shell::ApplySetUpDefaults(m);
  // Written after ApplySetUpDefaults, so the typed width and height are the ones kept.
  if (size) {
    if (std::string error = ParseSize(*size, m); !error.empty()) return fail(error);
  }
  // Checked last, against the final screen size and factor, so a small --size or a small --factor
  // can each fail here.
  if (display::OutputWidth(m.screenWidth, m.resizingFactor) < display::kSmallestOutputWidth ||
      display::OutputHeight(m.screenHeight, m.resizingFactor) < display::kSmallestOutputHeight) {
    return fail("Image too small: it needs at least 8 x 2 pixels.");
  }
  return parsed;
}

}  // namespace huemill::verbs

/*
 * Runs the `import` and `convert` verbs from the command line. RunVerb looks at the argument after
 * the program name and hands the arguments that follow it to that verb's option parser. RunParsed
 * then turns the parse result into one of three outcomes: the help text, a usage error or a run of
 * the verb. The exit statuses promised in the two help texts are the kAllDone, kSomeFailed and
 * kUsageError constants of verbs.h.
 */
#include "verbs/verbs.h"

#include <iostream>
#include <string_view>
#include <vector>

#include "verbs/verb_options.h"
#include "verbs/verb_runs.h"

namespace huemill::verbs {
namespace {

// Printed on --help straight after kImportUsage, so it starts with a blank line instead of
// repeating the usage line.
constexpr std::string_view kImportHelp =
    "\n"
    "Makes the work picture of each PICTURE (PNG, JPEG, GIF, BMP, TGA, WebP, TIFF, QOI, PNM,\n"
    "PCX, XCF, LBM or XPM): resampled to 320 x 200 for a 4:3 screen, reduced to at most 256\n"
    "colours of 6-bit levels. Writes NAME.BLD and NAME.PLT (NAME: the picture's name in capitals,\n"
    "at most 8 characters) for the B road, or NAME.GIF (GIF87a) for the G road.\n"
    "\n"
    "  --fit      the whole picture in its proportions, black bars beside it (the default)\n"
    "  --fill     the middle of the picture filling the screen, the rest cut off\n"
    "  --stretch  the whole picture onto the whole screen\n"
    "  --dir DIR  write into DIR (default: beside each picture)\n"
    "  --gif      write NAME.GIF instead of NAME.BLD and NAME.PLT\n"
    "  --help     print this text\n"
    "\n"
    "Exit status: 0 when every picture was imported, 1 when one or more could not be, 2 for a\n"
    "bad command line.\n";

// The convert counterpart of kImportHelp, also printed after its usage text.
constexpr std::string_view kConvertHelp =
    "\n"
    "Takes each PICTURE (a GIF87a, a .BLD with its .PLT, or any picture `huemill import` reads)\n"
    "the whole road without screens: the display of a video-mode menu key, dithered plane by\n"
    "plane, saved as the view saves it.\n"
    "\n"
    "  --mode KEY        1-4, L, 5-8, A, E, P, T, V, or X (the user-defined mode)\n"
    "  --size WxH        the screen of mode X (default 640x480; at most 2048 a side)\n"
    "  --factor N        the resizing factor, 1-100 % (default 100; at most 70 in L)\n"
    "  --palette D       the palette key 1-9 pressed in the view (ignored in modes 1 and 2)\n"
    "  --tune R,G,B,W,CR,CG,CB,CW,D\n"
    "                    the Fine Tuning values: colour levels and contrasts 0-200, dither\n"
    "                    density 1-200; an empty value keeps its default "
    "(100,100,100,100,0,0,0,0,1)\n"
    "  --fit, --fill, --stretch   how a picture that is imported first is framed\n"
    "  --gif FILE        the 16-colour GIF the view saves with Return\n"
    "  --pcx DIR         the four plane files it saves with P (REDPLANE.PCX ... WHTPLANE.PCX)\n"
    "  --png FILE        a 16-colour PNG of the same picture, its pixel proportions in pHYs\n"
    "  --gif-dir DIR, --png-dir DIR   NAME.GIF, NAME.PNG per picture (NAME: the picture's name)\n"
    "  --pcx-dir DIR     the plane files of each picture in DIR/NAME/\n"
    "  --help            print this text\n"
    "\n"
    "Exit status: 0 when every picture was converted, 1 when one or more could not be, 2 for a\n"
    "bad command line.\n";

// Shared by both verbs. The parse result decides everything here, and the verb's run is only
// called with options that parsed cleanly. Run is a plain function such as RunImport or
// RunConvert, taking the options and returning the exit status.
template <typename Options, typename Run>
int RunParsed(const Parsed<Options>& parsed, std::string_view usage, std::string_view help,
              Run run) {
  // Help is answered first and goes to standard output with status 0, so a parse result that asks
  // for help never reports its error.
  if (parsed.help) {
    std::cout << usage << help;
    return kAllDone;
  }
  // A non-empty error means the command line was refused. The message and then the usage go to
  // standard error, and status 2 is returned without running anything.
  if (!parsed.error.empty()) {
    std::cerr << "huemill: " << parsed.error << '\n' << usage;
    return kUsageError;
  }
  return run(parsed.options);
}

}  // namespace

std::optional<int> RunVerb(std::span<char* const> arguments) {
  // A list of fewer than two entries names no verb. The check also keeps arguments[1] and begin()
  // + 2 below inside the span.
  if (arguments.size() < 2) return std::nullopt;
  const std::string_view verb = arguments[1];
  if (verb != "import" && verb != "convert") return std::nullopt;
  // Each char* becomes a string_view over the caller's argument strings. These views are only
  // valid while those strings live, which is the whole call here.
  const std::vector<std::string_view> rest(arguments.begin() + 2, arguments.end());
  if (verb == "import") {
    return RunParsed(ParseImportOptions(rest), kImportUsage, kImportHelp, RunImport);
  }
  return RunParsed(ParseConvertOptions(rest), kConvertUsage, kConvertHelp, RunConvert);
}

}  // namespace huemill::verbs

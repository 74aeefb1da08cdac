// The verbs' command lines: what each choice becomes, and each mistake's one line.
#include "verbs/verb_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verbs/verb_runs.h"

namespace huemill::verbs {
namespace {

using Arguments = std::vector<std::string_view>;

// Checks the verbs' option parsers by feeding argument lists to ParseImportOptions and
// ParseConvertOptions. Each result is compared either with the parsed options or with the single
// error line, and an empty error means success. Case tables pair arguments with expected results
// and are looped over, streaming a label so a failure names its case. Convert cases cover the
// display mode each --mode key yields, how --factor and --tune values are rounded and limited, and
// which combinations are refused. WorkFileName is checked for how it cuts a path down to a
// capitalised name of at most eight characters.
TEST(VerbOptionsTest, ImportChoices) {
  // --fill is a flag that takes no value, so b.jpg after it is still collected as a second
  // picture, and pictures keep their order.
  const auto parsed = ParseImportOptions({"a.png", "--fill", "b.jpg", "--dir=out", "--gif"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.pictures, (std::vector<std::string>{"a.png", "b.jpg"}));
  EXPECT_EQ(parsed.options.framing, pictures::Framing::Fill);
  // The directory given as --dir=out comes back with a trailing slash.
  EXPECT_EQ(parsed.options.directory, "out/");
  EXPECT_TRUE(parsed.options.gif);
  // Help is reported even when a picture is also given.
  EXPECT_TRUE(ParseImportOptions({"a.png", "--help"}).help);

  struct Case {
    Arguments arguments;
    std::string error;
  };
  // A flag alone, as --stretch, still counts as no picture. --gif refuses an =value and is
  // reported by its bare name. --mode belongs to convert, so import treats it as unknown.
  const std::vector<Case> mistakes = {
      {{}, "no picture given"},
      {{"--stretch"}, "no picture given"},
      {{"a.png", "--dir"}, "--dir wants a directory"},
      {{"a.png", "--gif=yes"}, "unknown argument '--gif'"},
      {{"a.png", "--mode", "4"}, "unknown argument '--mode'"},
  };
  for (const Case& c : mistakes) {
    EXPECT_EQ(ParseImportOptions(c.arguments).error, c.error) << c.error;
  }
}

// Each row lists every DisplayMode field the arguments must produce, and arguments[2] holds the
// --mode key (or its =form) as the failure label.
TEST(VerbOptionsTest, ConvertTakesValuesAsTheScreensDo) {
  struct Case {
    Arguments arguments;
    display::ModeChoice choice;
    char card;
    int screenWidth, screenHeight, factor, modeNumber;
  };
  // The lower-case l in --mode=l is accepted for the Laboratory. 42.5 becomes 42 by rounding half
  // to even. Fixed modes leave modeNumber at 0. In the last row, &H300 is read as hexadecimal,
  // giving a height of 768.
  const std::vector<Case> cases = {
      {{"p.gif", "--mode", "4", "--gif", "o.gif"},
       display::ModeChoice::Vga640x480,
       'X',
       640,
       480,
       100,
       0},
      // The Laboratory keeps at most 70 %; factors are rounded half to even.
      {{"p.gif", "--mode=l", "--factor", "100", "--gif", "o.gif"},
       display::ModeChoice::Laboratory,
       'X',
       640,
       350,
       70,
       0},
      {{"p.gif", "--mode", "1", "--factor", "42.5", "--gif", "o.gif"},
       display::ModeChoice::Ega320x200,
       'X',
       320,
       200,
       42,
       0},
      // A card preset sets its own mode and screen.
      {{"p.gif", "--mode", "t", "--pcx", "d"},
       display::ModeChoice::Extended,
       'T',
       800,
       600,
       100,
       0x29},
      // The user mode: 640 × 480 unless a size is given; the size as the set-up screen reads it.
      {{"p.gif", "--mode", "X", "--png", "o.png"},
       display::ModeChoice::Extended,
       'X',
       640,
       480,
       100,
       0x25},
      {{"p.gif", "--mode", "X", "--size", "1024x&H300", "--png", "o.png"},
       display::ModeChoice::Extended,
       'X',
       1024,
       768,
       100,
       0x25},
  };
  // ASSERT stops at the first failed parse, since the mode fields of a refused command line would
  // be meaningless.
  for (const Case& c : cases) {
    const auto parsed = ParseConvertOptions(c.arguments);
    ASSERT_EQ(parsed.error, "") << c.arguments[2];
    const display::DisplayMode& m = parsed.options.mode;
    EXPECT_EQ(m.choice, c.choice) << c.arguments[2];
    EXPECT_EQ(m.card, c.card) << c.arguments[2];
    EXPECT_EQ(m.screenWidth, c.screenWidth) << c.arguments[2];
    EXPECT_EQ(m.screenHeight, c.screenHeight) << c.arguments[2];
    EXPECT_EQ(m.resizingFactor, c.factor) << c.arguments[2];
    EXPECT_EQ(m.modeNumber, c.modeNumber) << c.arguments[2];
  }
}

// Fields follow the order R,G,B,W,CR,CG,CB,CW,D, and an empty field keeps its default. Colour
// values are percentages divided by 100: 150 becomes 1.5. The ninth field, 0, is raised to the
// minimum dither density of 1.
TEST(VerbOptionsTest, ConvertTuneAsFineTuningTakesIt) {
  const auto parsed = ParseConvertOptions(
      {"p.gif", "--mode", "3", "--gif", "o.gif", "--tune", "150,,0,250,12.5,,,-3,0"});
  ASSERT_EQ(parsed.error, "");
  const separation::PlaneSettings& s = parsed.options.settings;
  using separation::Plane, separation::PlaneIndex;
  EXPECT_EQ(s.colourFactor[PlaneIndex(Plane::Red)], 1.5f);
  EXPECT_EQ(s.colourFactor[PlaneIndex(Plane::Grn)], 1.0f);  // kept
  EXPECT_EQ(s.colourFactor[PlaneIndex(Plane::Blu)], 0.0f);
  EXPECT_EQ(s.colourFactor[PlaneIndex(Plane::Wht)], 2.0f);  // 250 limited to 200
  EXPECT_EQ(s.contrast[PlaneIndex(Plane::Red)], 12);        // 12.5 rounded to even
  EXPECT_EQ(s.contrast[PlaneIndex(Plane::Wht)], 0);         // -3 limited to 0
  EXPECT_EQ(s.ditherDensity, 1);                            // at least 1
}

// A --mode key must be one listed character, so 44 fails like 9. Several pictures need the -dir
// forms. A --size is refused outside mode X, including for preset E. With mode 1's 320 × 200
// screen, a 2 % factor leaves too small an image.
TEST(VerbOptionsTest, ConvertMistakes) {
  struct Case {
    Arguments arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--mode", "4", "--gif", "o.gif"}, "no picture given"},
      {{"p.gif", "--gif", "o.gif"}, "--mode is missing"},
      {{"p.gif", "--mode", "9", "--gif", "o.gif"},
       "--mode wants a video-mode key: 1-4, L, 5-8, A, E, P, T, V or X"},
      {{"p.gif", "--mode", "44", "--gif", "o.gif"},
       "--mode wants a video-mode key: 1-4, L, 5-8, A, E, P, T, V or X"},
      {{"p.gif", "--mode", "4"},
       "nothing to write: give --gif, --pcx or --png, or their -dir forms"},
      {{"p.gif", "--mode", "4", "--gif"}, "--gif wants a value"},
      {{"p.gif", "--mode", "4", "--gif", "o.gif", "--gif-dir", "d"},
       "--gif and --gif-dir exclude each other"},
      {{"p.gif", "q.gif", "--mode", "4", "--gif", "o.gif"},
       "several pictures need the -dir forms (--gif-dir, --pcx-dir, --png-dir)"},
      {{"p.gif", "--mode", "4", "--size", "800x600", "--gif", "o.gif"},
       "--size is for the user-defined mode X only"},
      {{"p.gif", "--mode", "E", "--size", "800x600", "--gif", "o.gif"},
       "--size is for the user-defined mode X only"},
      {{"p.gif", "--mode", "X", "--size", "3000x600", "--gif", "o.gif"},
       "--size: a screen side is at most 2048 pixels"},
      {{"p.gif", "--mode", "X", "--size", "800", "--gif", "o.gif"},
       "--size wants WIDTHxHEIGHT, as in 1024x768"},
      {{"p.gif", "--mode", "4", "--factor", "0.4", "--gif", "o.gif"},
       "--factor wants a resizing factor of 1-100 (%)"},
      {{"p.gif", "--mode", "4", "--factor", "101", "--gif", "o.gif"},
       "--factor wants a resizing factor of 1-100 (%)"},
      {{"p.gif", "--mode", "1", "--factor", "2", "--gif", "o.gif"},
       "Image too small: it needs at least 8 x 2 pixels."},
      {{"p.gif", "--mode", "4", "--palette", "0", "--gif", "o.gif"},
       "--palette wants a palette key, 1-9"},
      {{"p.gif", "--mode", "4", "--tune", "1,2,3,4,5,6,7,8,9,10", "--gif", "o.gif"},
       "--tune takes at most nine values: R,G,B,W,CR,CG,CB,CW,D"},
      {{"p.gif", "--mode", "4", "--gif", "o.gif", "--dither"}, "unknown argument '--dither'"},
  };
  // Only the error text is compared; the label is the expected message itself.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseConvertOptions(c.arguments).error, c.error) << c.error;
  }
}

// Only the last path component is used, capitalised and cut to eight characters. A name that
// starts with a dot keeps it, and an empty last component gives NONAME.
TEST(VerbOptionsTest, WorkFileNames) {
  struct Case {
    std::string path, expected;
  };
  const std::vector<Case> cases = {
      {"photos/holiday.jpg", "HOLIDAY"},
      {"/a/b/Very-long-name.2024.png", "VERY-LON"},
      {"noextension", "NOEXTENS"},
      {".jpg", ".JPG"},
      {"dir/", "NONAME"},
      {"Über-große.webp", "ÜBER-GRO"},  // characters, not bytes; only a–z in capitals
  };
  // The path is streamed so a failing case shows its input.
  for (const Case& c : cases) EXPECT_EQ(WorkFileName(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace huemill::verbs

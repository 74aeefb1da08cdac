/*
 * Tests the attribute palette: the sixteen stored 6-bit triples in AttributePalette and what
 * SelectPalette, LoadStandardPalette, LoadTwoHundredLinePalette, SetAttribute and BuildPalette
 * write into a DisplayAdapter. Where a colour goes depends on the mode kind. The EGA-style modes
 * take EgaColourCode in the palette register, the VGA 640 × 480 mode takes the triple in its DAC
 * register, and the 200-line modes take neither. Tests first mark every palette register with
 * 0x15, so registers left untouched stay visible. PlanPalette lists the ordered attribute steps
 * that BuildPalette stores and loads.
 */
#include "separation/attribute_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/display_adapter.h"

namespace huemill::separation {
namespace {

using display::DisplayAdapter;
using display::Rgb6;

using Triple = std::array<int, 3>;
using PaletteTable = std::array<Triple, 16>;

// Reads one attribute's stored triple from the three component arrays.
Triple StoredTriple(const AttributePalette& palette, int attribute) {
  return {palette.red[attribute], palette.green[attribute], palette.blue[attribute]};
}

void ExpectStored(const AttributePalette& palette, const PaletteTable& expected, const char* what) {
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(StoredTriple(palette, a), expected[a]) << what << ", attribute " << a;
  }
}

// Puts a code no palette produces into every palette register, so a test sees which were written.
void MarkPaletteRegisters(DisplayAdapter& adapter) {
  for (int a = 0; a < 16; ++a) adapter.SetPaletteRegister(a, 0x15);
}

// The adapter in the EGA 640 × 350 mode of keys "3" and "L".
DisplayAdapter EgaAdapter() {
  DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeEga640x350);
  return adapter;
}

// An adapter in the mode a video-mode menu key enters ("X": an extended mode).
DisplayAdapter AdapterIn(char modeKey) {
  DisplayAdapter adapter;
  switch (modeKey) {
    case '1':
      adapter.SetVideoMode(display::kModeEga320x200);
      break;
    case '2':
      adapter.SetVideoMode(display::kModeEga640x200);
      break;
    case '4':
      adapter.SetVideoMode(display::kModeVga640x480);
      break;
    case 'X':
      adapter.SetVideoMode(display::kModeEga640x350);
      adapter.SetExtendedMode(display::ExtendedEntry::Bios, 0x29, 800, 600);
      break;
    // Any other key, "3" and "L" included, gives the EGA 640 × 350 mode.
    default:
      adapter.SetVideoMode(display::kModeEga640x350);
      break;
  }
  return adapter;
}

display::ModeKind KindOf(char modeKey) {
  return AdapterIn(modeKey).CurrentModeKind();
}

constexpr PaletteTable kPaletteOne{{{0, 0, 0},
                                    {0, 0, 42},
                                    {0, 42, 0},
                                    {0, 42, 42},
                                    {42, 0, 0},
                                    {42, 0, 42},
                                    {42, 42, 0},
                                    {42, 42, 42},
                                    {21, 21, 21},
                                    {21, 21, 42},
                                    {21, 42, 21},
                                    {21, 42, 42},
                                    {42, 21, 21},
                                    {42, 21, 42},
                                    {42, 42, 21},
                                    {42, 42, 42}}};

constexpr PaletteTable kPaletteTwo{{{0, 0, 0},
                                    {0, 0, 63},
                                    {0, 63, 0},
                                    {0, 63, 63},
                                    {63, 0, 0},
                                    {63, 0, 63},
                                    {63, 63, 0},
                                    {63, 63, 63},
                                    {21, 21, 21},
                                    {21, 21, 63},
                                    {21, 63, 21},
                                    {21, 63, 63},
                                    {63, 21, 21},
                                    {63, 21, 63},
                                    {63, 63, 21},
                                    {63, 63, 63}}};

// Palette two with red raised one level on every attribute, capped at 63: 0 becomes 21 and 21
// becomes 42.
constexpr PaletteTable kPaletteNine{{{21, 0, 0},
                                     {21, 0, 63},
                                     {21, 63, 0},
                                     {21, 63, 63},
                                     {63, 0, 0},
                                     {63, 0, 63},
                                     {63, 63, 0},
                                     {63, 63, 63},
                                     {42, 21, 21},
                                     {42, 21, 63},
                                     {42, 63, 21},
                                     {42, 63, 63},
                                     {63, 21, 21},
                                     {63, 21, 63},
                                     {63, 63, 21},
                                     {63, 63, 63}}};

// Palette one, except that attribute 6 has red 63 and the 42 levels of attributes 9–15 are 63.
constexpr PaletteTable kTwoHundredLines{{{0, 0, 0},
                                         {0, 0, 42},
                                         {0, 42, 0},
                                         {0, 42, 42},
                                         {42, 0, 0},
                                         {42, 0, 42},
                                         {63, 42, 0},
                                         {42, 42, 42},
                                         {21, 21, 21},
                                         {21, 21, 63},
                                         {21, 63, 21},
                                         {21, 63, 63},
                                         {63, 21, 21},
                                         {63, 21, 63},
                                         {63, 63, 21},
                                         {63, 63, 63}}};

// Attributes 0–7 from high and low levels; 8–15 repeat them.
PaletteTable EightColourTable(int high, int low) {
  PaletteTable table{};
  for (int k = 0; k < 8; ++k) {
    // Bit 2 of k picks red, bit 1 green and bit 0 blue; for example, k = 6 (binary 110) gives
    // (high, high, low).
    table[k] = {(k & 4) ? high : low, (k & 2) ? high : low, (k & 1) ? high : low};
    table[k + 8] = table[k];
  }
  return table;
}

TEST(EgaColourCode, SumsTheBitsOfEachComponent) {
  struct Case {
    int red, green, blue;
    int code;
  };
  // Per these cases, a level of 21 adds a component's 0x20/0x10/0x08 bit, 42 its 0x04/0x02/0x01
  // bit and 63 both, so (63, 42, 0) is 0x24 + 0x02 = 0x26. Levels other than 0, 21, 42 and 63 add
  // nothing, as (10, 50, 63) giving 0x09 shows.
  for (const Case& c : std::vector<Case>{{63, 42, 0, 0x26},
                                         {10, 50, 63, 0x09},
                                         {63, 63, 63, 0x3F},
                                         {21, 21, 21, 0x38},
                                         {0, 0, 42, 0x01},
                                         {42, 42, 21, 0x0E},
                                         {21, 0, 0, 0x20},
                                         {0, 21, 0, 0x10},
                                         {0, 63, 0, 0x12},
                                         {0, 0, 0, 0x00},
                                         {64, 22, 41, 0x00}}) {
    EXPECT_EQ(EgaColourCode(c.red, c.green, c.blue), c.code)
        << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
  }
}

TEST(SelectPalette, StoresEachPaletteAndWritesItsCodes) {
  struct Case {
    char key;
    PaletteTable table;
  };
  const std::vector<Case> cases = {
      {'1', kPaletteOne},
      {'2', kPaletteTwo},
      {'3', EightColourTable(21, 0)},
      {'4', EightColourTable(42, 0)},
      {'5', EightColourTable(63, 0)},
      {'6', EightColourTable(42, 21)},
      {'7', EightColourTable(63, 21)},
      {'8', EightColourTable(63, 42)},
      {'9', kPaletteNine},
  };
  // Every palette key in each EGA-style mode must store its table and write each register as the
  // code of its stored triple.
  for (char modeKey : {'3', 'L', 'X'}) {
    for (const Case& c : cases) {
      DisplayAdapter adapter = AdapterIn(modeKey);
      MarkPaletteRegisters(adapter);
      AttributePalette palette;
      SelectPalette(palette, adapter, c.key);
      const std::string what = std::string("mode ") + modeKey + " key " + c.key;
      ExpectStored(palette, c.table, what.c_str());
      for (int a = 0; a < 16; ++a) {
        const Triple& t = c.table[a];
        EXPECT_EQ(adapter.PaletteRegister(a), EgaColourCode(t[0], t[1], t[2]))
            << what << ", register " << a;
      }
    }
  }
}

TEST(SelectPalette, PaletteSixMatchesItsWorkedExample) {
  DisplayAdapter adapter = EgaAdapter();
  AttributePalette palette;
  SelectPalette(palette, adapter, '6');
  // Palette six is EightColourTable(42, 21), so attribute 4 (binary 100) is (42, 21, 21), and
  // attribute 12 repeats it.
  EXPECT_EQ(StoredTriple(palette, 0), (Triple{21, 21, 21}));
  EXPECT_EQ(StoredTriple(palette, 4), (Triple{42, 21, 21}));
  EXPECT_EQ(StoredTriple(palette, 7), (Triple{42, 42, 42}));
  EXPECT_EQ(StoredTriple(palette, 12), (Triple{42, 21, 21}));
  // The colour the screen shows for attribute 12 is the stored one.
  EXPECT_EQ(adapter.AttributeColour(12), (Rgb6{42, 21, 21}));
}

TEST(SelectPalette, TwoAfterFiveRestoresTheIntensityVariants) {
  DisplayAdapter adapter = EgaAdapter();
  AttributePalette palette;
  SelectPalette(palette, adapter, '5');
  // Palette five repeats attributes 0–7 in 8–15, making 8 black; choosing two afterwards must
  // bring back (21, 21, 21).
  EXPECT_EQ(StoredTriple(palette, 8), (Triple{0, 0, 0}));
  SelectPalette(palette, adapter, '2');
  ExpectStored(palette, kPaletteTwo, "2 after 5");
  EXPECT_EQ(adapter.AttributeColour(8), (Rgb6{21, 21, 21}));
  EXPECT_EQ(adapter.AttributeColour(15), (Rgb6{63, 63, 63}));
}

TEST(SelectPalette, VgaModeWritesDacRegistersUnchanged) {
  DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeVga640x480);
  MarkPaletteRegisters(adapter);
  AttributePalette palette;
  SelectPalette(palette, adapter, '9');
  for (int a = 0; a < 16; ++a) {
    const Triple& t = kPaletteNine[a];
    EXPECT_EQ(adapter.DacRegister(a),
              (Rgb6{static_cast<std::uint8_t>(t[0]), static_cast<std::uint8_t>(t[1]),
                    static_cast<std::uint8_t>(t[2])}))
        << "DAC " << a;
    // The VGA mode loads the triples unchanged into the DAC and leaves every palette register
    // marked.
    EXPECT_EQ(adapter.PaletteRegister(a), 0x15) << "palette register " << a << " written";
  }
}

TEST(SelectPalette, TwoHundredLineModesIgnoreDigitKeys) {
  for (char modeKey : {'1', '2'}) {
    DisplayAdapter adapter;
    adapter.SetVideoMode(modeKey == '1' ? display::kModeEga320x200 : display::kModeEga640x200);
    adapter.SetPaletteRegister(8, 0);  // the mode set-up's black attribute 8
    // A copy to compare against after each digit key.
    const DisplayAdapter before = adapter;
    AttributePalette palette;
    LoadTwoHundredLinePalette(palette);
    for (char key = '1'; key <= '9'; ++key) {
      SelectPalette(palette, adapter, key);
      for (int a = 0; a < 16; ++a) {
        ASSERT_EQ(adapter.PaletteRegister(a), before.PaletteRegister(a))
            << "mode " << modeKey << " key " << key << " register " << a;
        ASSERT_EQ(adapter.DacRegister(a), before.DacRegister(a))
            << "mode " << modeKey << " key " << key << " DAC " << a;
      }
    }
    // The stored table also stays the 200-line one.
    ExpectStored(palette, kTwoHundredLines, "after digit keys in a 200-line mode");
  }
}

TEST(SelectPalette, OtherKeysChangeNothing) {
  DisplayAdapter adapter = EgaAdapter();
  MarkPaletteRegisters(adapter);
  AttributePalette palette;
  LoadStandardPalette(palette, adapter);
  const AttributePalette standard = palette;
  // LoadStandardPalette wrote real codes, so the registers are marked again to catch any write by
  // the keys below.
  for (int a = 0; a < 16; ++a) adapter.SetPaletteRegister(a, 0x15);
  // Keys outside '1'–'9', including '\0' and ':', the character after '9'.
  for (char key : {'0', 'A', '\0', ':'}) {
    SelectPalette(palette, adapter, key);
    EXPECT_EQ(palette, standard) << "key " << int(key);
    for (int a = 0; a < 16; ++a) EXPECT_EQ(adapter.PaletteRegister(a), 0x15) << "key " << int(key);
  }
}

TEST(LoadPalettes, StandardAndTwoHundredLineTables) {
  for (char modeKey : {'3', 'L', 'X'}) {
    DisplayAdapter adapter = AdapterIn(modeKey);
    MarkPaletteRegisters(adapter);
    AttributePalette palette;
    LoadStandardPalette(palette, adapter);
    // The standard palette equals palette two.
    ExpectStored(palette, kPaletteTwo, "standard");
    for (int a = 0; a < 16; ++a) {
      const Triple& t = kPaletteTwo[a];
      EXPECT_EQ(adapter.PaletteRegister(a), EgaColourCode(t[0], t[1], t[2])) << "register " << a;
    }
  }
  AttributePalette twoHundred;
  LoadTwoHundredLinePalette(twoHundred);
  ExpectStored(twoHundred, kTwoHundredLines, "200-line table");
}

TEST(SetAttribute, LoadsTheAdapterAsTheModeSays) {
  struct Case {
    char modeKey;
    bool paletteRegister;  // the palette register takes the EGA code
    bool dac;              // the DAC register takes the triple
  };
  // Each mode stores the triple; EGA-style modes also write code 0x26 for (63, 42, 0), VGA writes
  // the DAC, and 200-line modes write neither register.
  for (const Case& c : std::vector<Case>{{'1', false, false},
                                         {'2', false, false},
                                         {'3', true, false},
                                         {'L', true, false},
                                         {'X', true, false},
                                         {'4', false, true}}) {
    DisplayAdapter adapter = AdapterIn(c.modeKey);
    MarkPaletteRegisters(adapter);
    // Kept so that modes other than VGA can be shown to leave the DAC as it was.
    const Rgb6 dacBefore = adapter.DacRegister(5);
    AttributePalette palette;
    SetAttribute(palette, adapter, 5, 63, 42, 0);
    EXPECT_EQ(StoredTriple(palette, 5), (Triple{63, 42, 0})) << "mode " << c.modeKey;
    EXPECT_EQ(adapter.PaletteRegister(5), c.paletteRegister ? 0x26 : 0x15) << "mode " << c.modeKey;
    EXPECT_EQ(adapter.DacRegister(5), (c.dac ? Rgb6{63, 42, 0} : dacBefore))
        << "mode " << c.modeKey;
    for (int a = 0; a < 16; ++a) {
      if (a == 5) continue;
      EXPECT_EQ(adapter.PaletteRegister(a), 0x15) << "mode " << c.modeKey;
    }
  }
  // Attributes outside 0–15 are refused rather than wrapped onto another one.
  DisplayAdapter adapter = EgaAdapter();
  MarkPaletteRegisters(adapter);
  AttributePalette palette;
  // Attributes -1, 16 and 21 must leave the palette at its default and every register marked.
  for (int bad : {-1, 16, 21}) SetAttribute(palette, adapter, bad, 63, 63, 63);
  EXPECT_EQ(palette, AttributePalette{});
  for (int a = 0; a < 16; ++a) EXPECT_EQ(adapter.PaletteRegister(a), 0x15);
}

std::vector<int> PlanOrder(const PalettePlan& plan) {
  std::vector<int> order;
  // Only the first `count` entries of steps belong to the plan.
  for (int i = 0; i < plan.count; ++i) order.push_back(plan.steps[i].attribute);
  return order;
}

TEST(PlanPalette, EightColourPalettesInterleaveTheCopies) {
  // With the eight-colour flag, each attribute k is followed by its copy k + 8 with the same
  // triple; without it, the attributes come in order 0–15.
  const PalettePlan plan = PlanPalette({63, 0, 0, 0}, true, KindOf('3'));
  EXPECT_EQ(PlanOrder(plan),
            (std::vector<int>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}));
  for (int i = 0; i < plan.count; i += 2) {
    const AttributeStep& first = plan.steps[i];
    const AttributeStep& copy = plan.steps[i + 1];
    EXPECT_EQ(copy.attribute, first.attribute + 8);
    EXPECT_EQ((Triple{copy.red, copy.green, copy.blue}),
              (Triple{first.red, first.green, first.blue}))
        << "attribute " << copy.attribute;
  }
  EXPECT_EQ(PlanOrder(PlanPalette({63, 21, 0, 63}, false, KindOf('3'))),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(PlanPalette, TwoHundredLineOverridesOfStepsSevenAndEight) {
  // Eight colours in mode "1": attribute 6 is set twice, 14 copies its brown, 15 keeps the
  // high level from before the switch to the bright levels.
  const PalettePlan eight = PlanPalette({42, 21, 0, 42}, true, KindOf('1'));
  EXPECT_EQ(PlanOrder(eight),
            (std::vector<int>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 6, 14, 7, 15}));
  // The first setting of attribute 6 uses the ordinary levels (42, 42, 0); the second replaces red
  // with 63.
  EXPECT_EQ(eight.steps[12], (AttributeStep{6, 42, 42, 0}));
  EXPECT_EQ(eight.steps[13], (AttributeStep{6, 63, 42, 0}));
  EXPECT_EQ(eight.steps[14], (AttributeStep{14, 63, 42, 0}));
  EXPECT_EQ(eight.steps[16], (AttributeStep{15, 42, 42, 42}));

  // Sixteen colours in mode "2" with low 21: the brown keeps the low level for blue.
  const PalettePlan sixteen = PlanPalette({42, 0, 21, 0}, false, KindOf('2'));
  EXPECT_EQ(PlanOrder(sixteen),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // The override step for attribute 6, making the plan 17 steps long; attribute 8 follows at
  // steps[9].
  EXPECT_EQ(sixteen.steps[7], (AttributeStep{6, 63, 42, 21}));
  EXPECT_EQ(sixteen.steps[9], (AttributeStep{8, 21, 21, 21}));
  EXPECT_EQ(sixteen.steps[16], (AttributeStep{15, 63, 63, 63}));
}

TEST(BuildPalette, StoresAndLoadsWhatThePlanLists) {
  struct Case {
    PaletteLevels levels;
    bool eightColour;
    char modeKey;
  };
  for (const Case& c : std::vector<Case>{{{63, 21, 0, 63}, false, '3'},
                                         {{42, 0, 21, 0}, true, 'L'},
                                         {{21, 42, 0, 42}, false, '4'}}) {
    DisplayAdapter adapter = AdapterIn(c.modeKey);
    AttributePalette palette;
    BuildPalette(palette, adapter, c.levels, c.eightColour);
    const PalettePlan plan = PlanPalette(c.levels, c.eightColour, adapter.CurrentModeKind());
    // These mode and flag cases plan exactly 16 steps, unlike the 17 of the 200-line modes.
    ASSERT_EQ(plan.count, 16);
    for (int i = 0; i < plan.count; ++i) {
      const AttributeStep& s = plan.steps[i];
      EXPECT_EQ(StoredTriple(palette, s.attribute), (Triple{s.red, s.green, s.blue}))
          << "mode " << c.modeKey << " attribute " << s.attribute;
      // The VGA mode is checked through the DAC, and the EGA-style modes through the palette
      // register's code.
      if (c.modeKey == '4') {
        EXPECT_EQ(adapter.DacRegister(s.attribute),
                  (Rgb6{static_cast<std::uint8_t>(s.red), static_cast<std::uint8_t>(s.green),
                        static_cast<std::uint8_t>(s.blue)}));
      } else {
        EXPECT_EQ(adapter.PaletteRegister(s.attribute), EgaColourCode(s.red, s.green, s.blue));
      }
    }
  }
}

}  // namespace
}  // namespace huemill::separation

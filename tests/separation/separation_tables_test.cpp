/*
 * Pins down the settings arithmetic behind plane separation: how a palette entry becomes one
 * plane's 0–255 intensity, how key letters choose plane groups and their redraw order, how factor
 * and contrast steps are clamped, and how gauges and typed levels round. Each test is a table of
 * inputs with exact expected outputs. Many of the inputs sit at float rounding edges, so each
 * expectation fixes one rounding rule: half to even, truncation, or an exact product. Plane
 * indices run BLU, GRN, RED, WHT throughout, and PlaneName and the Factors and Contrasts arrays
 * rely on that order.
 */
#include "separation/separation_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace huemill::separation {
namespace {

const char* PlaneName(Plane plane) {
  // PlaneIndex is used directly as the subscript, so these names follow plane-index order.
  constexpr std::array<const char*, 4> kNames{"BLU", "GRN", "RED", "WHT"};
  return kNames[PlaneIndex(plane)];
}

// One palette entry through one plane's table under one factor and contrast.
struct TableCase {
  int red, green, blue;  // the entry's levels
  Plane plane;
  float factor;  // the plane's colour factor
  int contrast;  // the plane's contrast
  int expected;  // table entry
};

TEST(IntensityTable, TurnsEntriesIntoPlaneIntensities) {
  const float f105 = 1.0f + 0.05f;  // one "+" from the default, just below 1.05
  // Expected values agree with level × factor, rounded half to even, times 4: 32 gives 128, 21 ×
  // 0.5 = 10.5 gives 10 and so 40. Colour planes cap at 255, while WHT drops to 0 past it. Results
  // below the contrast become 0.
  const std::vector<TableCase> cases = {
      // Defaults: the full grey gives 252 everywhere; a half red only on RED.
      {63, 63, 63, Plane::Red, 1.0f, 0, 252},
      {63, 63, 63, Plane::Grn, 1.0f, 0, 252},
      {63, 63, 63, Plane::Blu, 1.0f, 0, 252},
      {63, 63, 63, Plane::Wht, 1.0f, 0, 252},
      {32, 0, 0, Plane::Red, 1.0f, 0, 128},
      {32, 0, 0, Plane::Grn, 1.0f, 0, 0},
      {32, 0, 0, Plane::Blu, 1.0f, 0, 0},
      {32, 0, 0, Plane::Wht, 1.0f, 0, 0},
      // Each colour plane reads its own component.
      {0, 32, 5, Plane::Grn, 1.0f, 0, 128},
      {0, 5, 32, Plane::Blu, 1.0f, 0, 128},
      // WHT takes the bitwise AND of the levels, not their minimum.
      {48, 40, 63, Plane::Wht, 1.0f, 0, 128},
      {31, 32, 32, Plane::Wht, 1.0f, 0, 0},
      // Overflow: 63 × 1.05 → 66 → 264 saturates on a colour plane, switches WHT off.
      {63, 0, 0, Plane::Red, f105, 0, 255},
      {63, 63, 63, Plane::Wht, f105, 0, 0},
      // Halves round to even: 10.5 → 10, 31.5 → 32.
      {21, 0, 0, Plane::Red, 0.5f, 0, 40},
      {63, 0, 0, Plane::Red, 0.5f, 0, 128},
      {0, 21, 0, Plane::Grn, 0.5f, 0, 40},
      {21, 21, 21, Plane::Wht, 0.5f, 0, 40},
      // 48 × 1.05 = 50.4 → 200; 10 × 1.05 lies just below 10.5 in the float → 40.
      {48, 0, 0, Plane::Red, f105, 0, 200},
      {10, 0, 0, Plane::Red, f105, 0, 40},
      // The product is exact, not rounded to a float first: 35 × 0.3f = 10.5000004 → 11 and
      // 10 × 0.35f = 3.49999994 → 3, where a float product would give the ties 10.5 and 3.5.
      {35, 0, 0, Plane::Red, 0.3f, 0, 44},
      {0, 0, 10, Plane::Blu, 0.35f, 0, 12},
      // Contrast: values below it vanish, values at or above it stay.
      {31, 0, 0, Plane::Red, 1.0f, 128, 0},
      {32, 0, 0, Plane::Red, 1.0f, 128, 128},
      {63, 0, 0, Plane::Red, 1.0f, 128, 252},
      {63, 0, 0, Plane::Red, 1.0f, 255, 0},
      {63, 0, 0, Plane::Red, f105, 255, 255},
      {60, 60, 60, Plane::Wht, 1.0f, 241, 0},
      {60, 60, 60, Plane::Wht, 1.0f, 240, 240},
      // Factor 0 and factor 2.
      {63, 63, 63, Plane::Red, 0.0f, 0, 0},
      {63, 63, 63, Plane::Wht, 0.0f, 0, 0},
      {31, 0, 0, Plane::Red, 2.0f, 0, 248},
      {32, 0, 0, Plane::Red, 2.0f, 0, 255},
      // Levels a damaged palette file may hold stay within the scale.
      {255, 0, 0, Plane::Red, 2.0f, 0, 255},
      {255, 255, 255, Plane::Wht, 2.0f, 0, 0},
      {200, 0, 0, Plane::Red, 0.25f, 0, 200},
  };
  for (const TableCase& c : cases) {
    // A fresh, all-black palette for each case.
    std::array<std::uint8_t, 768> palette{};
    // Put the entry in the middle of the palette; its neighbours stay black.
    palette[3 * 77 + 0] = static_cast<std::uint8_t>(c.red);
    palette[3 * 77 + 1] = static_cast<std::uint8_t>(c.green);
    palette[3 * 77 + 2] = static_cast<std::uint8_t>(c.blue);
    PlaneSettings settings;
    // Only the tested plane's factor and contrast change; the other planes keep their defaults.
    settings.colourFactor[PlaneIndex(c.plane)] = c.factor;
    settings.contrast[PlaneIndex(c.plane)] = static_cast<std::int16_t>(c.contrast);
    // For WHT the three levels are AND-ed first: 48 & 40 & 63 = 32, which scales to 128, while 31
    // & 32 & 32 = 0.
    const IntensityTable table = BuildIntensityTable(c.plane, palette, settings);
    EXPECT_EQ(table[77], c.expected)
        << PlaneName(c.plane) << " of (" << c.red << ", " << c.green << ", " << c.blue
        << ") factor " << c.factor << " contrast " << c.contrast;
    // Entry 76 is black, and no case's table may lift it above 0.
    EXPECT_EQ(table[76], 0) << "neighbour entry changed";
  }
}

TEST(IntensityTable, FactorZeroClearsAWholeVariedTable) {
  std::array<std::uint8_t, 768> palette{};
  // (i × 37) % 64 spreads levels 0 to 63 over the entries, so factor 0 is checked against varied
  // inputs, not just black.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>((i * 37) % 64);
  PlaneSettings settings;
  settings.colourFactor = {0.0f, 0.0f, 0.0f, 0.0f};
  for (Plane plane : {Plane::Red, Plane::Grn, Plane::Blu, Plane::Wht}) {
    const IntensityTable table = BuildIntensityTable(plane, palette, settings);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 0) << PlaneName(plane) << " entry " << i;
  }
}

TEST(IntensityTable, ApplyReplacesEveryByteInPlace) {
  IntensityTable table{};
  // 255 − i never equals i, so every byte must change, and any byte the apply skips fails the
  // check.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint8_t> frame(input::kFrameBytes);
  // i × 7 truncated to a byte runs through all 256 values.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  ApplyIntensityTable(table, input::FrameSpan(frame.data(), input::kFrameBytes));
  for (std::size_t i = 0; i < frame.size(); ++i) {
    ASSERT_EQ(frame[i], static_cast<std::uint8_t>(255 - static_cast<std::uint8_t>(i * 7)))
        << "byte " << i;
  }
}

TEST(PlaneSelection, LettersNameTheirPlanesAndRedrawOrder) {
  using P = Plane;
  struct Case {
    char letter;
    char expectedLetter;
    int mask;
    std::vector<Plane> order;
  };
  // Masks give one bit per plane in index order, BLU 1, GRN 2, RED 4, WHT 8, and a group's mask
  // ORs its planes: Y is 4 | 2 = 6. A lowercase letter selects the same group and reports the
  // uppercase letter.
  const std::vector<Case> cases = {
      {'A', 'A', 15, {P::Wht, P::Red, P::Grn, P::Blu}},
      {'R', 'R', 4, {P::Red}},
      {'G', 'G', 2, {P::Grn}},
      {'B', 'B', 1, {P::Blu}},
      {'W', 'W', 8, {P::Wht}},
      {'Y', 'Y', 6, {P::Red, P::Grn}},
      {'M', 'M', 5, {P::Red, P::Blu}},
      {'C', 'C', 3, {P::Blu, P::Grn}},
      {'y', 'Y', 6, {P::Red, P::Grn}},
  };
  // Keys outside the group letters, the null character among them, give no group.
  for (char other : {'\0', 'Q', 'D', '+'}) {
    EXPECT_FALSE(PlaneGroupForKey(other).has_value()) << "key " << int(other);
  }
  for (const Case& c : cases) {
    const auto group = PlaneGroupForKey(c.letter);
    ASSERT_TRUE(group.has_value()) << "letter " << int(c.letter);
    const PlaneSelection& s = SelectionOf(*group);
    EXPECT_EQ(s.group, *group) << "letter " << int(c.letter);
    EXPECT_EQ(s.letter, c.expectedLetter) << "letter " << int(c.letter);
    EXPECT_EQ(s.mask, c.mask) << "letter " << int(c.letter);
    ASSERT_EQ(s.count, static_cast<int>(c.order.size())) << "letter " << int(c.letter);
    int orderMask = 0;
    for (int i = 0; i < s.count; ++i) {
      EXPECT_EQ(s.redrawOrder[i], c.order[i]) << "letter " << int(c.letter) << " step " << i;
      orderMask |= PlaneMask(s.redrawOrder[i]);
    }
    // Together, the planes of the redraw order cover exactly the mask.
    EXPECT_EQ(orderMask, s.mask) << "letter " << int(c.letter);
  }
}

// Factors by Plane index: BLU, GRN, RED, WHT.
using Factors = std::array<float, 4>;
using Contrasts = std::array<std::int16_t, 4>;

TEST(AdjustPlaneSettings, StepsTheSelectedPlanesAndClampsAllFour) {
  // One step from 1.0 in float; the cases compare with ==, so a single step must produce exactly
  // these values.
  const float up = 1.0f + 0.05f;
  const float down = 1.0f - 0.05f;
  struct Case {
    const char* what;
    PlaneGroup group;
    AdjustMode mode;
    bool up;
    Factors startFactors;
    Contrasts startContrasts;
    Factors factors;
    Contrasts contrasts;
  };
  const Factors ones{1.0f, 1.0f, 1.0f, 1.0f};
  const Contrasts zeros{0, 0, 0, 0};
  // Colour steps are 0.05 and contrast steps are 12. After a colour step, all four factors are
  // clamped to 0–2; after a contrast step, all four contrasts are clamped to 0–255, selected or
  // not. Magenta down turns BLU 30 into 18 and RED 5 into 0, leaves GRN 7 alone, and clamps WHT
  // 300 to 255.
  const std::vector<Case> cases = {
      {"Y raises RED and GRN",
       PlaneGroup::Yel,
       AdjustMode::Color,
       true,
       ones,
       zeros,
       {1.0f, up, up, 1.0f},
       zeros},
      {"A raises all four",
       PlaneGroup::All,
       AdjustMode::Color,
       true,
       ones,
       zeros,
       {up, up, up, up},
       zeros},
      {"A lowers all four",
       PlaneGroup::All,
       AdjustMode::Color,
       false,
       ones,
       zeros,
       {down, down, down, down},
       zeros},
      {"W lowers WHT only",
       PlaneGroup::Wht,
       AdjustMode::Color,
       false,
       ones,
       zeros,
       {1.0f, 1.0f, 1.0f, down},
       zeros},
      {"an unselected factor out of range is clamped too",
       PlaneGroup::Red,
       AdjustMode::Color,
       true,
       {2.5f, -0.5f, 1.0f, 1.0f},
       zeros,
       {2.0f, 0.0f, up, 1.0f},
       zeros},
      {"contrast steps by 12",
       PlaneGroup::Cyn,
       AdjustMode::Contrast,
       true,
       ones,
       zeros,
       ones,
       {12, 12, 0, 0}},
      {"contrast down from 0 stays 0", PlaneGroup::All, AdjustMode::Contrast, false, ones, zeros,
       ones, zeros},
      {"contrast up from 250 stops at 255",
       PlaneGroup::Red,
       AdjustMode::Contrast,
       true,
       ones,
       {0, 0, 250, 0},
       ones,
       {0, 0, 255, 0}},
      {"contrast down from its own values",
       PlaneGroup::Mag,
       AdjustMode::Contrast,
       false,
       ones,
       {30, 7, 5, 300},
       ones,
       {18, 7, 0, 255}},
      {"contrast mode leaves factors alone",
       PlaneGroup::All,
       AdjustMode::Contrast,
       true,
       {2.5f, 1.0f, 1.0f, 1.0f},
       zeros,
       {2.5f, 1.0f, 1.0f, 1.0f},
       {12, 12, 12, 12}},
  };
  for (const Case& c : cases) {
    PlaneSettings settings;
    settings.colourFactor = c.startFactors;
    settings.contrast = c.startContrasts;
    // A density that is not the default shows that no mode touches it.
    settings.ditherDensity = 77;
    AdjustPlaneSettings(settings, c.group, c.mode, c.up);
    EXPECT_EQ(settings.colourFactor, c.factors) << c.what;
    EXPECT_EQ(settings.contrast, c.contrasts) << c.what;
    EXPECT_EQ(settings.ditherDensity, 77) << c.what;
  }
}

TEST(AdjustPlaneSettings, FloatSumsReachTheLimitsAsStored) {
  PlaneSettings settings;
  // Twenty float additions of 0.05 fall just short of 2.0, yet the level and gauge readouts still
  // round the sum to 200 and 20.
  for (int i = 0; i < 20; ++i)
    AdjustPlaneSettings(settings, PlaneGroup::Red, AdjustMode::Color, true);
  const float afterTwenty = settings.colourFactor[PlaneIndex(Plane::Red)];
  EXPECT_LT(afterTwenty, 2.0f);
  EXPECT_GT(afterTwenty, 1.9999f);
  EXPECT_EQ(FactorToLevel(afterTwenty), 200);
  EXPECT_EQ(ColourGauge(afterTwenty), 20);
  // The 21st step overshoots and is clamped to exactly 2.0.
  AdjustPlaneSettings(settings, PlaneGroup::Red, AdjustMode::Color, true);
  EXPECT_EQ(settings.colourFactor[PlaneIndex(Plane::Red)], 2.0f);

  PlaneSettings lowered;
  // Nineteen steps down stay above zero; the twentieth is clamped to exactly 0.
  for (int i = 0; i < 19; ++i)
    AdjustPlaneSettings(lowered, PlaneGroup::Grn, AdjustMode::Color, false);
  EXPECT_GT(lowered.colourFactor[PlaneIndex(Plane::Grn)], 0.0f);
  AdjustPlaneSettings(lowered, PlaneGroup::Grn, AdjustMode::Color, false);
  EXPECT_EQ(lowered.colourFactor[PlaneIndex(Plane::Grn)], 0.0f);
}

TEST(ResetPlaneSettings, RestoresTheDefaultsExactly) {
  PlaneSettings settings;
  AdjustPlaneSettings(settings, PlaneGroup::All, AdjustMode::Color, true);
  AdjustPlaneSettings(settings, PlaneGroup::Mag, AdjustMode::Contrast, true);
  settings.ditherDensity = 150;
  ResetPlaneSettings(settings);
  EXPECT_EQ(settings.colourFactor, (Factors{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(settings.contrast, (Contrasts{0, 0, 0, 0}));
  // The default density is 1.
  EXPECT_EQ(settings.ditherDensity, 1);
}

TEST(Readouts, GaugesRoundOrTruncateAsShown) {
  const float onePlus = 1.0f + 0.05f;
  const float twoPlus = onePlus + 0.05f;
  struct FactorCase {
    float factor;
    int colour;
  };
  // 1.05f × 10 is 10.4999995 and stays 10; 0.25 × 10 is a tie and goes to the even 2.
  for (const FactorCase& c : std::vector<FactorCase>{{1.0f, 10},
                                                     {onePlus, 10},
                                                     {twoPlus, 11},
                                                     {2.0f, 20},
                                                     {0.0f, 0},
                                                     {0.25f, 2},
                                                     {0.35f, 3},
                                                     {0.45f, 4},
                                                     {0.96f, 10},
                                                     {3.0f, 20},
                                                     {-1.0f, 0}}) {
    // Expected values agree with factor × 10, rounded half to even and clamped to 0–20: 0.96 gives
    // 9.6 and so 10, 3.0 gives 20, −1.0 gives 0, and 0.45f lies just below 0.45 and gives 4.
    EXPECT_EQ(ColourGauge(c.factor), c.colour) << "factor " << c.factor;
  }
  struct ContrastCase {
    int contrast;
    int squares;
  };
  for (const ContrastCase& c : std::vector<ContrastCase>{
           {0, 0}, {6, 0}, {7, 1}, {12, 1}, {128, 10}, {134, 11}, {255, 20}, {300, 20}}) {
    // Contrast squares rise from 0 at 6 to 1 at 7 and reach 11 at 134; any contrast from 255 up
    // shows the full 20.
    EXPECT_EQ(ContrastGauge(c.contrast), c.squares) << "contrast " << c.contrast;
  }
  struct MixCase {
    float a, b;
    int squares;
  };
  // 0.7f lies just below 0.7, so its exact tenfold truncates to 6.
  for (const MixCase& c : std::vector<MixCase>{{1.0f, 1.0f, 10},
                                               {onePlus, 2.0f, 10},
                                               {1.5f, 0.55f, 5},
                                               {0.55f, 1.5f, 5},
                                               {1.0f - 0.05f, 1.0f, 9},
                                               {0.7f, 1.0f, 6},
                                               {2.0f, 2.0f, 20},
                                               {0.0f, 2.0f, 0}}) {
    // Expected squares agree with the smaller factor × 10, truncated: 1.5 and 0.55 give 5.5 and so
    // 5, either way round.
    EXPECT_EQ(MixGauge(c.a, c.b), c.squares) << "factors " << c.a << ", " << c.b;
  }
}

TEST(LevelConversion, TypedLevelsSurviveTheRoundTrip) {
  for (int level = 0; level <= 200; ++level) {
    const float factor = LevelToFactor(level);
    // Each level from 0 to 200 becomes the float nearest level / 100 and converts back to the same
    // level.
    EXPECT_EQ(factor, static_cast<float>(level / 100.0)) << "level " << level;
    EXPECT_EQ(FactorToLevel(factor), level) << "level " << level;
  }
  // Two "+" from the default is not a whole level; Return turns it into level 110.
  const float twoPlus = 1.0f + 0.05f + 0.05f;
  EXPECT_NE(twoPlus, LevelToFactor(110));
  EXPECT_EQ(FactorToLevel(twoPlus), 110);
  EXPECT_EQ(FactorToLevel(0.125f), 12);  // 12.5 goes to the even neighbour
  EXPECT_EQ(FactorToLevel(0.135f), 14);  // 13.5000002 rounds up
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  struct Case {
    double value, rounded;
  };
  for (const Case& c : std::vector<Case>{{10.5, 10.0},
                                         {31.5, 32.0},
                                         {0.5, 0.0},
                                         {1.5, 2.0},
                                         {2.4999999, 2.0},
                                         {2.5000001, 3.0},
                                         {-2.5, -2.0},
                                         {-3.5, -4.0},
                                         {7.0, 7.0}}) {
    // Ties go to the even neighbour on both sides of zero, −2.5 to −2 and −3.5 to −4, while values
    // 1e−7 off a tie round normally.
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << "value " << c.value;
  }
}

}  // namespace
}  // namespace huemill::separation

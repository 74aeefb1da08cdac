/*
 * Checks the per-plane dither renderer, and the screen maps it samples through, against
 * hand-traced bits and against a slow reference pass written out below. Helpers build a heap-held
 * 16-colour adapter, column maps from BuildScreenColumnMap, and deterministic noise, gradient and
 * grey-ramp pictures and palettes. Bit readers decode a plane with the leftmost pixel in bit 7.
 * RenderPlane maps the frame it is given in place, so every test that renders twice hands it a
 * fresh copy of the picture. The last test renders whole pictures in the order PictureRenderOrder
 * gives and compares all four planes byte for byte with the reference.
 */
#include "separation/plane_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "separation/separation_tables.h"

namespace huemill::separation {
namespace {

using display::DisplayAdapter;

using Frame = std::vector<std::uint8_t>;  // 64000 bytes
using Palette = std::array<std::uint8_t, 768>;
using ColumnMap = std::array<std::uint16_t, 2049>;

// Views the whole 320 × 200 frame as the renderer's input span; the renderer writes mapped
// intensities back through it, which is why callers keep their own copies of the picture.
input::FrameSpan Span(Frame& frame) {
  return input::FrameSpan(frame.data(), input::kFrameBytes);
}

// Value-initialised, so any entry past the width stays 0; the build writes only the first width
// entries, as ColumnMapLeavesEntriesBeyondWidthAlone checks.
ColumnMap MapFor(int width) {
  ColumnMap map{};
  BuildScreenColumnMap(width, map);
  return map;
}

// An adapter in a 16-colour mode whose rows are bytesPerRow apart. The adapter is large, so it
// lives on the heap.
std::unique_ptr<DisplayAdapter> PlanarAdapter(int bytesPerRow = 80) {
  auto adapter = std::make_unique<DisplayAdapter>();
  adapter->SetVideoMode(display::kModeEga640x350);
  // ReferenceRenderPlane reads this pitch back through BytesPerRow; 40 bytes for 640 pixels makes
  // the second half of each row share bytes with the next row, and 256 bytes for 300 rows runs
  // past offset 65535.
  adapter->SetBytesPerRow(bytesPerRow);
  return adapter;
}

bool PixelSet(const DisplayAdapter& adapter, Plane plane, int x, int y) {
  // Bit 7 of a byte is its leftmost pixel, so x = 10 reads bit 7 − 2 = 5 of the byte PixelOffset
  // names; the reference sets bits in the same 0x80 >> (x % 8) order.
  return (adapter.Plane(PlaneIndex(plane))[adapter.PixelOffset(x, y)] >> (7 - (x & 7))) & 1;
}

// Pixels first … last of row y as "1" (set) and "0" (clear).
std::string RowBits(const DisplayAdapter& adapter, Plane plane, int y, int first, int last) {
  std::string bits;
  // first and last are both inclusive, so columns 1 to 3 give a three-character string.
  for (int x = first; x <= last; ++x) bits += PixelSet(adapter, plane, x, y) ? '1' : '0';
  return bits;
}

// The pass written straight from the algorithm: 16-bit row buffers moved and reloaded per row,
// every error share added where it goes, and each set pixel read, OR-ed and written back.
void ReferenceRenderPlane(DisplayAdapter& adapter, Plane plane, Frame& workingCopy,
                          const Palette& palette, const PlaneSettings& settings,
                          const ColumnMap& map, int w, int h) {
  // Every palette index is turned into this plane's 0–255 intensity once, and the working copy's
  // bytes are replaced with it, so the loops below read intensities, not indices.
  const IntensityTable table = BuildIntensityTable(plane, palette, settings);
  for (std::uint8_t& b : workingCopy) b = table[b];
  // The selected plane is cleared before any pixel is set, so only bits this pass sets survive;
  // each bit is then OR-ed in through a ReadPlaneByte and WritePlaneByte pair.
  adapter.SelectPlanes(PlaneMask(plane), PlaneIndex(plane));
  adapter.ClearSelectedPlanes();
  // Errors push values below 0 and above 255, so the rows hold signed 16-bit values, and add
  // truncates each sum back to 16 bits.
  std::vector<std::int16_t> currentRow(w), nextRow(w);
  auto loadRow = [&](int sourceRow) {
    // Output column x reads source column map[x] of the given 320-byte source row.
    for (int x = 0; x < w; ++x) nextRow[x] = workingCopy[sourceRow * 320 + map[x]];
  };
  auto add = [](std::int16_t& target, int share) {
    target = static_cast<std::int16_t>(target + share);
  };
  // A pixel is set when its accumulated value reaches ditherDensity; equal counts as reaching it.
  const int threshold = settings.ditherDensity;
  // Row 0 is preloaded so that on entry to each iteration nextRow holds the row about to be drawn;
  // it moves into currentRow and nextRow is reloaded with the following source row, which then
  // takes the downward error shares.
  loadRow(0);
  for (int a = 1; a <= h; ++a) {
    currentRow = nextRow;
    // Source row for screen row a, clamped to 199: with h = 350, a = 175 gives 175 × 199 / 349 =
    // 99, and the final look-ahead load for a = h gives 350 × 199 / 349 = 199 after the clamp. h
    // must be at least 2, since the formula divides by h − 1.
    loadRow(std::min(a * 199 / (h - 1), 199));
    const int y = a - 1;
    // Columns 0, w − 2 and w − 1 are never drawn, so the x + 1 and x − 1 shares always land inside
    // the row buffers.
    for (int x = 1; x <= w - 3; ++x) {
      const std::int16_t v = currentRow[x];
      int e = v;
      if (v >= threshold) {
        // Byte offset of pixel x on row y, wrapped to the 65536-byte plane: with 256 bytes a row,
        // row 256 starts at offset 0 again.
        const int offset = (y * adapter.BytesPerRow() + x / 8) % 65536;
        const std::uint8_t old = adapter.ReadPlaneByte(offset);
        adapter.WritePlaneByte(offset, static_cast<std::uint8_t>(old | (0x80 >> (x % 8))));
        // A set pixel passes on its shortfall from 255; a clear one passes on its whole value.
        e = v - 255;
      }
      // Shares of 8, 2, 2 and 4 sixteenths, each truncated toward zero by integer division: e =
      // −127 sends −1016 / 16 = −63 right, not −64, and e = −3 sends −1 right and nothing below.
      add(currentRow[x + 1], e * 8 / 16);
      add(nextRow[x + 1], e * 2 / 16);
      add(nextRow[x - 1], e * 2 / 16);
      add(nextRow[x], e * 4 / 16);
    }
  }
}

// Deterministic pseudo-random bytes.
struct Lcg {
  std::uint32_t state;
  // Drops the low 8 bits, which repeat with the shortest periods in a power-of-two modulus
  // generator, before reducing to 0 … bound − 1.
  int Next(int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
  }
};

Palette RandomPalette(std::uint32_t seed) {
  Palette palette{};
  Lcg lcg{seed};
  // Each of the 768 components gets a level from 0 to 63, the full-scale range the intensity
  // tables expect.
  for (std::uint8_t& level : palette) level = static_cast<std::uint8_t>(lcg.Next(64));
  return palette;
}

Frame NoiseFrame(std::uint32_t seed) {
  Frame frame(input::kFrameBytes);
  Lcg lcg{seed};
  // Any byte 0–255 may appear, so every palette entry can be sampled.
  for (std::uint8_t& b : frame) b = static_cast<std::uint8_t>(lcg.Next(256));
  return frame;
}

// Smooth diagonal gradients with a sharp-edged box: long runs of errors and sudden edges.
Frame GradientFrame() {
  Frame frame(input::kFrameBytes);
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      const bool box = c >= 100 && c < 180 && r >= 60 && r < 140;
      // Outside the box c + r runs 0 to 518 and scales to 0 to 255; inside, rows 60 to 139 give
      // 195 down to 116, a vertical ramp with hard edges against its surroundings.
      frame[r * 320 + c] = static_cast<std::uint8_t>(box ? 255 - r : (c + r) * 255 / 518);
    }
  }
  return frame;
}

// A grey ramp: entry i has all three levels i / 4, so every plane sees every level.
Palette GreyRamp() {
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    // Levels 0 to 63, each repeated for four consecutive entries.
    for (int k = 0; k < 3; ++k) palette[3 * i + k] = static_cast<std::uint8_t>(i / 4);
  }
  return palette;
}

TEST(ScreenMaps, ColumnsAndRowsSampleTheWorkPicture) {
  struct ColumnCase {
    int width, x, source;
  };
  // Expected sources agree with x × 319 / W truncated: 639 × 319 / 640 = 318.5 gives 318, and 120
  // × 319 / 232 = 165 exactly.
  for (const ColumnCase& c : std::vector<ColumnCase>{{640, 639, 318},
                                                     {640, 0, 0},
                                                     {640, 320, 159},
                                                     {232, 120, 165},
                                                     {320, 1, 0},
                                                     {320, 2, 1},
                                                     {2048, 2047, 318},
                                                     {8, 7, 279}}) {
    EXPECT_EQ(MapFor(c.width)[c.x], c.source) << "W " << c.width << " column " << c.x;
  }
  for (int width : {8, 232, 320, 448, 640, 800, 2048}) {
    const ColumnMap map = MapFor(width);
    // For every width the map never steps backwards and never goes past column 318.
    for (int x = 1; x < width; ++x) {
      ASSERT_GE(map[x], map[x - 1]) << "W " << width << " column " << x;
      ASSERT_LE(map[x], 318) << "W " << width << " column " << x;
    }
  }

  struct RowCase {
    int height, y, source;
  };
  // Expected rows agree with the reference pass's y × 199 / (H − 1) clamped at 199: H 350 row 175
  // gives 99, and y = H, the look-ahead row below the picture, still gives 199.
  for (const RowCase& c : std::vector<RowCase>{{350, 349, 199},
                                               {350, 175, 99},
                                               {350, 0, 0},
                                               {2, 1, 199},
                                               {245, 244, 199},
                                               {350, 350, 199},
                                               {2, 2, 199}}) {
    EXPECT_EQ(SourceRow(c.y, c.height), c.source) << "H " << c.height << " row " << c.y;
  }
  // With H 200, each row maps to itself, as 199 / 199 is one source row per screen row.
  for (int y = 0; y < 200; ++y) EXPECT_EQ(SourceRow(y, 200), y) << "H 200 row " << y;
}

TEST(ScreenMaps, ColumnMapLeavesEntriesBeyondWidthAlone) {
  ColumnMap map;
  // The sentinel shows which entries the build leaves unwritten.
  map.fill(0xBEEF);
  BuildScreenColumnMap(640, map);
  EXPECT_EQ(map[640], 0xBEEF);
  BuildScreenColumnMap(5000, map);  // limited to 2048 entries
  EXPECT_EQ(map[2048], 0xBEEF);
}

// A picture of one intensity everywhere: palette entry 0 is a half red, RED intensity 128.
TEST(RenderPlane, UniformHalfIntensityRowFollowsTheErrorShares) {
  struct Case {
    int threshold;
    const char* pixels1to3;
  };
  // T 128: pixel 1 set (e −127), pixel 2 gets 128 − 63 = 65, pixel 3 128 + 32 = 160.
  // T 65 and 66 tell truncation toward zero (65) from flooring (64).
  for (const Case& c : std::vector<Case>{{128, "101"}, {1, "111"}, {65, "110"}, {66, "101"}}) {
    auto adapter = PlanarAdapter();
    Frame frame(input::kFrameBytes, 0);
    Palette palette{};
    // Frame bytes are all 0, so every pixel of both rows starts from entry 0's intensity.
    palette[0] = 32;
    PlaneSettings settings;
    settings.ditherDensity = static_cast<std::int16_t>(c.threshold);
    // Width 16 draws columns 1 to 13, and height 2 is the smallest height the renderer accepts.
    const ColumnMap map = MapFor(16);
    RenderPlane(*adapter, Plane::Red, Span(frame), palette, settings, map, 16, 2);
    EXPECT_EQ(RowBits(*adapter, Plane::Red, 0, 1, 3), c.pixels1to3) << "T " << c.threshold;
    // Column 0 and the last two columns stay clear whatever the threshold.
    EXPECT_EQ(RowBits(*adapter, Plane::Red, 0, 0, 0), "0") << "T " << c.threshold;
    EXPECT_EQ(RowBits(*adapter, Plane::Red, 0, 14, 15), "00") << "T " << c.threshold;
  }
}

TEST(RenderPlane, ErrorsOfMinusOneAndMinusThreePassNothingOn) {
  // W 320 makes output column x sample source column x − 1; H 200 keeps the rows.
  Palette palette{};
  palette[3 * 1] = 60;  // RED 60 × 1.05 → 63 → 252
  palette[3 * 2] = 63;  // RED 63 × 1.05 → 66 → 264 → 255
  palette[3 * 3] = 48;  // RED 48 × 1.05 → 50 → 200, exactly the threshold
  Frame frame(input::kFrameBytes, 0);
  frame[0] = 1;    // row 0, pixel 1: 252, set, e = −3: −1 right, nothing below
  frame[1] = 2;    // row 0, pixel 2: 255 − 1 = 254, set, e = −1: nothing on
  frame[2] = 3;    // row 0, pixel 3: 200 + 0, set only if nothing leaked
  frame[320] = 3;  // row 1, pixel 1: 200 + 0, set only if nothing leaked from above
  PlaneSettings settings;
  // Formed as one upward step from 1.0 would form it, so the table gives exactly 200 for level 48.
  settings.colourFactor[PlaneIndex(Plane::Red)] = 1.0f + 0.05f;
  settings.ditherDensity = 200;
  auto adapter = PlanarAdapter();
  const ColumnMap map = MapFor(320);
  RenderPlane(*adapter, Plane::Red, Span(frame), palette, settings, map, 320, 200);
  // Column 0 is never drawn and pixel 4 samples black entry 0, so only pixels 1 to 3 are set.
  EXPECT_EQ(RowBits(*adapter, Plane::Red, 0, 0, 4), "01110");
  // Row 1 pixel 0 is undrawn and pixel 2 samples black; pixel 1 reaches 200 only because the −3,
  // −1 and 0 errors above sent it nothing.
  EXPECT_EQ(RowBits(*adapter, Plane::Red, 1, 0, 2), "010");
}

TEST(RenderPlane, BlackPictureLeavesThePlaneClear) {
  auto adapter = PlanarAdapter();
  // GRN starts all ones, so any byte the pass fails to clear stays visible.
  std::ranges::fill(adapter->Plane(PlaneIndex(Plane::Grn)), 0xFF);
  Frame frame(input::kFrameBytes, 0);
  const Palette palette{};
  PlaneSettings settings;
  const ColumnMap map = MapFor(640);
  // With an all-black palette every intensity is 0, below the default density of 1, so the clear
  // is the only change the pass makes.
  RenderPlane(*adapter, Plane::Grn, Span(frame), palette, settings, map, 640, 350);
  const auto plane = adapter->Plane(PlaneIndex(Plane::Grn));
  // The search stops before the last byte, so finding nothing yields end − 1, offset 65535.
  const auto firstSet = std::find_if(plane.begin(), plane.end() - 1, [](auto b) { return b; });
  EXPECT_EQ(firstSet - plane.begin(), 65535) << "byte left set";
  EXPECT_EQ(plane[65535], 0xFF) << "the last byte is outside the cleared range";
  // The pass leaves GRN selected for writing and reading afterwards.
  EXPECT_EQ(adapter->WriteMask(), PlaneMask(Plane::Grn));
  EXPECT_EQ(adapter->ReadPlane(), PlaneIndex(Plane::Grn));
}

TEST(RenderPlane, FullIntensitySetsColumnsOneToWidthMinusThree) {
  struct Case {
    int width, height, threshold;
  };
  // 448 × 245 is the Laboratory at resizing factor 70; 100 is not a multiple of 8.
  for (const Case& c : std::vector<Case>{
           {448, 245, 200}, {640, 350, 1}, {16, 2, 128}, {100, 57, 200}, {8, 3, 200}}) {
    auto adapter = PlanarAdapter();
    // Every byte is index 9, which maps to 255 on RED, so each drawn pixel reaches any of these
    // thresholds, is set and passes on 255 − 255 = 0; every row is therefore identical.
    Frame frame(input::kFrameBytes, 9);
    Palette palette{};
    palette[3 * 9] = 63;  // RED 63 × 2.0 → 255
    PlaneSettings settings;
    settings.colourFactor[PlaneIndex(Plane::Red)] = 2.0f;
    settings.ditherDensity = static_cast<std::int16_t>(c.threshold);
    const ColumnMap map = MapFor(c.width);
    RenderPlane(*adapter, Plane::Red, Span(frame), palette, settings, map, c.width, c.height);
    std::array<std::uint8_t, 65536> expected{};
    for (int y = 0; y < c.height; ++y) {
      // Expected bits at a pitch of 80: columns 1 … W − 3 of each row, so W 8 gives columns 1 to 5
      // and W 100 ends partway through byte 12.
      for (int x = 1; x <= c.width - 3; ++x) expected[y * 80 + x / 8] |= 0x80 >> (x % 8);
    }
    const auto plane = adapter->Plane(PlaneIndex(Plane::Red));
    for (int offset = 0; offset < 65536; ++offset) {
      ASSERT_EQ(plane[offset], expected[offset])
          << c.width << " × " << c.height << " offset " << offset;
    }
  }
}

TEST(RenderPlane, TouchesOnlyItsOwnPlane) {
  auto adapter = PlanarAdapter();
  Lcg lcg{7};
  for (int n = 0; n < 4; ++n) {
    for (std::uint8_t& b : adapter->Plane(n)) b = static_cast<std::uint8_t>(lcg.Next(256));
  }
  // Snapshot of planes and selection before rendering.
  const auto before = std::make_unique<DisplayAdapter>(*adapter);
  Frame frame = NoiseFrame(3);
  const Palette palette = RandomPalette(4);
  const ColumnMap map = MapFor(640);
  RenderPlane(*adapter, Plane::Red, Span(frame), palette, PlaneSettings{}, map, 640, 350);
  for (Plane other : {Plane::Blu, Plane::Grn, Plane::Wht}) {
    EXPECT_TRUE(
        std::ranges::equal(adapter->Plane(PlaneIndex(other)), before->Plane(PlaneIndex(other))))
        << "plane " << PlaneIndex(other) << " changed";
  }
  // Confirms the RED pass wrote something, so the equality checks above are meaningful.
  EXPECT_FALSE(std::ranges::equal(adapter->Plane(PlaneIndex(Plane::Red)),
                                  before->Plane(PlaneIndex(Plane::Red))));
}

TEST(RenderPlane, SizesItCannotDrawChangeNothing) {
  struct Case {
    int width, height;
    std::size_t mapEntries;
  };
  // Widths 7, 0, −8 and 2056, heights 1, 0 and 2049, and a 639-entry map for 640 columns are all
  // refused.
  for (const Case& c : std::vector<Case>{{7, 100, 2049},
                                         {0, 0, 2049},
                                         {-8, 100, 2049},
                                         {640, 1, 2049},
                                         {640, 0, 2049},
                                         {2056, 100, 2049},
                                         {640, 2049, 2049},
                                         {640, 350, 639}}) {
    auto adapter = PlanarAdapter();
    // A BLU pattern and all four planes selected: a refused call must neither clear the plane, nor
    // change the selection, nor map the frame, so the size checks come before any of those steps.
    std::ranges::fill(adapter->Plane(PlaneIndex(Plane::Blu)), 0x5A);
    adapter->SelectPlanes(15, 0);
    const auto before = std::make_unique<DisplayAdapter>(*adapter);
    Frame frame = NoiseFrame(11);
    const Frame original = frame;
    const ColumnMap map = MapFor(640);
    RenderPlane(*adapter, Plane::Blu, Span(frame), RandomPalette(2), PlaneSettings{},
                std::span<const std::uint16_t>(map.data(), c.mapEntries), c.width, c.height);
    const std::string what = std::to_string(c.width) + " × " + std::to_string(c.height) +
                             ", map of " + std::to_string(c.mapEntries);
    EXPECT_TRUE(std::ranges::equal(adapter->Plane(0), before->Plane(0))) << what;
    EXPECT_EQ(adapter->WriteMask(), 15) << what;
    EXPECT_EQ(frame, original) << what;
  }
}

TEST(RenderPlane, DamagedColumnMapStaysInsideThePicture) {
  // Entries past column 319 would read the next row (or past the frame on row 199); they are
  // read as column 319 instead.
  ColumnMap damaged = MapFor(64);
  ColumnMap clamped = damaged;
  // Every third column from 10 gets an entry far past the 320-byte row.
  for (int x = 10; x < 64; x += 3) {
    damaged[x] = 65535;
    clamped[x] = 319;
  }
  Frame frame = NoiseFrame(5);
  const Frame original = frame;
  const Palette palette = RandomPalette(6);
  auto fromDamaged = PlanarAdapter();
  auto fromClamped = PlanarAdapter();
  RenderPlane(*fromDamaged, Plane::Wht, Span(frame), palette, PlaneSettings{}, damaged, 64, 40);
  // Restores the picture, since the first call mapped it in place.
  frame = original;
  RenderPlane(*fromClamped, Plane::Wht, Span(frame), palette, PlaneSettings{}, clamped, 64, 40);
  // Identical WHT planes show that 65535 was read as column 319.
  EXPECT_TRUE(std::ranges::equal(fromDamaged->Plane(3), fromClamped->Plane(3)));
}

// The fast renderer against the reference, byte for byte over all four planes, a whole picture
// rendered plane by plane as the view does it.
TEST(WholePicture, MatchesTheReferenceDither) {
  using display::ModeKind;
  struct Case {
    const char* name;
    int width, height, bytesPerRow;
    ModeKind mode;
    Frame frame;
    Palette palette;
    PlaneSettings settings;
  };
  PlaneSettings tuned;
  // Arrays are by plane index: BLU, GRN, RED, WHT.
  tuned.colourFactor = {1.3f, 0.7f, 2.0f, 0.45f};
  tuned.contrast = {0, 40, 100, 12};
  tuned.ditherDensity = 37;
  PlaneSettings dense;
  dense.ditherDensity = 200;
  PlaneSettings bright;
  bright.colourFactor = {1.05f, 1.6f, 1.25f, 1.1f};
  bright.ditherDensity = 128;

  std::vector<Case> cases;
  cases.push_back({"640 × 350 noise",
                   640,
                   350,
                   80,
                   ModeKind::Planar350Lines,
                   NoiseFrame(1),
                   RandomPalette(1),
                   {}});
  cases.push_back({"640 × 350 gradient", 640, 350, 80, ModeKind::Planar350Lines, GradientFrame(),
                   GreyRamp(), tuned});
  cases.push_back({"320 × 200 gradient", 320, 200, 40, ModeKind::Planar200Lines, GradientFrame(),
                   GreyRamp(), dense});
  cases.push_back({"800 × 600 noise", 800, 600, 100, ModeKind::Planar350Lines, NoiseFrame(2),
                   RandomPalette(2), bright});
  cases.push_back({"232 × 117 noise", 232, 117, 80, ModeKind::PlanarDac, NoiseFrame(3),
                   RandomPalette(3), tuned});
  cases.push_back({"100 × 57 gradient", 100, 57, 80, ModeKind::Planar350Lines, GradientFrame(),
                   RandomPalette(4), bright});
  cases.push_back(
      {"8 × 2 noise", 8, 2, 80, ModeKind::Planar350Lines, NoiseFrame(5), RandomPalette(5), {}});
  // The last pixel of a row (W − 3 = 103) is the last of its byte.
  cases.push_back({"106 × 50 gradient", 106, 50, 80, ModeKind::Planar350Lines, GradientFrame(),
                   GreyRamp(), tuned});
  cases.push_back({"9 × 17 noise", 9, 17, 80, ModeKind::Planar350Lines, NoiseFrame(9),
                   RandomPalette(9), dense});
  // 2048 pixels wide at 256 bytes a row: rows 256 and on wrap onto rows 0 and on.
  cases.push_back({"2048 × 300 wrapping", 2048, 300, 256, ModeKind::Planar350Lines, NoiseFrame(6),
                   GreyRamp(), tuned});
  cases.push_back({"2048 × 300 gradient wrapping",
                   2048,
                   300,
                   256,
                   ModeKind::Planar350Lines,
                   GradientFrame(),
                   RandomPalette(7),
                   {}});
  // A pitch narrower than the width: each row overlaps the next.
  cases.push_back({"640 × 100 overlapping rows", 640, 100, 40, ModeKind::Planar350Lines,
                   NoiseFrame(8), RandomPalette(8), dense});

  for (Case& c : cases) {
    const ColumnMap map = MapFor(c.width);
    auto fast = PlanarAdapter(c.bytesPerRow);
    auto reference = PlanarAdapter(c.bytesPerRow);
    // Every plane starts with something in it, as after the 200-line modes' all-ones fill.
    for (int n = 0; n < 4; ++n) {
      std::ranges::fill(fast->Plane(n), 0xFF);
      std::ranges::fill(reference->Plane(n), 0xFF);
    }

    Frame workingCopy(input::kFrameBytes, 0);
    int passes = 0;
    // RenderPlane maps the working copy in place, so it is reset to the picture before every
    // plane.
    for (const Plane plane : PictureRenderOrder(c.mode)) {
      workingCopy = c.frame;
      ++passes;
      RenderPlane(*fast, plane, Span(workingCopy), c.palette, c.settings, map, c.width, c.height);
    }

    // The 200-line mode renders only three planes; the reference skips WHT to match, and WHT's
    // all-ones fill must stay.
    const bool twoHundredLines = c.mode == ModeKind::Planar200Lines;
    // Any order works for the reference, because each pass touches only its own plane.
    for (Plane plane : {Plane::Red, Plane::Wht, Plane::Grn, Plane::Blu}) {
      if (plane == Plane::Wht && twoHundredLines) continue;
      Frame copy = c.frame;
      ReferenceRenderPlane(*reference, plane, copy, c.palette, c.settings, map, c.width, c.height);
    }

    EXPECT_EQ(passes, twoHundredLines ? 3 : 4) << c.name;
    for (int n = 0; n < 4; ++n) {
      const auto got = fast->Plane(n);
      const auto want = reference->Plane(n);
      // mismatch gives the first differing offset, or got.end() when the planes agree.
      const auto mismatch = std::ranges::mismatch(got, want);
      EXPECT_EQ(mismatch.in1, got.end()) << c.name << ": plane " << n << " differs first at offset "
                                         << (mismatch.in1 - got.begin());
    }
    if (twoHundredLines) {
      EXPECT_TRUE(std::ranges::all_of(fast->Plane(3), [](auto b) { return b == 0xFF; }))
          << c.name << ": the WHT fill must survive";
    }
  }
}

}  // namespace
}  // namespace huemill::separation

/*
 * Tests the planar video memory of DisplayAdapter. It covers where a pixel's bit sits in the four
 * 64 KiB planes, how the write mask and read plane limit byte and pixel access, rectangle fills,
 * the flood fill, and saving and restoring rectangle blocks. Each test reaches into Plane(n)
 * directly, so expectations are stated in raw bytes as well as through PixelAt. Randomly filled
 * planes come from a seeded generator, so a failing case repeats exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "display/display_adapter.h"

namespace huemill::display {
namespace {

// A deterministic pseudo-random byte sequence, so a failing case can be replayed.
std::uint8_t NextByte(std::uint32_t& state) {
  // A linear congruential step. Only the top byte is returned, because the low bits of such a
  // generator repeat with short periods.
  state = state * 1664525u + 1013904223u;
  return static_cast<std::uint8_t>(state >> 24);
}

// The state is advanced across all four planes, so each plane gets a different stretch of the
// sequence from the one seed.
void FillPlanesRandomly(DisplayAdapter& display, std::uint32_t seed) {
  for (int n = 0; n < 4; ++n) {
    for (auto& byte : display.Plane(n)) byte = NextByte(seed);
  }
}

// Adapters are returned and copied by value throughout these tests. `before` and `original` copies
// are how a test compares memory against an earlier state.
DisplayAdapter AdapterInMode(int mode) {
  DisplayAdapter display;
  display.SetVideoMode(mode);
  return display;
}

int CountNonZeroBytes(const DisplayAdapter& display) {
  int count = 0;
  for (int n = 0; n < 4; ++n) {
    for (const std::uint8_t byte : display.Plane(n)) count += byte != 0;
  }
  return count;
}

// A pixel's byte is y × bytesPerRow + x ÷ 8, taken mod 65536, and its bit is 80h shifted right by
// x mod 8. For example, (10, 1) at 80 bytes a row is byte 81 and bit 80h >> 2 = 20h. For (9, 256)
// at 256 bytes a row, 256 × 256 + 1 = 65537 wraps to byte 1, and the bit is 40h.
TEST(PlaneLayout, PixelLandsAtItsByteAndBitInEveryPlane) {
  struct Case {
    int bytesPerRow;
    int x;
    int y;
    int offset;        // expected byte offset
    std::uint8_t bit;  // expected bit within the byte
  };
  const Case cases[] = {
      {100, 799, 599, 59999, 0x01},  // last pixel of an 800 × 600 screen
      {80, 0, 0, 0, 0x80},           // leftmost pixel is bit 7
      {40, 319, 199, 7999, 0x01},    // last pixel of mode 0Dh
      {80, 10, 1, 81, 0x20},
      {256, 9, 256, 1, 0x40},  // 256 × 256 = 65536: row 256 wraps to offset 0
  };
  for (const Case& c : cases) {
    DisplayAdapter display = AdapterInMode(kModeVga640x480);
    display.SetBytesPerRow(c.bytesPerRow);
    display.WritePixel(c.x, c.y, 15);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(display.Plane(n)[c.offset], c.bit)
          << "bytesPerRow " << c.bytesPerRow << " pixel " << c.x << "," << c.y << " plane " << n;
    }
    // Writing attribute 15 must touch exactly one byte in each plane and nothing else.
    EXPECT_EQ(CountNonZeroBytes(display), 4) << "pixel " << c.x << "," << c.y;
  }
}

// 2048 pixels make 256 bytes a row, so every 256 rows fill one 64 KiB plane. Rows 0, 256 and 512
// therefore share memory, while their neighbours 255 and 257 stay untouched.
TEST(PlaneLayout, WideUserModeRow256OverlapsRow0) {
  DisplayAdapter display;
  display.SetExtendedMode(ExtendedEntry::Bios, 0x70, 2048, 1024);
  ASSERT_EQ(display.BytesPerRow(), 256);
  display.WritePixel(1000, 256, 9);
  EXPECT_EQ(display.PixelAt(1000, 0), 9);
  EXPECT_EQ(display.PixelAt(1000, 512), 9);
  EXPECT_EQ(display.PixelAt(1000, 255), 0);
  EXPECT_EQ(display.PixelAt(1000, 257), 0);
}

TEST(PlaneAccess, WriteMaskAndReadPlaneSelectOnePlane) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  // SelectPlanes takes the write mask first and the read plane second. Mask 4 lets byte writes
  // reach plane 2 alone.
  display.SelectPlanes(4, 2);
  display.WritePlaneByte(1234, 0xA5);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(display.Plane(n)[1234], n == 2 ? 0xA5 : 0x00) << "plane " << n;
  }
  EXPECT_EQ(display.ReadPlaneByte(1234), 0xA5);
  EXPECT_EQ(display.ReadPlaneByte(1234 + 65536), 0xA5);  // offsets are taken mod 65536
  display.WritePlaneByte(65536 + 7, 0x3C);
  EXPECT_EQ(display.Plane(2)[7], 0x3C);
  // Plane 1 was never written, so with the read plane moved there the same offset reads 0.
  display.SelectPlanes(15, 1);
  EXPECT_EQ(display.ReadPlaneByte(1234), 0x00);
}

TEST(PlaneAccess, ReadPixelCombinesAllPlanesWhateverTheReadPlane) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  const int x = 13;
  const int y = 7;
  // Pixel 13 lies in byte 1 of its row, under the bit 80h >> (13 mod 8) = 04h. The bit is set in
  // planes 3 and 1, giving 8 + 2 = 10.
  const int at = y * 80 + 1;            // x ÷ 8 = 1
  display.Plane(3)[at] = 0x04;          // bit of x = 13 set in plane 3
  display.Plane(2)[at] = 0xFF & ~0x04;  // every neighbour but not x
  display.Plane(1)[at] = 0x04;          // set in plane 1
  display.Plane(0)[at] = 0x00;          // clear in plane 0
  for (int readPlane = 0; readPlane < 4; ++readPlane) {
    display.SelectPlanes(15, readPlane);
    EXPECT_EQ(display.ReadPixel(x, y), 10) << "read plane " << readPlane;
    // ReadPixel gathers all four planes whatever read plane was selected. The read plane is left
    // at 0 afterwards, while the write mask is kept.
    EXPECT_EQ(display.ReadPlane(), 0) << "read plane " << readPlane;
    EXPECT_EQ(display.WriteMask(), 15);
  }
}

TEST(PlaneAccess, WritePixelChangesOnlyMaskedPlanesOfThatPixel) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  display.FillRectangle(0, 0, 639, 349, 15);
  display.SelectPlanes(4, 0);
  display.WritePixel(100, 50, 0);
  // With mask 4, writing 0 clears only plane 2's bit, so the 15 around it becomes 15 − 4 = 11. The
  // neighbours sharing that byte keep all four bits.
  EXPECT_EQ(display.PixelAt(100, 50), 11);  // only the RED bit cleared
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    EXPECT_EQ(display.PixelAt(100 + dx, 50 + dy), 15) << "neighbour " << dx << "," << dy;
  }
  // A masked pixel write leaves write mode 2 and the bit mask of that pixel's bit behind.
  // Selecting all planes again restores write mode 0 and mask FFh.
  EXPECT_EQ(display.WriteMode(), 2);
  EXPECT_EQ(display.BitMask(), 0x08);  // 100 mod 8 = 4: bit 7 − 4

  display.SelectPlanes(15, 0);
  EXPECT_EQ(display.WriteMode(), 0);
  EXPECT_EQ(display.BitMask(), 0xFF);
  display.WritePixel(101, 50, 6);
  EXPECT_EQ(display.PixelAt(101, 50), 6);
  EXPECT_EQ(display.PixelAt(100, 50), 11);
}

// Clearing zeroes the first 65535 bytes of each selected plane. Byte 65535 keeps its value, and
// unselected planes are not touched at all.
TEST(PlaneAccess, ClearSelectedPlanesKeepsTheLastByte) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  for (int n = 0; n < 4; ++n) std::ranges::fill(display.Plane(n), 0xFF);
  display.SelectPlanes(0b0101, 0);
  display.ClearSelectedPlanes();
  for (int n = 0; n < 4; ++n) {
    const bool selected = n == 0 || n == 2;
    const auto plane = display.Plane(n);
    const auto zeros = std::count(plane.begin(), plane.end() - 1, 0);
    EXPECT_EQ(zeros, selected ? 65535 : 0) << "plane " << n;
    EXPECT_EQ(plane[65535], 0xFF) << "plane " << n;
  }
}

TEST(Rectangles, FillTakesCornersInAnyOrderAndClipsToTheScreen) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  // The fill goes round the plane access state. With mask 1 it would reach only plane 0, yet
  // attribute 6 must land in planes 1 and 2, and the mask and read plane are unchanged afterwards.
  display.SelectPlanes(1, 3);  // the fill ignores the access state and keeps it
  display.FillRectangle(13, 3, 6, 1, 6);
  int filled = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= 6 && x <= 13 && y >= 1 && y <= 3;
      EXPECT_EQ(display.PixelAt(x, y), inside ? 6 : 0) << x << "," << y;
      filled += display.PixelAt(x, y) != 0;
    }
  }
  // Corners (13, 3) and (6, 1) give x 6–13 and y 1–3, which is 8 × 3 pixels. Those x values
  // straddle bytes 0 and 1, hence two bytes a row in each of the two planes of attribute 6.
  EXPECT_EQ(filled, 8 * 3);
  EXPECT_EQ(CountNonZeroBytes(display), 2 * 2 * 3);  // planes 1 and 2, two bytes a row
  EXPECT_EQ(display.WriteMask(), 1);
  EXPECT_EQ(display.ReadPlane(), 3);

  display.FillRectangle(-50, -50, 5000, 5000, 9);
  EXPECT_EQ(display.PixelAt(0, 0), 9);
  EXPECT_EQ(display.PixelAt(639, 349), 9);
  // Memory below the 350 visible rows (offset 28000 on) is not part of the screen.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(display.Plane(n)[28000], 0) << "plane " << n;
}

// A plain breadth-first fill, the reference the scanline fill must agree with.
std::vector<bool> ReferenceFillArea(const DisplayAdapter& display, int x, int y, int attribute) {
  const int w = display.Width();
  const int h = display.Height();
  std::vector<bool> reached(static_cast<std::size_t>(w * h), false);
  std::deque<std::pair<int, int>> queue{{x, y}};
  while (!queue.empty()) {
    const auto [px, py] = queue.front();
    queue.pop_front();
    if (px < 0 || px >= w || py < 0 || py >= h || reached[py * w + px]) continue;
    if (display.PixelAt(px, py) == attribute) continue;
    reached[py * w + px] = true;
    queue.insert(queue.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
  }
  return reached;
}

TEST(FloodFill, AgreesWithABreadthFirstFillOnMazes) {
  struct Case {
    std::uint32_t seed;
    int wallPercent;  // share of pixels that are walls of the fill attribute
    int fill;
  };
  for (const Case c : {Case{1, 35, 5}, Case{2, 45, 12}, Case{3, 20, 0}, Case{4, 55, 15}}) {
    DisplayAdapter display = AdapterInMode(kModeEga320x200);
    std::uint32_t state = c.seed;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // NextByte × 100 < wallPercent × 256 makes a wall with probability wallPercent ÷ 100.
        const bool wall = NextByte(state) * 100 < c.wallPercent * 256;
        // Non-walls get a varied attribute other than the fill attribute.
        const int other = (c.fill + 1 + NextByte(state) % 15) & 15;
        display.WritePixel(x, y, wall ? c.fill : other);
      }
    }
    display.WritePixel(160, 100, (c.fill + 3) & 15);  // the seed is open
    const std::vector<bool> expected = ReferenceFillArea(display, 160, 100, c.fill);
    // The copy holds each pixel's attribute before filling, which is what every unreached pixel
    // must still show afterwards.
    DisplayAdapter before = display;
    display.FloodFill(160, 100, c.fill);
    int mismatches = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int want = expected[y * 320 + x] ? c.fill : before.PixelAt(x, y);
        mismatches += display.PixelAt(x, y) != want;
      }
    }
    EXPECT_EQ(mismatches, 0) << "seed " << c.seed << " walls " << c.wallPercent << "%";
  }
}

// The border is only the attribute being filled with. A fill with 5 stays inside the 5 outline,
// but a fill with 2 runs over the outline and fills the whole screen.
TEST(FloodFill, OnlyTheFillAttributeIsABorder) {
  // A closed square outline of attribute 5 around (100, 100).
  auto outlined = [] {
    DisplayAdapter display = AdapterInMode(kModeEga640x350);
    display.FillRectangle(50, 50, 150, 50, 5);
    display.FillRectangle(50, 150, 150, 150, 5);
    display.FillRectangle(50, 50, 50, 150, 5);
    display.FillRectangle(150, 50, 150, 150, 5);
    return display;
  };
  DisplayAdapter same = outlined();
  same.FloodFill(100, 100, 5);
  EXPECT_EQ(same.PixelAt(51, 51), 5);
  EXPECT_EQ(same.PixelAt(149, 149), 5);
  EXPECT_EQ(same.PixelAt(49, 100), 0);
  EXPECT_EQ(same.PixelAt(151, 100), 0);
  EXPECT_EQ(same.PixelAt(0, 0), 0);

  DisplayAdapter other = outlined();
  other.FloodFill(100, 100, 2);  // the outline of 5 does not stop a fill with 2
  for (const auto& [x, y] : {std::pair{0, 0}, {50, 50}, {100, 100}, {639, 349}}) {
    EXPECT_EQ(other.PixelAt(x, y), 2) << x << "," << y;
  }
}

// In 320 × 200 mode, 40 bytes a row use the first 8000 bytes. Attribute 8 sets only plane 3's
// bits, so plane 3 is FFh up to 8000 and 0 beyond, and the other planes stay 0.
TEST(FloodFill, FillsTheWholeTwoHundredLineScreen) {
  DisplayAdapter display = AdapterInMode(kModeEga320x200);
  display.FloodFill(100, 100, 8);
  for (int offset = 0; offset < kPlaneBytes; ++offset) {
    const std::uint8_t want = offset < 8000 ? 0xFF : 0x00;
    ASSERT_EQ(display.Plane(3)[offset], want) << "offset " << offset;
  }
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(std::ranges::count(display.Plane(n), 0), kPlaneBytes) << "plane " << n;
  }
}

// In these sizes several screen positions share the same bits. The fill has to return instead of
// chasing the same bytes forever, and still reach all four corners.
TEST(FloodFill, EndsOnUserModesWhoseRowsAlias) {
  struct Case {
    int width;
    int height;
  };
  // 2048 × 2048: rows repeat every 256; 100 wide: pixels 96–99 share the next row's first byte;
  // 5 wide: 0 bytes a row, so every row is the same byte.
  for (const Case c : {Case{2048, 2048}, Case{100, 50}, Case{5, 300}}) {
    DisplayAdapter display;
    display.SetExtendedMode(ExtendedEntry::Video7, 0x66, c.width, c.height);
    display.FloodFill(c.width / 2, c.height / 2, 7);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}}) {
      EXPECT_EQ(display.PixelAt(x, y), 7) << c.width << "x" << c.height << " at " << x << "," << y;
    }
  }
}

// Its size is 4 header bytes plus one run of ⌈width ÷ 8⌉ bytes per plane per row. 449 wide needs
// 57 bytes a run. A width of 0, or 70000 (more than the two header bytes hold), gives 0.
TEST(RectangleBlocks, LaboratorySnapshotFitsItsBuffer) {
  // 4 header bytes + 246 rows × 4 planes × ⌈449 ÷ 8⌉ = 57 bytes.
  EXPECT_EQ(DisplayAdapter::RectangleBlockBytes(449, 246), 4u + 246u * 4u * 57u);
  EXPECT_LE(DisplayAdapter::RectangleBlockBytes(449, 246), 64010u);
  EXPECT_EQ(DisplayAdapter::RectangleBlockBytes(0, 5), 0u);
  EXPECT_EQ(DisplayAdapter::RectangleBlockBytes(70000, 1), 0u);
}

TEST(RectangleBlocks, SaveThenReplaceCopiesEveryPlane) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  FillPlanesRandomly(display, 7);
  std::array<std::uint8_t, 64010> block{};
  // Corners may be given in either order. The return value is the number of block bytes written,
  // and 0 means refused.
  const std::size_t used = display.SaveRectangle(448, 245, 0, 0, block);  // corners swapped
  ASSERT_EQ(used, DisplayAdapter::RectangleBlockBytes(449, 246));
  // The header holds the width and then the height, each as two little-endian bytes.
  EXPECT_EQ(block[0] | (block[1] << 8), 449);
  EXPECT_EQ(block[2] | (block[3] << 8), 246);

  const DisplayAdapter original = display;
  display.FillRectangle(0, 0, 639, 349, 0);
  // 101 mod 8 = 5, so each saved byte has to be split across two screen bytes. The three checks
  // that follow test the pixels just left, right and below the restored area, at x = 101 + 449 and
  // y = 3 + 246.
  display.RestoreRectangle(101, 3, block, Combine::Replace);  // odd x: bits shift across bytes
  int mismatches = 0;
  for (int y = 0; y < 246; ++y) {
    for (int x = 0; x < 449; ++x)
      mismatches += display.PixelAt(101 + x, 3 + y) != original.PixelAt(x, y);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(display.PixelAt(100, 3), 0);
  EXPECT_EQ(display.PixelAt(550, 3), 0);
  EXPECT_EQ(display.PixelAt(101, 249), 0);
}

TEST(RectangleBlocks, AndCombinesAttributes) {
  std::array<std::uint8_t, 64010> block{};

  // A block of 15 changes nothing.
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  display.FillRectangle(0, 0, 39, 19, 15);
  ASSERT_GT(display.SaveRectangle(0, 0, 39, 19, block), 0u);
  FillPlanesRandomly(display, 11);
  const DisplayAdapter before = display;
  // And combines each pixel's attribute with the block's. A block of 15 therefore leaves the
  // random planes exactly as they were.
  display.RestoreRectangle(10, 10, block, Combine::And);
  EXPECT_EQ(CountNonZeroBytes(display), CountNonZeroBytes(before));
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(std::ranges::equal(display.Plane(n), before.Plane(n)));

  // Onto an area of attribute 4 only the block's RED bits survive.
  DisplayAdapter picture = AdapterInMode(kModeEga640x350);
  FillPlanesRandomly(picture, 12);
  ASSERT_GT(picture.SaveRectangle(0, 0, 39, 19, block), 0u);
  DisplayAdapter target = AdapterInMode(kModeEga640x350);
  target.FillRectangle(0, 0, 639, 349, 4);
  // On a background of 4, only the block pixels' plane 2 bits survive. Pixel 40, just past the
  // 40-wide block, keeps its 4.
  target.RestoreRectangle(0, 0, block, Combine::And);
  int mismatches = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) mismatches += target.PixelAt(x, y) != (picture.PixelAt(x, y) & 4);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(target.PixelAt(40, 0), 4);
}

TEST(RectangleBlocks, RestoreClipsAtTheScreenEdges) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  display.FillRectangle(0, 0, 31, 31, 13);
  std::array<std::uint8_t, 1024> block{};
  ASSERT_GT(display.SaveRectangle(0, 0, 31, 31, block), 0u);
  display.FillRectangle(0, 0, 31, 31, 0);

  // From (620, 340) only 20 columns and 10 rows of the block are on screen. The rest must be
  // dropped, neither wrapped into the next row nor written past offset 28000.
  display.RestoreRectangle(620, 340, block, Combine::Replace);
  EXPECT_EQ(display.PixelAt(620, 340), 13);
  EXPECT_EQ(display.PixelAt(639, 349), 13);
  // Nothing spilled into the next row's left edge or below the screen.
  EXPECT_EQ(display.PixelAt(0, 341), 0);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(std::count(display.Plane(n).begin() + 28000, display.Plane(n).end(), 0),
              kPlaneBytes - 28000)
        << "plane " << n;
  }

  // With a negative origin, only the block's lower-right 16 × 16 lands on screen, at 0–15.
  display.RestoreRectangle(-16, -16, block, Combine::Replace);
  EXPECT_EQ(display.PixelAt(15, 15), 13);
  EXPECT_EQ(display.PixelAt(16, 16), 0);
}

TEST(RectangleBlocks, SavedPixelsOffTheScreenAreZero) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  display.FillRectangle(0, 0, 639, 349, 15);
  std::array<std::uint8_t, 64> block{};
  // Pixels 636–643 are one byte per plane. The four on the 640-wide screen fill bits 7–4, giving
  // F0h, and the four past its edge are saved as 0.
  ASSERT_GT(display.SaveRectangle(636, 0, 643, 0, block), 0u);  // 8 × 1: four on, four off
  for (int n = 0; n < 4; ++n) EXPECT_EQ(block[4 + n], 0xF0) << "plane " << n;
}

TEST(RectangleBlocks, BadBlocksAndSmallBuffersAreRefused) {
  DisplayAdapter display = AdapterInMode(kModeEga640x350);
  FillPlanesRandomly(display, 5);
  const DisplayAdapter before = display;

  // One byte short of the needed size. Save must then return 0 and leave the buffer's EEh bytes
  // untouched.
  std::vector<std::uint8_t> tooSmall(DisplayAdapter::RectangleBlockBytes(16, 16) - 1, 0xEE);
  EXPECT_EQ(display.SaveRectangle(0, 0, 15, 15, tooSmall), 0u);
  EXPECT_TRUE(std::ranges::all_of(tooSmall, [](std::uint8_t b) { return b == 0xEE; }));

  // Each of these blocks must be refused with the planes unchanged. Their problems are a missing
  // or partial header, fewer row bytes than the header's width and height require, and a zero
  // width.
  const std::vector<std::vector<std::uint8_t>> malformed = {
      {},                                    // no header
      {0x10, 0x00, 0x10},                    // header cut short
      {0xE8, 0x03, 0xE8, 0x03, 1, 2, 3},     // announces 1000 × 1000 with 3 bytes of rows
      {0x00, 0x00, 0x05, 0x00, 1, 2, 3, 4},  // width 0
  };
  for (std::size_t i = 0; i < malformed.size(); ++i) {
    display.RestoreRectangle(0, 0, malformed[i], Combine::Replace);
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(std::ranges::equal(display.Plane(n), before.Plane(n)))
          << "block " << i << " plane " << n;
    }
  }
}

}  // namespace
}  // namespace huemill::display

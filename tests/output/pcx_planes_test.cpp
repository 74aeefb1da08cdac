#include "output/pcx_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/pcx_encoder.h"
#include "support/output_files.h"

namespace huemill::output {
namespace {

using testing::Bytes;

// Collects what is written.
class BytesSink : public platform::ByteSink {
 public:
  void Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  Bytes bytes_;
};

// A plane file made pixel by pixel with ReadPixel and WritePixel, the plain way.
Bytes PlaneFilePixelByPixel(display::DisplayAdapter& adapter, int attributeBit, int width,
                            int height) {
  const auto header = BuildPcxHeader(width, height);
  Bytes file(header.begin(), header.end());
  Bytes encoded(2 * kPcxMaxRowBytes);
  for (int y = 0; y < height; ++y) {
    Bytes row(PcxRowBytes(width), 0);
    for (int x = 0; x < width; ++x) {
      if (adapter.ReadPixel(x, y) & attributeBit) row[x / 8] |= 0x80 >> (x % 8);
    }
    const std::size_t n = EncodePcxRow(row, encoded);
    file.insert(file.end(), encoded.begin(), encoded.begin() + n);
    for (int x = 0; x < width; ++x) adapter.WritePixel(x, y, 0);
  }
  file.insert(file.end(), file.end() - 2, file.end());
  return file;
}

TEST(PlaneFiles, RowsAtATimeMatchPixelByPixel) {
  struct Case {
    int bytesPerRow;
    int width;
    int height;
    int writeMask;     // the plane selected for erasing …
    int attributeBit;  // … and the planes a row's bits come from
  };
  // Widths not a multiple of 8 end in a partial byte; pitch 256 with 300 rows wraps the 64 KB
  // plane onto its first rows; pitch 40 with 640 pixels makes each row overlap the next.
  const std::vector<Case> cases = {
      {80, 640, 350, 4, 4},   {100, 800, 600, 8, 8}, {80, 13, 7, 1, 1},    {80, 644, 20, 2, 2},
      {256, 2048, 300, 4, 4}, {40, 640, 30, 1, 1},   {100, 797, 50, 3, 5}, {256, 2043, 9, 15, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.bytesPerRow) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height) + ", mask " + std::to_string(c.writeMask) + ", bit " +
                 std::to_string(c.attributeBit));
    // Large: on the heap.
    const auto both = std::make_unique<std::array<display::DisplayAdapter, 2>>();
    auto& adapters = *both;
    for (auto& adapter : adapters) {
      adapter.SetVideoMode(display::kModeEga640x350);
      adapter.SetBytesPerRow(c.bytesPerRow);
      testing::FillPlanesWithNoise(adapter, 41 + c.width);
      adapter.SelectPlanes(c.writeMask, 2);
    }
    const Bytes expected = PlaneFilePixelByPixel(adapters[0], c.attributeBit, c.width, c.height);
    BytesSink sink;
    int rows = 0;
    WritePcxPlane(adapters[1], c.attributeBit, c.width, c.height, sink, [&] { ++rows; });

    EXPECT_TRUE(sink.bytes_ == expected);
    EXPECT_EQ(rows, c.height);
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(std::ranges::equal(adapters[0].Plane(n), adapters[1].Plane(n))) << "plane " << n;
    }
    EXPECT_EQ(adapters[1].ReadPlane(), adapters[0].ReadPlane());
    EXPECT_EQ(adapters[1].WriteMode(), adapters[0].WriteMode());
    EXPECT_EQ(adapters[1].BitMask(), adapters[0].BitMask());
    EXPECT_EQ(adapters[1].WriteMask(), adapters[0].WriteMask());
  }
}

}  // namespace
}  // namespace huemill::output

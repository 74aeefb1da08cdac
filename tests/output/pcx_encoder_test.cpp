/*
 * Pins the PCX row encoder and header builder to exact bytes. Every run, even a run of one byte,
 * is written as a count byte 0xC0 + n with n from 1 to 63, followed by the value. The encoder
 * stops before any run that would not fit in its output span. The 128-byte header holds the size,
 * a palette of black then white, one plane and the bytes per row.
 */
#include "output/pcx_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace huemill::output {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t count, std::uint8_t value) {
  return Bytes(count, value);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The worst case is two output bytes per input byte, as the alternating case shows, so 2 × size is
// always enough; the buffer is then cut to the returned length.
Bytes Encode(const Bytes& row) {
  Bytes out(2 * row.size() + 4, 0xEE);
  out.resize(EncodePcxRow(row, out));
  return out;
}

TEST(PcxRow, RunsOfAtMost63AsCountAndValue) {
  struct Case {
    std::string name;
    Bytes row;
    Bytes expected;
  };
  Bytes alternating;
  Bytes alternatingEncoded;
  for (int i = 0; i < 80; ++i) {
    const std::uint8_t value = i % 2 == 0 ? 0x00 : 0xFF;
    alternating.push_back(value);
    alternatingEncoded.insert(alternatingEncoded.end(), {0xC1, value});
  }
  // Take 80 zeros: 0xFF is a run of 63 and 0xD1 a run of 17, and 63 + 17 = 80. For 256 equal
  // bytes, four runs of 63 make 252 and 0xC4 covers the last 4.
  const std::vector<Case> cases = {
      {"80 empty bytes", Repeat(80, 0x00), {0xFF, 0x00, 0xD1, 0x00}},
      {"alternating 00 FF", alternating, alternatingEncoded},
      {"single C5", {0xC5}, {0xC1, 0xC5}},
      {"single 05", {0x05}, {0xC1, 0x05}},
      {"63 equal", Repeat(63, 0xAA), {0xFF, 0xAA}},
      {"64 equal", Repeat(64, 0xAA), {0xFF, 0xAA, 0xC1, 0xAA}},
      {"126 equal", Repeat(126, 0x07), {0xFF, 0x07, 0xFF, 0x07}},
      {"256 equal (2048 pixels)",
       Repeat(256, 0xFF),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC4, 0xFF}},
      {"mixed runs", {1, 1, 2, 2, 2, 0xC0, 1}, {0xC2, 1, 0xC3, 2, 0xC1, 0xC0, 0xC1, 1}},
      {"run ends at the row end",
       Join({Repeat(10, 0x80), Repeat(70, 0x01)}),
       {0xCA, 0x80, 0xFF, 0x01, 0xC7, 0x01}},
      {"empty row", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.row), c.expected) << c.name;
  }
}

TEST(PcxRow, NeverWritesPastTheOutput) {
  // Room for one run and a half: only whole runs are written.
  Bytes out(5, 0xEE);
  const Bytes row = {1, 2, 3};
  // The three runs need 6 bytes. After the first run only 1 byte is left, too few for the next
  // run, so 2 is returned and the rest of the buffer keeps 0xEE.
  EXPECT_EQ(EncodePcxRow(row, std::span<std::uint8_t>(out.data(), 3)), 2u);
  EXPECT_EQ(out, (Bytes{0xC1, 1, 0xEE, 0xEE, 0xEE}));
}

TEST(PcxHeader, Example640x350) {
  const auto header = BuildPcxHeader(640, 350);
  const Bytes expectedStart = {0x0A, 0x02, 0x01, 0x01,  // manufacturer, version, runs, 1 bit
                               0x00, 0x00, 0x00, 0x00,  // x min, y min
                               0x7F, 0x02, 0x5D, 0x01,  // x max 639, y max 349
                               0x80, 0x02, 0x5E, 0x01,  // 640, 350
                               0x00, 0x00, 0x00};       // colour 0 black
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 19), expectedStart);
  EXPECT_EQ(Bytes(header.begin() + 19, header.begin() + 64), Repeat(45, 0xFF));  // 1–15 white
  EXPECT_EQ(header[64], 0x00);
  EXPECT_EQ(header[65], 0x01);  // one plane
  EXPECT_EQ(header[66], 0x50);  // 80 bytes a row
  EXPECT_EQ(header[67], 0x00);
  // 68 + 60 = 128 header bytes in all.
  EXPECT_EQ(Bytes(header.begin() + 68, header.end()), Repeat(60, 0x00));
}

TEST(PcxHeader, SizesAndRowBytes) {
  struct Case {
    int width;
    int height;
    int rowBytes;
  };
  // A width that is not a multiple of 8 keeps its last pixels in a padded byte.
  for (const Case& c : std::vector<Case>{
           {8, 2, 1}, {320, 200, 40}, {800, 600, 100}, {2048, 1536, 256}, {644, 10, 81}}) {
    const auto header = BuildPcxHeader(c.width, c.height);
    EXPECT_EQ(header[8] | header[9] << 8, c.width - 1) << c.width;
    EXPECT_EQ(header[10] | header[11] << 8, c.height - 1) << c.height;
    EXPECT_EQ(header[12] | header[13] << 8, c.width) << c.width;
    EXPECT_EQ(header[14] | header[15] << 8, c.height) << c.height;
    // Bytes per row are the width divided by 8 and rounded up: 644 / 8 = 80.5 → 81.
    EXPECT_EQ(header[66] | header[67] << 8, c.rowBytes) << c.width;
  }
}

}  // namespace
}  // namespace huemill::output

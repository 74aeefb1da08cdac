/*
 * Tests WritePng by writing a small RgbFrame to a temporary file and decoding it again with
 * libpng's simplified reader, comparing every pixel. Also checks that bad paths and bad frames
 * make WritePng return false, fill its problem string and leave no file behind. The PngFile
 * fixture gives each test a per-process path and deletes it afterwards.
 */
#include "hosts/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace huemill::hosts {
namespace {

namespace fs = std::filesystem;

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row-major
};

// Reads a PNG with libpng's own reader, as any viewer would.
bool ReadPng(const std::string& path, DecodedPng& out) {
  // The simplified API needs a zeroed png_image with version set before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read and before finish_read, so libpng converts whatever the file
  // stores into 8-bit RGB.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE uses the chosen format: width × height × 3 bytes.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed stride of width × 3; no background colour or
  // colour map is needed for RGB.
  const bool ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

class PngFile : public ::testing::Test {
 protected:
  // fs::remove only returns false when the file does not exist, so cases that never create one
  // still tear down.
  void TearDown() override { fs::remove(path_); }
  // The process id in the name keeps concurrent runs sharing one temp directory apart.
  std::string path_ =
      (fs::temp_directory_path() / ("huemill-shot-" + std::to_string(getpid()) + ".png")).string();
};

TEST_F(PngFile, RoundTripsEveryPixelThroughLibpng) {
  // 5 × 3: an odd width, every channel at its extremes and in between.
  RgbFrame frame;
  frame.width = 5;
  frame.height = 3;
  frame.pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,  //
                  0x123456, 0xABCDEF, 0x555555, 0xAA00AA, 0x010203,  //
                  0xFFFF55, 0x5555FF, 0x808080, 0x7F7F7F, 0xFEDCBA};
  // Starting with a non-empty value checks that a successful write clears the problem string.
  std::string problem = "stale";
  ASSERT_TRUE(WritePng(path_, frame, problem)) << problem;
  EXPECT_EQ(problem, "");

  DecodedPng decoded;
  ASSERT_TRUE(ReadPng(path_, decoded));
  ASSERT_EQ(decoded.width, 5);
  ASSERT_EQ(decoded.height, 3);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t p = frame.pixels[i];
    // Rebuilds 0xRRGGBB from the three decoded bytes so it compares directly with the frame's
    // pixels.
    const std::uint32_t got =
        (decoded.rgb[3 * i] << 16) | (decoded.rgb[3 * i + 1] << 8) | decoded.rgb[3 * i + 2];
    EXPECT_EQ(got, p) << "pixel " << i;
  }
}

TEST_F(PngFile, ReportsWhyItCannotWrite) {
  RgbFrame frame;
  frame.width = 2;
  frame.height = 1;
  frame.pixels = {0, 0};
  struct Case {
    std::string path;
    RgbFrame frame;
    const char* what;
  };
  RgbFrame empty;
  RgbFrame shortPixels = frame;
  // One pixel short of 2 × 1.
  shortPixels.pixels.pop_back();
  const Case cases[] = {
      {path_ + ".missing-dir/x.png", frame, "folder does not exist"},
      {path_, empty, "empty frame"},
      {path_, shortPixels, "fewer pixels than width × height"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(WritePng(c.path, c.frame, problem)) << c.what;
    EXPECT_NE(problem, "") << c.what;
    // After a failure, no file may remain at the path, not even a partial one.
    EXPECT_FALSE(fs::exists(c.path)) << c.what << ": nothing is left behind";
  }
}

}  // namespace
}  // namespace huemill::hosts

// The screen as a 16-colour PNG: read back with libpng, the pixels, colours and pixel proportions
// the GIF of the same job has.
#include "output/png_planes.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/errors.h"
#include "separation/attribute_palette.h"
#include "support/output_files.h"

namespace huemill::output {
namespace {

// Everything the test checks in a written PNG, taken from libpng's own parse. Fields keep their
// zero defaults when a chunk is absent or the read fails, so a failed read shows up as a 0 × 0
// picture in the size assertions.
struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  // The pHYs chunk's pixels per unit across and down.
  png_uint_32 across = 0, down = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;  // one byte per pixel
};

// Cursor for ReadBytes: the whole file and how far libpng has read into it.
struct Reading {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// libpng's read callback. A request past the end calls png_error, which jumps back to the setjmp
// in Read instead of returning, so the copy below only runs when length bytes remain.
void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reading*>(png_get_io_ptr(png));
  if (r->at + length > r->bytes->size()) png_error(png, "short");
  std::copy_n(r->bytes->begin() + static_cast<long>(r->at), length, out);
  r->at += length;
}

ReadBack Read(const std::vector<std::uint8_t>& bytes) {
  ReadBack out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reading reading{&bytes};
  // The jump target must be set before the first libpng call that can fail. Any error lands here,
  // records a failure and returns an empty ReadBack, so the ASSERT_EQ on width stops the case.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng could not read the file";
    return {};
  }
  png_set_read_fn(png, &reading, ReadBytes);
  png_read_info(png, info);
  int interlace, compression, filter;
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &interlace,
               &compression, &filter);
  int unit = 0;
  // Leaves across and down at 0 when the file has no pHYs chunk.
  png_get_pHYs(png, info, &out.across, &out.down, &unit);
  png_colorp colours = nullptr;
  int count = 0;
  // With no PLTE chunk, colours stays null and count stays 0. The palette then comes out empty,
  // and the size-16 assertion fails.
  png_get_PLTE(png, info, &colours, &count);
  out.palette.assign(colours, colours + count);
  // Spreads the 4-bit samples to a byte each, which is why one row needs exactly width bytes. For
  // the 317-wide case, the last half-filled byte yields one pixel, not two.
  png_set_packing(png);  // one byte per pixel
  std::vector<std::uint8_t> row(out.width);
  for (png_uint_32 y = 0; y < out.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    out.pixels.insert(out.pixels.end(), row.begin(), row.end());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

TEST(PngPlanesTest, PixelsColoursAndProportionsOfTheScreen) {
  struct Case {
    int screenWidth, screenHeight, width, height;
    PixelAspect aspect;  // pixels per unit across and down
  };
  // Each expected aspect is 3 × screen width : 4 × screen height in lowest terms, the pixel shape
  // on a 4:3 screen. For example, 640 × 350 gives 1920 : 1400 = 48 : 35, and 2048 × 100 gives 6144
  // : 400 = 384 : 25.
  const std::vector<Case> cases = {
      {640, 350, 640, 350, {48, 35}},  // taller than wide
      {640, 480, 317, 5, {1, 1}},      // square; an odd width
      {320, 200, 320, 200, {6, 5}},    // wider than tall
      {800, 600, 96, 600, {1, 1}},    {2048, 100, 2048, 1, {384, 25}},
  };
  for (const Case& c : cases) {
    display::DisplayAdapter adapter;
    adapter.SetVideoMode(display::kModeEga640x350);
    // One bit per pixel per plane, rounded up to whole bytes: 640 → 80, 2048 → 256.
    adapter.SetBytesPerRow((c.screenWidth + 7) / 8);
    // The seed differs per case, so each case fills the planes with different noise.
    testing::FillPlanesWithNoise(adapter, static_cast<std::uint32_t>(c.width * 31 + c.height));
    GifImageJob job{c.screenWidth, c.screenHeight, c.width, c.height, {}};
    separation::LoadStandardPalette(job.palette, adapter);
    // Makes one entry differ from the standard palette, so matching the GIF table below shows the
    // PNG took its colours from job.palette.
    job.palette.red[9] = 13;  // a level that is not one of the standard four
    platform::MemorySink sink;
    WritePngImage(adapter, job, sink);
    const ReadBack png = Read(sink.Bytes());
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(ScreenPixelAspect(c.screenWidth, c.screenHeight), c.aspect) << what;
    EXPECT_EQ(png.across, c.aspect.across) << what;
    EXPECT_EQ(png.down, c.aspect.down) << what;
    EXPECT_EQ(png.bitDepth, 4) << what;
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE) << what;
    // ASSERT rather than EXPECT, because the pixel comparison below only makes sense once the size
    // matches.
    ASSERT_EQ(png.width, static_cast<png_uint_32>(c.width)) << what;
    ASSERT_EQ(png.height, static_cast<png_uint_32>(c.height)) << what;
    EXPECT_EQ(png.pixels, testing::PixelsOf(adapter, c.width, c.height)) << what;
    // The GIF header's colour table, byte for byte.
    const auto header =
        BuildGifHeader(c.screenWidth, c.screenHeight, c.width, c.height, job.palette);
    // The GIF colour table starts after the 6-byte signature and the 7-byte screen descriptor, so
    // entry a's red sits at 13 + 3a. Entry 9, for example, is at bytes 40, 41 and 42.
    ASSERT_EQ(png.palette.size(), 16u) << what;
    for (int a = 0; a < 16; ++a) {
      EXPECT_EQ(png.palette[a].red, header[13 + 3 * a]) << what << " attribute " << a;
      EXPECT_EQ(png.palette[a].green, header[14 + 3 * a]) << what << " attribute " << a;
      EXPECT_EQ(png.palette[a].blue, header[15 + 3 * a]) << what << " attribute " << a;
    }
  }
}

// A zero side or a 70000-wide picture is refused with kIllegalFunctionCall, and the sink must stay
// empty, so the refusal comes before any byte is written.
TEST(PngPlanesTest, NoPictureNoBytes) {
  display::DisplayAdapter adapter;
  for (const auto& [width, height] :
       std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {70000, 1}}) {
    platform::MemorySink sink;
    try {
      WritePngImage(adapter, GifImageJob{640, 480, width, height, {}}, sink);
      ADD_FAILURE() << width << " x " << height << " was written";
    } catch (const platform::NumberedError& error) {
      EXPECT_EQ(error.code(), platform::kIllegalFunctionCall);
    }
    // Checked whether or not the call threw.
    EXPECT_TRUE(sink.Bytes().empty());
  }
}

}  // namespace
}  // namespace huemill::output

/*
 * Decodes a GIF held in memory through giflib. ReadBytes feeds giflib from a Reading cursor over
 * the span. DecodeGif walks the records up to the first image descriptor, keeping the transparent
 * index from any graphic control block it passes. It then builds a 256-entry colour lookup and
 * writes each row's indices through it into RGBA pixels, following the interlace passes. The
 * Closer frees giflib's file on every return.
 */
#include "pictures/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/picture_format.h"

namespace huemill::pictures {
namespace {

// The read position that giflib's callback advances; DGifOpen keeps its address as UserData, so it
// is declared before the GifFileType and outlives it.
struct Reading {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reading = static_cast<Reading*>(gif->UserData);
  // Copies no more than remain after at, so a truncated file never reads past the span.
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(length, 0)), reading->bytes.size() - reading->at);
  std::memcpy(out, reading->bytes.data() + reading->at, count);
  reading->at += count;
  return static_cast<int>(count);
}

struct Closer {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

std::string Refusal(int error) {
  const char* text = GifErrorString(error);
  return std::string("is a GIF that cannot be decoded: ") + (text ? text : "unknown error");
}

}  // namespace

std::string DecodeGif(std::span<const std::uint8_t> bytes, RgbaPicture& out) {
  out = {};
  Reading reading{bytes};
  int error = 0;
  const std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&reading, ReadBytes, &error));
  if (!gif) return Refusal(error);
  int transparent = -1;  // the colour index shown as transparent, from a graphic control block
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return Refusal(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) return "is a GIF without an image";
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return Refusal(gif->Error);
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        // A later graphic control block before the image replaces an earlier one's index.
        transparent = control.TransparentColor;
      }
      // Every data sub-block is read through to the terminator, so the next record type is read
      // from the right place.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return Refusal(gif->Error);
      }
      continue;
    }
    if (record == IMAGE_DESC_RECORD_TYPE) break;
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Refusal(gif->Error);
  const GifImageDesc& image = gif->Image;
  if (image.Width < 1 || image.Height < 1 || image.Width > kMaxPictureSide ||
      image.Height > kMaxPictureSide) {
    return "is a GIF whose first image has no pixels";
  }
  // Example: a 50 × 40 image at (10, 5) on a 100 × 100 screen gives a 100 × 100 picture; the
  // zeroed pixels leave everything outside the image transparent black.
  const bool onScreen =
      image.Left + image.Width <= gif->SWidth && image.Top + image.Height <= gif->SHeight;
  out.width = onScreen ? gif->SWidth : image.Width;
  out.height = onScreen ? gif->SHeight : image.Height;
  const int left = onScreen ? image.Left : 0;
  const int top = onScreen ? image.Top : 0;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);

  // The image's table, else the screen's, else greys; every index has a colour.
  std::array<std::array<std::uint8_t, 4>, 256> colours{};
  const ColorMapObject* table = image.ColorMap ? image.ColorMap : gif->SColorMap;
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    colours[i] = {level, level, level, 255};
    if (table != nullptr) {
      colours[i] = {0, 0, 0, 255};
      if (i < table->ColorCount) {
        const GifColorType& c = table->Colors[i];
        colours[i] = {c.Red, c.Green, c.Blue, 255};
      }
    }
  }
  // giflib gives -1 when the block names no transparent index, and the test then leaves every
  // colour opaque.
  if (transparent >= 0 && transparent < 256) colours[transparent] = {0, 0, 0, 0};

  // Rows arrive in the order of the four interlace passes, or top to bottom.
  constexpr std::array<int, 4> kPassStart = {0, 4, 2, 1};
  constexpr std::array<int, 4> kPassStep = {8, 8, 4, 2};
  // Example for 10 rows: pass 0 gives rows 0 and 8, pass 1 row 4, pass 2 rows 2 and 6, and pass 3
  // the odd rows.
  const int passes = image.Interlace ? 4 : 1;
  std::vector<GifPixelType> row(static_cast<std::size_t>(image.Width));
  for (int pass = 0; pass < passes; ++pass) {
    const int start = image.Interlace ? kPassStart[pass] : 0;
    const int step = image.Interlace ? kPassStep[pass] : 1;
    for (int y = start; y < image.Height; y += step) {
      if (DGifGetLine(gif.get(), row.data(), image.Width) == GIF_ERROR) {
        const std::string why = Refusal(gif->Error);
        // A failing row leaves out empty, not half drawn.
        out = {};
        return why;
      }
      std::uint8_t* to =
          out.pixels.data() + (static_cast<std::size_t>(top + y) * out.width + left) * 4;
      for (const GifPixelType index : row) {
        std::copy_n(colours[index].data(), 4, to);
        to += 4;
      }
    }
  }
  return {};
}

}  // namespace huemill::pictures

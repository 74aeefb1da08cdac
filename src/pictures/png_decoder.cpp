/*
 * Decodes a PNG held in memory into 8-bit RGBA with libpng. DecodePng creates the read and info
 * structures and passes Reading as the error pointer; Decode also sets it as the I/O pointer.
 * ReadBytes serves bytes from the span and stops libpng at its end. OnError copies libpng's
 * message into Reading and jumps back to Decode's setjmp. On failure the partly filled picture is
 * cleared and the message returned.
 */
#include "pictures/png_decoder.h"

#include <png.h>

#include <cstring>

#include "pictures/picture_format.h"

namespace huemill::pictures {
namespace {

struct Reading {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  // libpng's last error message, cut to fit, which DecodePng reads after a failed Decode.
  char message[200] = "";
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  // Compared against the bytes that remain, so at never passes the end, and a cut file ends in an
  // error rather than a short row.
  if (length > reading->bytes.size() - reading->at) png_error(png, "the data end early");
  std::memcpy(out, reading->bytes.data() + reading->at, length);
  reading->at += length;
}

// libpng reports a failure by calling this, which must not return: the message is kept and the
// decoder jumps back.
void OnError(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  std::snprintf(reading->message, sizeof reading->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on every return of DecodePng, including after a jump back from an error.
  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Everything the jump back from an error could skip lives in the caller.
bool Decode(Decoder& d, Reading& reading, RgbaPicture& out) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_user_limits(d.png, kMaxPictureSide, kMaxPictureSide);
  png_set_read_fn(d.png, &reading, ReadBytes);
  png_read_info(d.png, d.info);
  // Whatever the file holds becomes red, green, blue and alpha bytes.
  png_set_expand(d.png);
  png_set_scale_16(d.png);
  png_set_gray_to_rgb(d.png);
  png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
  // An interlaced file needs several passes over every row, each filling in more of the same rows.
  const int passes = png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  out.width = static_cast<int>(png_get_image_width(d.png, d.info));
  out.height = static_cast<int>(png_get_image_height(d.png, d.info));
  const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 4;
  out.pixels.resize(rowBytes * static_cast<std::size_t>(out.height));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < out.height; ++y) {
      png_read_row(d.png, out.pixels.data() + rowBytes * static_cast<std::size_t>(y), nullptr);
    }
  }
  png_read_end(d.png, nullptr);
  return true;
}

}  // namespace

std::string DecodePng(std::span<const std::uint8_t> bytes, RgbaPicture& out) {
  Reading reading{bytes};
  Decoder d;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, OnError, OnWarning);
  if (d.png != nullptr) d.info = png_create_info_struct(d.png);
  if (d.info == nullptr) return "is a PNG that cannot be decoded: no memory for the decoder";
  if (Decode(d, reading, out)) return {};
  out = {};
  return std::string("is a PNG that cannot be decoded: ") + reading.message;
}

}  // namespace huemill::pictures

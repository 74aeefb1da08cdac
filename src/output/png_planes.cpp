/*
 * Encodes the screen as a 4-bit palette PNG through libpng, entirely in memory. WritePngImage
 * checks the size and creates the libpng structs in a Writer. It also makes the row reader, the
 * packing buffer and the byte vector, then hands all of them to Encode. Encode writes the header,
 * the 16-colour palette and pHYs, then packs each attribute row into nibbles. A libpng error jumps
 * back to Encode's setjmp, which returns false and is then raised as out of memory.
 */
#include "output/png_planes.h"

#include <png.h>

#include <algorithm>
#include <numeric>

#include "platform/errors.h"

namespace huemill::output {
namespace {

// A 6-bit level as the GIF header stores it: 0, 21, 42, 63 become 0, 85, 170, 255.
png_byte EightBitLevel(int level) {
  const int v = std::clamp(level, 0, 63);
  return static_cast<png_byte>(4 * v + v % 4);
}

// libpng's output collects into memory; the sink gets the bytes only once the file is whole, so
// no error of the sink has to cross libpng's C frames.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void Flush(png_structp) {}

// This handler must not return to libpng. It jumps back to the setjmp in Encode.
void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The destructor runs on every exit, including RaiseError, and frees whichever structs were
  // created.
  ~Writer() { png_destroy_write_struct(&png, &info); }
};

// Everything the jump back from an error could skip lives in the caller.
bool Encode(Writer& w, const GifImageJob& job, PlaneRowReader& rows, std::vector<png_byte>& packed,
            std::vector<std::uint8_t>& bytes) {
  // setjmp returns nonzero only when OnError jumps here, in which case encoding stops with false.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &bytes, AppendBytes, Flush);
  const int width = job.outputWidth;
  const int height = job.outputHeight;
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int a = 0; a < 16; ++a) {
    colours[a] = {EightBitLevel(job.palette.red[a]), EightBitLevel(job.palette.green[a]),
                  EightBitLevel(job.palette.blue[a])};
  }
  png_set_PLTE(w.png, w.info, colours, 16);
  const PixelAspect aspect = ScreenPixelAspect(job.screenWidth, job.screenHeight);
  png_set_pHYs(w.png, w.info, aspect.across, aspect.down, PNG_RESOLUTION_UNKNOWN);
  png_write_info(w.png, w.info);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* attributes = rows.Row(y);
    // The buffer is cleared on each row because the pixels are ORed in.
    std::fill(packed.begin(), packed.end(), png_byte{0});
    for (int x = 0; x < width; ++x) {
      // An even x fills the high nibble and an odd x the low one. For example, x = 3 with
      // attribute 9 gives packed[1] |= 0x09.
      packed[static_cast<std::size_t>(x / 2)] |=
          static_cast<png_byte>((attributes[x] & 15) << ((x & 1) ? 0 : 4));
    }
    png_write_row(w.png, packed.data());
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

// For example, a 640 × 350 screen gives across 1920 and down 1400, with gcd 40, so pHYs gets 48 :
// 35.
PixelAspect ScreenPixelAspect(int screenWidth, int screenHeight) {
  const std::uint32_t across = 3u * static_cast<std::uint32_t>(std::max(screenWidth, 1));
  const std::uint32_t down = 4u * static_cast<std::uint32_t>(std::max(screenHeight, 1));
  const std::uint32_t common = std::gcd(across, down);
  return {across / common, down / common};
}

void WritePngImage(const display::DisplayAdapter& adapter, const GifImageJob& job,
                   platform::ByteSink& sink) {
  if (job.outputWidth < 1 || job.outputWidth > 0xFFFF || job.outputHeight < 1 ||
      job.outputHeight > 0xFFFF) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (w.png != nullptr) w.info = png_create_info_struct(w.png);
  PlaneRowReader rows(adapter, job.outputWidth);
  // One byte holds two pixels, rounded up, so width 5 needs 3 bytes.
  std::vector<png_byte> packed(static_cast<std::size_t>(job.outputWidth + 1) / 2);
  std::vector<std::uint8_t> bytes;
  // A null info also covers a failed png_create_write_struct, since info is only made when png
  // exists.
  if (w.info == nullptr || !Encode(w, job, rows, packed, bytes)) {
    platform::RaiseError(platform::kOutOfMemory);  // libpng fails only when memory runs out
  }
  // The sink only receives the bytes once png_write_end has finished.
  sink.Write(bytes);
}

}  // namespace huemill::output

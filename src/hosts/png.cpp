/*
 * Saves an RgbFrame as an 8-bit RGB PNG through libpng. WritePng checks the frame and opens and
 * owns the file. WriteRows owns the libpng structures and turns each frame row into the caller's
 * buffer of three bytes a pixel before writing it. libpng errors jump back to WriteRows's setjmp
 * point, with the message stored in problem. Any failure, including one on closing, deletes the
 * partly written file.
 */
#include "hosts/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace huemill::hosts {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports failures by longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  // The error pointer is &problem, handed over in png_create_write_struct.
  auto* problem = static_cast<std::string*>(png_get_error_ptr(png));
  if (problem != nullptr) *problem = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the write.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything the setjmp block touches lives outside it, so a longjmp skips no destructor.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

bool WriteRows(std::FILE* file, const RgbFrame& frame, std::vector<png_byte>& row,
               std::string& problem) {
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError, OnPngWarning);
  if (writer.png == nullptr) {
    problem = "cannot start the PNG writer";
    return false;
  }
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) {
    problem = "cannot start the PNG writer";
    return false;
  }
  // Nonzero only when OnPngError has jumped back here; problem already holds its message.
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_init_io(writer.png, file);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* source = &frame.pixels[static_cast<std::size_t>(y) * frame.width];
    for (int x = 0; x < frame.width; ++x) {
      // Splits 0x00RRGGBB into its red, green and blue bytes; the top byte is dropped.
      row[3 * x] = static_cast<png_byte>(source[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(source[x]);
    }
    png_write_row(writer.png, row.data());
  }
  png_write_end(writer.png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const RgbFrame& frame, std::string& problem) {
  problem.clear();
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    problem = "no picture to write";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    problem = path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  // A half-written file is removed rather than left looking like a picture.
  if (!WriteRows(file.get(), frame, row, problem)) {
    // Covers failures that set no message.
    if (problem.empty()) problem = "PNG writer failed";
    // The file is closed before it is removed.
    file.reset();
    std::remove(path.c_str());
    return false;
  }
  // release hands the file to fclose once, since buffered data can still fail to flush here.
  if (std::fclose(file.release()) != 0) {
    problem = path + ": " + std::strerror(errno);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace huemill::hosts

#include "pictures/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared before it, and jerror.h comes after it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "pictures/picture_format.h"

namespace huemill::pictures {
namespace {

// A progressive stream of thousands of tiny scans would take minutes to decode; real pictures
// have about ten.
constexpr int kMaxScans = 500;

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to the
// decoder with the message kept.
struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
  bool endedEarly;  // the data ended before the last scan (libjpeg only warns and pads it grey)
};

void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

// Warnings are dropped but one: a picture whose data end early is refused, not shown half grey.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<ErrorManager*>(info->err)->endedEarly = true;
  }
}

void OnProgress(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "has more than %d scans", kMaxScans);
    std::longjmp(errors->back, 1);
  }
}

// The decoding itself, in a function of its own with no object that needs destroying: the jump
// back from an error skips no destructor. rows is filled in by the caller's vector.
bool Decode(j_decompress_ptr info, ErrorManager& errors, std::span<const std::uint8_t> bytes,
            int shrink, RgbaPicture& out) {
  if (setjmp(errors.back)) return false;
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  // Four-colour (CMYK) pictures are left to the library's RGB conversion, which cannot do them.
  info->out_color_space = JCS_EXT_RGBA;
  info->scale_num = 1;
  info->scale_denom = static_cast<unsigned>(shrink);
  jpeg_calc_output_dimensions(info);
  if (info->output_width < 1 || info->output_height < 1 || info->image_width > kMaxPictureSide ||
      info->image_height > kMaxPictureSide) {
    std::snprintf(errors.message, sizeof errors.message, "has an impossible size");
    return false;
  }
  jpeg_start_decompress(info);
  out.width = static_cast<int>(info->output_width);
  out.height = static_cast<int>(info->output_height);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row =
        out.pixels.data() + static_cast<std::size_t>(info->output_scanline) * out.width * 4;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

std::string DecodeJpeg(std::span<const std::uint8_t> bytes, int shrink, RgbaPicture& out) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = OnError;
  errors.standard.emit_message = OnMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  jpeg_create_decompress(&info);
  info.progress = &progress;
  const bool decoded = Decode(&info, errors, bytes, shrink, out);
  jpeg_destroy_decompress(&info);
  if (decoded && !errors.endedEarly) return {};
  out = {};
  if (decoded) return "is a JPEG whose data end early";
  return std::string("is a JPEG that cannot be decoded: ") + errors.message;
}

}  // namespace huemill::pictures

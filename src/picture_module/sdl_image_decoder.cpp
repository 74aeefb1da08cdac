#include "picture_module/sdl_image_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace huemill::picture_module {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Some libraries behind SDL2_image (libtiff, libpng) print their complaints on standard error
// before SDL2_image reports the failure; the program says it once, in its own line. Standard error
// points at /dev/null while a picture is decoded.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
    if (sink >= 0) ::close(sink);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// SDL2_image 2.6 takes a Targa's origin flag the wrong way round: pictures stored bottom row first
// (the usual way) come out upside down, and so do those stored top row first.
void TurnUpsideDown(pictures::RgbaPicture& picture) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  for (int top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(picture.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * top),
                     picture.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * (top + 1)),
                     picture.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * bottom));
  }
}

}  // namespace

std::string DecodeWithSdlImage(std::span<const std::uint8_t> bytes, pictures::PictureFormat format,
                               pictures::RgbaPicture& out) {
  const std::string type(pictures::FormatName(format));
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return "cannot be read";
  Surface decoded;
  {
    const QuietStandardError quiet;
    decoded.reset(IMG_LoadTyped_RW(source, 1, type.c_str()));
  }
  if (!decoded) return "is a " + type + " picture that cannot be decoded: " + IMG_GetError();
  // One layout for every format: red, green, blue and alpha bytes in that order.
  const Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return "is a " + type + " picture that cannot be converted: " + SDL_GetError();
  out.width = rgba->w;
  out.height = rgba->h;
  const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
  out.pixels.resize(rowBytes * static_cast<std::size_t>(rgba->h));
  const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(out.pixels.data() + rowBytes * static_cast<std::size_t>(y),
                rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                rowBytes);
  }
  if (format == pictures::PictureFormat::Tga) TurnUpsideDown(out);
  return {};
}

}  // namespace huemill::picture_module

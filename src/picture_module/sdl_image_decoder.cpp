#include "picture_module/sdl_image_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace huemill::picture_module {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::string DecodeWithSdlImage(std::span<const std::uint8_t> bytes, pictures::PictureFormat format,
                               pictures::RgbaPicture& out) {
  const std::string type(pictures::FormatName(format));
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return "cannot be read";
  const Surface decoded(IMG_LoadTyped_RW(source, 1, type.c_str()));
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
  return {};
}

}  // namespace huemill::picture_module

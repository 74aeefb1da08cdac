// The entry of the picture module.
#include "picture_module/picture_module.h"

#include "picture_module/sdl_image_decoder.h"
#include "pictures/picture_import.h"

namespace {

using namespace huemill;

// Fits pictures::ImportPicture to the module's function shape by passing
// picture_module::DecodeWithSdlImage as its decoder.
std::string ImportPicture(std::span<const std::uint8_t> bytes, const std::string& name,
                          pictures::Framing framing, input::FrameSpan frame,
                          input::PaletteSpan palette) {
  return pictures::ImportPicture(bytes, name, framing, picture_module::DecodeWithSdlImage, frame,
                                 palette);
}

// kModule has static storage, so the pointer handed out stays valid for as long as the module is
// loaded.
constexpr picture_module::PictureModule kModule = {picture_module::kPictureModuleVersion,
                                                   ImportPicture};

}  // namespace

// extern "C" and default visibility let the loader find this function by its unmangled name.
extern "C" __attribute__((visibility("default"))) const picture_module::PictureModule*
huemill_picture_module() {
  return &kModule;
}

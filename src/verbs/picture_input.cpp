/*
 * Reads a picture file into the run buffers' frame and palette by one of three roads, and reports
 * each failure as a sentence part instead of an exception. ReadAnyPicture picks the road from the
 * name and the first six bytes: .BLD names go to ReadWorkFiles, GIF87a files to ReadGifPicture,
 * and the rest to ImportPictureFile, which reads the whole file and passes it to the picture
 * module. LoadPictureModule keeps the module, or a recorded failure, in statics for the life of
 * the process.
 */
#include "verbs/picture_input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "input/gif_reader.h"
#include "picture_module/picture_module.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/modules.h"
#include "shell/display_road.h"
#include "shell/run_files.h"

namespace huemill::verbs {
namespace {

// A picture file is read whole before it is judged; none of a size HUEMILL decodes comes near.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{512} << 20;

// Once a module of the matching version is found, it is returned from then on. Once failure holds
// text, each later call copies it into whyNot without searching again. An entry of another version
// records that the file is not this program's.
const picture_module::PictureModule* LoadPictureModule(std::string& whyNot) {
  static const picture_module::PictureModule* module = nullptr;
  static std::string failure;
  if (module != nullptr) return module;
  if (!failure.empty()) {
    whyNot = failure;
    return nullptr;
  }
  using Entry = const picture_module::PictureModule* (*)();
  const auto entry = reinterpret_cast<Entry>(platform::FindModuleEntry(
      picture_module::kPictureModuleFile, picture_module::kPictureModuleEntry, failure));
  if (entry != nullptr && entry()->version == picture_module::kPictureModuleVersion) {
    module = entry();
    return module;
  }
  if (entry != nullptr) {
    failure = std::string(picture_module::kPictureModuleFile) + " is not this program's";
  }
  whyNot = failure;
  return nullptr;
}

// Compares the tail with the text's last bytes through platform::UpperCase, so "pic.bld" ends with
// ".BLD". A text shorter than the tail gives false.
bool EndsWithIgnoringCase(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return platform::UpperCase(static_cast<std::uint8_t>(a)) ==
                             platform::UpperCase(static_cast<std::uint8_t>(b));
                    });
}

// The first bytes of a file (fewer when it is shorter).
std::string FirstBytes(const std::string& path, std::size_t count) {
  platform::InputFile file(path);
  std::string bytes(count, '\0');
  // Shrinks to the count ReadFully reports, so a 3-byte file gives 3 bytes and matches no 6-byte
  // signature.
  bytes.resize(platform::ReadFully(
      file, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
  return bytes;
}

std::string ReadGifPicture(const std::string& path, shell::RunBuffers& b) {
  platform::InputFile file(path);
  try {
    const input::GifHeader header = input::ReadGifHeader(file, b.Palette());
    if (!header.refusal.empty()) return header.refusal;
    const auto frame = b.Frame();
    // Zeroed first, so cells the image does not cover stay 0.
    std::fill(frame.begin(), frame.end(), std::uint8_t{0});
    return shell::DecodeGifImage(file, header.screen, b, frame);
  } catch (const platform::NumberedError& error) {
    // The reader's error 5: the file ends inside a field of the header or image descriptor (the
    // screens show an empty box for it).
    if (error.code() == platform::kIllegalFunctionCall) return "ends inside its header";
    // Other numbered errors go on to ReadAnyPicture, which turns them into their message.
    throw;
  }
}

std::string ReadWorkFiles(const std::string& path, shell::RunBuffers& b) {
  const std::string directory = platform::DirectoryOf(path);
  const std::string name = platform::FileNameOf(path);
  // Only reached for names ending in .BLD in any case, so "SUNSET.BLD" gives base "SUNSET".
  const std::string base = name.substr(0, name.size() - 4);  // without ".BLD"
  if (shell::FindPalettePartner(directory, base).empty()) return "Matching .PLT file NOT FOUND !";
  shell::LoadWorkFiles(directory, base, b.paletteBuffer, b.Frame());
  return {};
}

}  // namespace

std::string NumberedErrorText(int code) {
  std::string text(platform::FileErrorMessage(code));
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  // A message of blanks only comes back unchanged. Otherwise "  X  " becomes "X".
  return first == std::string::npos ? text : text.substr(first, last - first + 1);
}

std::string ImportPictureFile(const std::string& path, pictures::Framing framing,
                              input::FrameSpan frame, input::PaletteSpan palette) {
  std::vector<std::uint8_t> bytes;
  try {
    platform::InputFile file(path);
    std::array<std::uint8_t, 1 << 16> piece;
    while (const std::size_t got = platform::ReadFully(file, piece)) {
      // Checked before each append, so the buffer never grows past the limit. The loop ends when
      // ReadFully returns 0.
      if (bytes.size() + got > kMaxPictureFileBytes) {
        return "is larger than the 512 MB a picture file may have";
      }
      bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    }
  } catch (const platform::NumberedError& error) {
    return NumberedErrorText(error.code());
  }
  std::string whyNot;
  // Looked up only after the file was read, so an unreadable file is reported by its own error
  // first.
  const picture_module::PictureModule* module = LoadPictureModule(whyNot);
  if (module == nullptr) return "cannot be imported: " + whyNot;
  return module->importPicture(bytes, path, framing, frame, palette);
}

std::string ReadAnyPicture(const std::string& path, pictures::Framing framing,
                           shell::RunBuffers& b) {
  // Every picture starts as the first of a run does: a palette the picture does not set is black
  // (a GIF without a colour table, a short .PLT), not the previous picture's.
  std::fill(b.paletteBuffer.begin(), b.paletteBuffer.end(), std::uint8_t{0});
  try {
    if (EndsWithIgnoringCase(path, ".BLD")) return ReadWorkFiles(path, b);
    const std::string start = FirstBytes(path, 6);
    // A GIF89a file goes to the picture module even under a .GIF name. A GIF87a file takes the G
    // road whatever its name.
    if (start == "GIF87a" || (EndsWithIgnoringCase(path, ".GIF") && start != "GIF89a")) {
      return ReadGifPicture(path, b);
    }
  } catch (const platform::NumberedError& error) {
    return NumberedErrorText(error.code());
  }
  return ImportPictureFile(path, framing, b.Frame(), b.Palette());
}

}  // namespace huemill::verbs

/*
 * Reads a GIF file's header and first image block from a byte source. ReadGifHeader scans to a
 * 'G', checks the version, then reads the screen descriptor and, when flagged, the global colour
 * table. ReadImageBlock skips to the image separator, reads the image descriptor and any local
 * colour table, then hands the pixel data to the decoder. A file that ends inside a field raises
 * error 5, while a bad signature or a missing separator returns refusal text instead.
 */
#include "input/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/errors.h"

namespace huemill::input {

namespace {

constexpr std::uint8_t kSignatureStart = 'G';
constexpr std::uint8_t kImageSeparator = ',';
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;

// One byte, or false at the end of the file.
bool ReadByte(platform::ByteSource& source, std::uint8_t& byte) {
  return source.Read(std::span<std::uint8_t>(&byte, 1)) == 1;
}

// A byte field: the end of the file here is error 5.
int ReadByteField(platform::ByteSource& source) {
  std::uint8_t byte = 0;
  if (!ReadByte(source, byte)) platform::RaiseError(platform::kIllegalFunctionCall);
  return byte;
}

// A little-endian 16-bit field: fewer than two bytes is error 5.
int ReadWordField(platform::ByteSource& source) {
  std::array<std::uint8_t, 2> bytes{};
  if (platform::ReadFully(source, bytes) != bytes.size())
    platform::RaiseError(platform::kIllegalFunctionCall);
  // Little-endian: the bytes {0x40, 0x01} give 0x40 | 0x100 = 320.
  return bytes[0] | bytes[1] << 8;
}

// Colours of a colour table from its size bits (flags bits 0–2).
int ColourCount(int flags) {
  // The size bits give 2 to the power (bits + 1): 0 gives 2 colours, 7 gives 1 << 8 = 256.
  return 1 << ((flags & 7) + 1);
}

}  // namespace

GifHeader ReadGifHeader(platform::ByteSource& source, PaletteSpan palette) {
  std::uint8_t byte = 0;
  // At the end of the file the loop simply stops; the version read below then comes up short and
  // the header is refused.
  while (ReadByte(source, byte) && byte != kSignatureStart) {
  }
  std::array<std::uint8_t, 2> prefix{};
  const std::size_t prefixLength = platform::ReadFully(source, prefix);
  std::array<std::uint8_t, 3> version{};
  const std::size_t versionLength = platform::ReadFully(source, version);
  if (versionLength != version.size() || version[0] != '8' || version[1] != '7' ||
      version[2] != 'a') {
    GifHeader refused;
    // Only the prefix bytes actually read go into the refusal text.
    refused.refusal.assign(prefix.begin(), prefix.begin() + prefixLength);
    refused.refusal += "Bad GIF siganture";
    return refused;
  }

  GifScreen screen;
  screen.width = ReadWordField(source);
  screen.height = ReadWordField(source);
  const int flags = ReadByteField(source);
  ReadByteField(source);  // background colour index
  ReadByteField(source);  // aspect byte
  // Set from the flags even when no global colour table follows.
  screen.colours = ColourCount(flags);
  if (flags & kColourTableFlag) ReadColourTable(source, screen.colours, palette);
  return {screen, {}};
}

void ReadColourTable(platform::ByteSource& source, int count, PaletteSpan palette) {
  std::array<std::uint8_t, kPaletteBytes> table{};
  // Clamping to 256 entries keeps wanted at most 3 × 256 = 768 bytes.
  const std::size_t wanted = 3 * static_cast<std::size_t>(std::clamp(count, 0, 256));
  const std::size_t got = platform::ReadFully(source, std::span(table).first(wanted));
  // Each 8-bit level becomes 0–63 (255 >> 2 = 63). Bytes read before a short read are stored
  // before the error is raised.
  for (std::size_t i = 0; i < got; ++i) palette[i] = static_cast<std::uint8_t>(table[i] >> 2);
  if (got != wanted) platform::RaiseError(platform::kIllegalFunctionCall);
}

std::string ReadImageBlock(platform::ByteSource& source, LzwDecoder& decoder, PaletteSpan palette) {
  // Whatever precedes the separator is skipped unread, extension blocks included.
  std::uint8_t byte = 0;
  do {
    // Running out of file before any separator is a refusal, not error 5.
    if (!ReadByte(source, byte)) return kNoImageRefusal;
  } while (byte != kImageSeparator);

  const int left = ReadWordField(source);
  const int top = ReadWordField(source);
  const int width = ReadWordField(source);
  const int height = ReadWordField(source);
  const int flags = ReadByteField(source);
  if (flags & kColourTableFlag) {
    ReadColourTable(source, ColourCount(flags), palette);
    const DecodeHooks& hooks = decoder.Hooks();
    if (hooks.paletteChanged != nullptr) hooks.paletteChanged(hooks.context, palette);
  }
  const int codeSize = ReadByteField(source);
  // Bit 6 of the image flags selects interlaced row order.
  decoder.DecodeImage(source, codeSize, left, top, width, height, (flags & kInterlaceFlag) != 0);
  return {};
}

}  // namespace huemill::input

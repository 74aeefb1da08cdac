#include "input/work_files.h"

#include <algorithm>
#include <array>

#include "input/byte_streams.h"
#include "platform/errors.h"

namespace huemill::input {

namespace {

// The name of the file in directory that matches name without regard to case, or name itself.
std::string PathIgnoringCase(const std::string& directory, const std::string& name) {
  const std::string found = platform::FindNameIgnoringCase(directory, name);
  return directory + (found.empty() ? name : found);
}

}  // namespace

std::size_t LoadMemoryImage(platform::ByteSource& source, std::span<std::uint8_t> place) {
  std::array<std::uint8_t, kMemoryImageHeaderBytes> header{};
  if (ReadFully(source, header) != header.size()) platform::RaiseError(platform::kBadFileMode);
  const std::size_t length = header[5] | header[6] << 8;
  const std::size_t wanted = std::min(length, place.size());
  const std::size_t stored = ReadFully(source, place.first(wanted));
  if (stored != wanted) platform::RaiseError(platform::kBadFileMode);
  return stored;
}

void SaveMemoryImage(platform::ByteSink& sink, std::span<const std::uint8_t> block,
                     std::uint16_t segment, std::uint16_t offset) {
  if (block.size() > 0xFFFF) platform::RaiseError(platform::kIllegalFunctionCall);
  const auto length = static_cast<std::uint16_t>(block.size());
  const std::array<std::uint8_t, kMemoryImageHeaderBytes> header = {
      kMemoryImageIdentifier,
      static_cast<std::uint8_t>(segment & 0xFF),
      static_cast<std::uint8_t>(segment >> 8),
      static_cast<std::uint8_t>(offset & 0xFF),
      static_cast<std::uint8_t>(offset >> 8),
      static_cast<std::uint8_t>(length & 0xFF),
      static_cast<std::uint8_t>(length >> 8),
  };
  sink.Write(header);
  sink.Write(block);
}

void LoadWorkFiles(const std::string& directory, const std::string& base,
                   PaletteBufferSpan paletteBuffer, FrameSpan frame) {
  {
    platform::InputFile palette(PathIgnoringCase(directory, base + ".PLT"));
    LoadMemoryImage(palette, paletteBuffer);
  }
  platform::InputFile picture(PathIgnoringCase(directory, base + ".BLD"));
  // The frame's storage serves other stages between pictures (the Laboratory's snapshot): what
  // a short .BLD does not cover is black, not whatever was left there.
  std::fill(frame.begin(), frame.end(), std::uint8_t{0});
  LoadMemoryImage(picture, frame);
}

void SaveWorkingCopy(ConstFrameSpan frame) {
  platform::OutputFile file(kWorkingCopyName);
  SaveMemoryImage(file, frame, kWorkingCopySegment, kWorkingCopyOffset);
  file.Commit();
}

void LoadWorkingCopy(FrameSpan buffer) {
  platform::InputFile file(kWorkingCopyName);
  // The program writes whole pictures only; the rest of a shorter one would be the buffer's
  // previous use (the decoder's tables), so such a copy is refused.
  if (LoadMemoryImage(file, buffer) != buffer.size()) platform::RaiseError(platform::kBadFileMode);
}

}  // namespace huemill::input

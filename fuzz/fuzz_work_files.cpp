// Any bytes as a memory-image file: a .BLD, a .PLT or "temp.bld" of any length and header.
// In memory it is loaded into places the size of the palette buffer and of a picture, and what
// was stored is checked against the header: exactly the data, nothing past the place, error 54
// (and nothing else) when the file is shorter than it says. On disk the same bytes are loaded
// through the program's own file reading as a .PLT/.BLD pair and as the working copy. Finally
// the writer's output is read back.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "input/memory_image.h"
#include "platform/byte_streams.h"
#include "platform/errors.h"
#include "shell/run_files.h"

namespace {

using namespace huemill;

constexpr std::uint8_t kUntouched = 0xA5;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool AllAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// The header's length field and the data behind the header.
struct Parsed {
  bool hasHeader;
  std::size_t length;
  std::span<const std::uint8_t> data;
};

Parsed Parse(std::span<const std::uint8_t> file) {
  if (file.size() < input::kMemoryImageHeaderBytes) return {false, 0, {}};
  return {true, static_cast<std::size_t>(file[5] | file[6] << 8), file.subspan(7)};
}

// Loads file into place and checks what was stored; returns the bytes stored.
std::size_t LoadAndCheck(std::span<const std::uint8_t> file, std::span<std::uint8_t> place) {
  const Parsed parsed = Parse(file);
  const std::size_t wanted = std::min(parsed.length, place.size());
  std::fill(place.begin(), place.end(), kUntouched);
  platform::MemorySource source(file);
  std::size_t stored = 0;
  try {
    stored = input::LoadMemoryImage(source, place);
    Require(parsed.hasHeader && parsed.data.size() >= wanted && stored == wanted);
  } catch (const platform::NumberedError& error) {
    Require(error.code() == platform::kBadFileMode);
    Require(!parsed.hasHeader || parsed.data.size() < wanted);
    stored = parsed.data.size();  // what there was is stored before the error
  }
  Require(std::equal(parsed.data.begin(), parsed.data.begin() + static_cast<long>(stored),
                     place.begin()));
  Require(AllAre(place.subspan(stored), kUntouched));
  return stored;
}

struct Storage {
  std::unique_ptr<std::uint8_t[]> paletteBuffer{new std::uint8_t[input::kPaletteBufferBytes]()};
  std::unique_ptr<std::uint8_t[]> frame{new std::uint8_t[input::kFrameBytes]()};
  std::unique_ptr<std::uint8_t[]> block{new std::uint8_t[0xFFFF]()};
};

// "temp.bld", "F.PLT" and "F.BLD" are one file under three names in a directory of our own.
void WriteTheFile(std::span<const std::uint8_t> bytes) {
  const int fd = ::open(shell::kWorkingCopyName, O_WRONLY | O_TRUNC | O_CREAT, 0600);
  Require(fd >= 0);
  Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

void LoadFromDisk(Storage& s, std::span<const std::uint8_t> file) {
  const Parsed parsed = Parse(file);
  WriteTheFile(file);
  const input::PaletteBufferSpan palette(s.paletteBuffer.get(), input::kPaletteBufferBytes);
  const input::FrameSpan frame(s.frame.get(), input::kFrameBytes);
  std::fill(palette.begin(), palette.end(), kUntouched);
  std::fill(frame.begin(), frame.end(), kUntouched);
  const std::size_t paletteWanted = std::min(parsed.length, palette.size());
  const std::size_t frameWanted = std::min(parsed.length, frame.size());
  try {
    shell::LoadWorkFiles("", "F", palette, frame);
    Require(parsed.hasHeader && parsed.data.size() >= frameWanted);
    Require(std::equal(parsed.data.begin(), parsed.data.begin() + static_cast<long>(paletteWanted),
                       palette.begin()));
    Require(AllAre(palette.subspan(paletteWanted), kUntouched));
    Require(std::equal(parsed.data.begin(), parsed.data.begin() + static_cast<long>(frameWanted),
                       frame.begin()));
    Require(AllAre(std::span(frame).subspan(frameWanted), 0));
  } catch (const platform::NumberedError& error) {
    Require(error.code() == platform::kBadFileMode);
    Require(!parsed.hasHeader || parsed.data.size() < frameWanted);
  }

  const bool whole =
      parsed.hasHeader && parsed.length >= frame.size() && parsed.data.size() >= frame.size();
  try {
    shell::LoadWorkingCopy(frame);
    Require(whole && std::equal(frame.begin(), frame.end(), parsed.data.begin()));
  } catch (const platform::NumberedError& error) {
    Require(error.code() == platform::kBadFileMode && !whole);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char directory[] = "/tmp/huemill-fuzz-work-files-XXXXXX";
  Require(::mkdtemp(directory) != nullptr && ::chdir(directory) == 0);
  WriteTheFile({});
  Require(::link(shell::kWorkingCopyName, "F.PLT") == 0 &&
          ::link(shell::kWorkingCopyName, "F.BLD") == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Storage* storage = new Storage;
  const std::span<const std::uint8_t> file(data, size);

  LoadAndCheck(file, std::span(storage->paletteBuffer.get(), input::kPaletteBufferBytes));
  LoadAndCheck(file, std::span(storage->frame.get(), input::kFrameBytes));
  LoadFromDisk(*storage, file);

  // What the writer saves, the loader gives back: the block, and the header it was given.
  const auto block = file.first(std::min<std::size_t>(size, 0xFFFF));
  const std::uint16_t segment = size > 1 ? static_cast<std::uint16_t>(data[0] | data[1] << 8) : 0;
  platform::MemorySink sink;
  input::SaveMemoryImage(sink, block, segment, 0x1234);
  const auto& saved = sink.Bytes();
  Require(saved.size() == 7 + block.size() && saved[0] == input::kMemoryImageIdentifier);
  Require((saved[1] | saved[2] << 8) == segment && (saved[3] | saved[4] << 8) == 0x1234);
  Require(LoadAndCheck(saved, std::span(storage->block.get(), block.size())) == block.size());
  Require(std::equal(block.begin(), block.end(), storage->block.get()));
  return 0;
}

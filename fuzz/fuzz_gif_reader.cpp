// Any bytes as a GIF file, read and decoded as the picture road does: once through the resample
// maps of whatever screen size the header gives, once placed directly. Every storage the
// decoder is handed is a heap block of exactly the promised size, so a write past any of them
// is caught; the only error a file in memory may raise is 5 (a field cut short), and the only
// texts are the two the reader knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "input/gif_reader.h"
#include "input/lzw_decoder.h"
#include "platform/byte_streams.h"
#include "platform/errors.h"

namespace {

using namespace huemill;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Storage {
  std::unique_ptr<std::uint8_t[]> frame{new std::uint8_t[input::kFrameBytes]()};
  std::unique_ptr<std::uint8_t[]> palette{new std::uint8_t[input::kPaletteBytes]()};
  std::unique_ptr<std::uint8_t[]> stringTable{new std::uint8_t[input::kStringTableBytes]()};
  std::unique_ptr<std::uint8_t[]> readBuffer{new std::uint8_t[input::kReadBufferUsed]()};
  std::unique_ptr<std::uint16_t[]> columnMap{new std::uint16_t[input::kColumnMapEntries]()};
  std::unique_ptr<std::uint16_t[]> rowMap{new std::uint16_t[input::kRowMapEntries]()};
  std::unique_ptr<input::LzwDecoder> decoder = std::make_unique<input::LzwDecoder>();
};

// The decoder reports a row only once it lies in the target area.
void CheckRow(void*, int targetRow) {
  Require(targetRow >= 0 && targetRow < input::kFrameHeight);
}
void NoteLocalTable(void*, input::ConstPaletteSpan) {}

void ReadAndDecode(Storage& s, std::span<const std::uint8_t> file, bool directPlacement) {
  platform::MemorySource source(file);
  const input::PaletteSpan palette(s.palette.get(), input::kPaletteBytes);
  try {
    const input::GifHeader header = input::ReadGifHeader(source, palette);
    if (!header.refusal.empty()) {
      Require(EndsWith(header.refusal, "Bad GIF siganture") && header.refusal.size() <= 2 + 17);
      return;
    }
    const input::GifScreen& screen = header.screen;
    Require(screen.colours >= 2 && screen.colours <= 256 &&
            (screen.colours & (screen.colours - 1)) == 0);
    Require(screen.width >= 0 && screen.width <= 0xFFFF && screen.height >= 0 &&
            screen.height <= 0xFFFF);
    input::LzwDecoder& decoder = *s.decoder;
    if (!directPlacement) {
      const std::span<std::uint16_t, input::kColumnMapEntries> columnMap(s.columnMap.get(),
                                                                         input::kColumnMapEntries);
      const std::span<std::uint16_t, input::kRowMapEntries> rowMap(s.rowMap.get(),
                                                                   input::kRowMapEntries);
      input::BuildResampleMaps(screen.width, screen.height, columnMap, rowMap);
      decoder.LoadColumnMap(columnMap, screen.width);
      decoder.LoadRowMap(rowMap, screen.height);
    }
    decoder.SetDecodeTarget(input::FrameSpan(s.frame.get(), input::kFrameBytes), directPlacement,
                            std::span(s.stringTable.get(), input::kStringTableBytes),
                            std::span(s.readBuffer.get(), input::kReadBufferUsed));
    decoder.SetHooks({nullptr, CheckRow, NoteLocalTable});
    const std::string refusal = input::ReadImageBlock(source, decoder, palette);
    Require(refusal.empty() || refusal == "Bad Image Block Separator");
  } catch (const platform::NumberedError& error) {
    Require(error.code() == platform::kIllegalFunctionCall);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Storage* storage = new Storage;
  // Maps and palette keep their values from one picture to the next, as in the program.
  const std::span<const std::uint8_t> file(data, size);
  ReadAndDecode(*storage, file, false);
  ReadAndDecode(*storage, file, true);
  return 0;
}

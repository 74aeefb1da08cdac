// Reads a GIF file up to its first image's pixel data: the signature, the logical screen
// descriptor, the global colour table and the first image descriptor, which it hands to the
// decoder. Version "87a" only; only the first image is used.
#pragma once

#include <string>

#include "input/lzw_decoder.h"
#include "input/picture.h"
#include "platform/byte_streams.h"

namespace huemill::input {

// The logical screen as the header describes it.
struct GifScreen {
  int width = 0;    // pixels, 0–65535 as stored
  int height = 0;   // pixels, 0–65535 as stored
  int colours = 0;  // 2, 4, … 256, from the screen flags even without a global colour table
  friend bool operator==(const GifScreen&, const GifScreen&) = default;
};

// The readers answer in one way each: a file they cannot take is refused with the program's own
// text, and a file that ends inside a field raises the numbered error 5.
struct GifHeader {
  GifScreen screen;     // valid when refusal is empty
  std::string refusal;  // the two bytes after the "G" + "Bad GIF siganture"; empty when read
};

// Skips to the first "G", takes the two bytes after it unchecked, and requires version "87a";
// otherwise the header is refused and nothing more is read. Then the screen descriptor and, when
// flagged, the global colour table into palette. A file that ends inside the descriptor or the
// table raises error 5.
GifHeader ReadGifHeader(platform::ByteSource& source, PaletteSpan palette);

// Reads count entries (at most 256) of red, green, blue bytes into palette from entry 0 on,
// each byte v stored as the level v >> 2. Entries from count on keep their values. Error 5 when
// the file ends first; the bytes stored before stay.
void ReadColourTable(platform::ByteSource& source, int count, PaletteSpan palette);

inline constexpr const char* kNoImageRefusal = "Bad Image Block Separator";

// Skips to the first "," and reads the image descriptor, then decodes the image with decoder
// (set up beforehand). A local colour table is read into palette (decoder's paletteChanged
// hook follows). Returns the refusal: kNoImageRefusal when the file holds no separator, empty
// when an image was decoded. A file that ends inside the descriptor raises error 5.
std::string ReadImageBlock(platform::ByteSource& source, LzwDecoder& decoder, PaletteSpan palette);

}  // namespace huemill::input

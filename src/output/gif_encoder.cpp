#include "output/gif_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

namespace huemill::output {
namespace {

void PutWord(std::array<std::uint8_t, kGifHeaderBytes>& header, int offset, int value) {
  const int clamped = std::clamp(value, 0, 0xFFFF);
  header[offset] = static_cast<std::uint8_t>(clamped & 0xFF);
  header[offset + 1] = static_cast<std::uint8_t>(clamped >> 8);
}

// A 6-bit level as an 8-bit colour byte: 0, 21, 42, 63 become 0, 85, 170, 255.
std::uint8_t EightBitLevel(int level) {
  const int v = std::clamp(level, 0, 63);
  return static_cast<std::uint8_t>(4 * v + v % 4);
}

}  // namespace

std::array<std::uint8_t, kGifHeaderBytes> BuildGifHeader(
    int screenWidth, int screenHeight, int outputWidth, int outputHeight,
    const separation::AttributePalette& palette) {
  std::array<std::uint8_t, kGifHeaderBytes> header{};
  constexpr std::array<std::uint8_t, 6> kSignature = {'G', 'I', 'F', '8', '7', 'a'};
  std::copy(kSignature.begin(), kSignature.end(), header.begin());
  PutWord(header, 6, screenWidth);
  PutWord(header, 8, screenHeight);
  header[10] = 0x93;  // global table, 2 bits per primary, unsorted, 16 entries
  header[11] = 0;     // background attribute
  header[12] = 0;     // no aspect ratio
  for (int attribute = 0; attribute < 16; ++attribute) {
    header[13 + 3 * attribute] = EightBitLevel(palette.red[attribute]);
    header[14 + 3 * attribute] = EightBitLevel(palette.green[attribute]);
    header[15 + 3 * attribute] = EightBitLevel(palette.blue[attribute]);
  }
  header[61] = ',';
  PutWord(header, 62, 0);
  PutWord(header, 64, 0);
  PutWord(header, 66, outputWidth);
  PutWord(header, 68, outputHeight);
  header[70] = 0x03;  // no local table, not interlaced
  header[71] = kGifCodeSize;
  return header;
}

namespace {

// The string table: a row of 16 entries for every code, one per pixel that may follow its
// string. An entry names the longer string's row (its code × 16) or, while that string has no
// code, the row of the pixel itself, which is where the encoding goes on once the prefix is
// output. So each pixel costs one load, whose result locates the next lookup whether it matched
// or not; a miss shows as an entry below 16 × 16, as new codes start at 18.
//
// Rows are filled ("fresh") ahead of use, in batches: the rows of the 16 single pixels when a
// table begins, and those of the next codes to be made a batch at a time, so a new table costs
// a few rows and no sweep. A row of an older table is never read before its code is made anew.
// Code 4096 is never stored; the entry written for it (as 0, its row × 16 in 16 bits) lies in a
// row that the new table refills before reading it.
constexpr std::array<std::uint16_t, 16> kFreshRow = {0,   16,  32,  48,  64,  80,  96,  112,
                                                     128, 144, 160, 176, 192, 208, 224, 240};
constexpr unsigned kPixelRows = 16 * 16;  // entries below this name a single pixel's row
constexpr unsigned kFreshBatch = 64;      // rows filled at a time ahead of the codes
constexpr unsigned kAllFresh = kMaxCodes + 1;

// Rows are encoded in segments of at most this many pixels; after each segment the whole
// sub-blocks of code bytes move from the stage to the output buffer.
constexpr std::size_t kSegmentPixels = 1024;
// A partial sub-block, a segment's codes at 12 bits each, a clear code, the last codes and the
// 8 bytes every store of the bit accumulator writes.
constexpr std::size_t kStageBytes = kSubBlockBytes + kSegmentPixels * kMaxCodeWidth / 8 + 64;

struct EncoderStorage {
  std::array<std::uint16_t, kMaxCodes * 16> table;
  std::array<std::uint8_t, kStageBytes> stage;          // code bytes not yet in sub-blocks
  std::array<std::uint8_t, kOutputBufferBytes> buffer;  // sub-blocks not yet written
  std::size_t used = 0;                                 // bytes in buffer
};

// The coder's state between segments.
struct Coder {
  std::uint16_t* table;
  std::uint8_t* out;    // where the next whole bytes of codes go in the stage
  std::uint64_t bits;   // bits not yet stored, lowest first (the GIF order)
  unsigned bitCount;    // how many; below 8 between segments
  unsigned prefix;      // the code of the string matched so far
  unsigned next;        // the code the next new string gets
  unsigned width;       // bits per code, 5–12
  unsigned limit;       // 1 << width
  unsigned freshUntil;  // rows from next up to this one are fresh; kAllFresh: all up to 4095
};

// Fills the rows of codes from … to − 1.
[[gnu::noinline]] void FreshRows(std::uint16_t* table, unsigned from, unsigned to) {
  for (unsigned code = from; code < to; ++code) {
    std::memcpy(table + 16 * std::size_t{code}, kFreshRow.data(), sizeof kFreshRow);
  }
}

// Makes the next batch of rows fresh once next has reached the fresh ones' end.
inline unsigned FreshenAhead(std::uint16_t* table, unsigned next, unsigned freshUntil) {
  if (next < freshUntil) return freshUntil;
  const unsigned end = next + kFreshBatch;
  FreshRows(table, next, std::min<unsigned>(end, kMaxCodes));
  return end >= kMaxCodes ? kAllFresh : end;
}

// A new table: codes from 18 on, 5 bits wide, the single pixels' rows and a batch refilled.
inline void ResetTable(std::uint16_t* table, unsigned& next, unsigned& width, unsigned& limit,
                       unsigned& freshUntil) {
  FreshRows(table, 0, kClearCode);
  next = kFirstFreeCode;
  width = kFirstCodeWidth;
  limit = 1u << kFirstCodeWidth;
  freshUntil = FreshenAhead(table, next, next);
}

// Stores the accumulator's whole bytes at out and moves out past them. Eight bytes are stored
// at once; the ones past the whole bytes are overwritten by the next store.
inline void StoreWholeBytes(std::uint8_t*& out, std::uint64_t& bits, unsigned& bitCount) {
  std::uint64_t value = bits;
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  std::memcpy(out, &value, sizeof value);
  out += bitCount >> 3;
  bits >>= bitCount & ~7u;
  bitCount &= 7;
}

inline void PutCode(Coder& c, unsigned code) {
  c.bits |= std::uint64_t{code} << c.bitCount;
  c.bitCount += c.width;
  StoreWholeBytes(c.out, c.bits, c.bitCount);
}

// Encodes count pixels. Per pixel and without a branch on the outcome: the entry of prefix and
// pixel gives the next prefix; on a miss the prefix is output, the entry takes the new code and
// the next code is counted. A rare step follows when the code just made reaches the width limit
// or the fresh rows. The state lives in locals so that it stays in registers, and the prefix and
// the next code are kept as rows (code × 16), so that the load that finds the next prefix is the
// only step between two pixels. Whole bytes are stored after every four pixels: the accumulator
// then holds at most 7 + 4 × 12 bits.
void EncodeSegment(Coder& state, const std::uint8_t* pixels, std::size_t count) {
  std::uint16_t* const table = state.table;
  std::uint8_t* out = state.out;
  std::uint64_t bits = state.bits;
  unsigned bitCount = state.bitCount;
  unsigned prefixRow = state.prefix * 16;
  unsigned nextRow = state.next * 16;
  unsigned width = state.width;
  unsigned limit = state.limit;
  unsigned freshUntil = state.freshUntil;
  unsigned dueRow = std::min(limit + 1, freshUntil) * 16;

  const auto encode = [&](unsigned pixel) {
    std::uint16_t* column = table + (pixel & 15u);
    // Keeps the column's address whole, so the load below is addressed by the previous load's
    // result alone (base + index × 2) rather than waiting for an addition after it.
    asm("" : "+r"(column));
    const unsigned previousRow = prefixRow;
    const unsigned found = column[previousRow];
    const unsigned miss = static_cast<unsigned>(static_cast<int>(found - kPixelRows) >> 31);
    column[previousRow] = static_cast<std::uint16_t>(found ^ ((found ^ nextRow) & miss));
    bits |= std::uint64_t{(previousRow >> 4) & miss} << bitCount;
    bitCount += width & miss;
    nextRow += 16 & miss;
    prefixRow = found;
    if (nextRow >= dueRow) [[unlikely]] {
      unsigned next = nextRow >> 4;
      if (next > limit) {
        // The code just made reached the width limit: the codes widen, or when they are 12 bits
        // already (the code was 4096, not stored) the clear code follows and a new table begins.
        if (width < kMaxCodeWidth) {
          ++width;
          limit <<= 1;
        } else {
          StoreWholeBytes(out, bits, bitCount);
          bits |= std::uint64_t{kClearCode} << bitCount;
          bitCount += width;
          ResetTable(table, next, width, limit, freshUntil);
          nextRow = next * 16;
        }
      }
      freshUntil = FreshenAhead(table, next, freshUntil);
      dueRow = std::min(limit + 1, freshUntil) * 16;
    }
  };

  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    encode(pixels[i]);
    encode(pixels[i + 1]);
    encode(pixels[i + 2]);
    encode(pixels[i + 3]);
    StoreWholeBytes(out, bits, bitCount);
  }
  for (; i < count; ++i) {
    encode(pixels[i]);
    StoreWholeBytes(out, bits, bitCount);
  }
  state.out = out;
  state.bits = bits;
  state.bitCount = bitCount;
  state.prefix = prefixRow >> 4;
  state.next = nextRow >> 4;
  state.width = width;
  state.limit = limit;
  state.freshUntil = freshUntil;
}

void WritePiece(EncoderStorage& storage, platform::ByteSink& sink) {
  sink.Write(std::span<const std::uint8_t>(storage.buffer.data(), kWritePieceBytes));
  storage.used -= kWritePieceBytes;
  std::memmove(storage.buffer.data(), storage.buffer.data() + kWritePieceBytes, storage.used);
}

// Moves the stage's whole sub-blocks into the output buffer, writing every full piece. A piece
// holds only sub-blocks of 255 bytes, whose length bytes are final.
void MoveSubBlocks(EncoderStorage& storage, Coder& c, platform::ByteSink& sink) {
  const std::size_t staged = static_cast<std::size_t>(c.out - storage.stage.data());
  std::size_t at = 0;
  for (; staged - at >= kSubBlockBytes; at += kSubBlockBytes) {
    storage.buffer[storage.used++] = static_cast<std::uint8_t>(kSubBlockBytes);
    std::memcpy(storage.buffer.data() + storage.used, storage.stage.data() + at, kSubBlockBytes);
    storage.used += kSubBlockBytes;
    if (storage.used >= kWritePieceBytes) WritePiece(storage, sink);
  }
  std::memmove(storage.stage.data(), storage.stage.data() + at, staged - at);
  c.out = storage.stage.data() + (staged - at);
}

// The last bits as a byte, the last sub-block with its real length, 00 3B, and everything left
// written out.
void FinishImageData(EncoderStorage& storage, Coder& c, platform::ByteSink& sink) {
  if (c.bitCount > 0) {
    c.bitCount = 8;
    StoreWholeBytes(c.out, c.bits, c.bitCount);
  }
  MoveSubBlocks(storage, c, sink);
  const std::size_t last = static_cast<std::size_t>(c.out - storage.stage.data());
  if (last > 0) {
    storage.buffer[storage.used++] = static_cast<std::uint8_t>(last);
    std::memcpy(storage.buffer.data() + storage.used, storage.stage.data(), last);
    storage.used += last;
  }
  storage.buffer[storage.used++] = 0x00;  // block terminator
  storage.buffer[storage.used++] = 0x3B;  // trailer
  if (storage.used > kWritePieceBytes) WritePiece(storage, sink);
  sink.Write(std::span<const std::uint8_t>(storage.buffer.data(), storage.used));
  storage.used = 0;
}

}  // namespace

void EncodeImageRows(PixelRows& rows, int width, int height, platform::ByteSink& sink) {
  // One allocation per file, none per pixel; the table is filled as it is used.
  const std::unique_ptr<EncoderStorage> storage(new EncoderStorage);
  Coder c{};
  c.table = storage->table.data();
  c.out = storage->stage.data();
  ResetTable(c.table, c.next, c.width, c.limit, c.freshUntil);
  PutCode(c, kClearCode);
  if (width > 0 && height > 0) {
    const auto pixelsPerRow = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = rows.Row(y);
      std::size_t x = 0;
      if (y == 0) c.prefix = row[x++] & 15u;
      while (x < pixelsPerRow) {
        const std::size_t count = std::min(pixelsPerRow - x, kSegmentPixels);
        EncodeSegment(c, row + x, count);
        x += count;
        MoveSubBlocks(*storage, c, sink);
      }
    }
    PutCode(c, c.prefix);
    // A decoder adds one more string on reading that prefix; if the table then reaches the
    // width limit it reads the end code one bit wider.
    if (c.next == c.limit && c.width < kMaxCodeWidth) ++c.width;
  }
  PutCode(c, kEndCode);
  FinishImageData(*storage, c, sink);
}

}  // namespace huemill::output

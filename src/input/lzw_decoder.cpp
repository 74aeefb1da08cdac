#include "input/lzw_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_streams.h"
#include "platform/errors.h"

namespace huemill::input {

namespace {

constexpr int kLastColumn = kFrameWidth - 1;  // 319: the map's scale across
constexpr int kLastRow = kFrameHeight - 1;    // 199: the map's scale down

// Interlace passes: first row and step, counted from the image's top.
constexpr int kPassFirstRow[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Table fields live in caller-given byte storage of any alignment.
template <typename T>
inline T Load(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
inline void Store(std::uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

// The string table: for every code its tail (last 1–8 pixels, padded to 8 bytes) and its
// shape (length, the code of the string before the tail, first pixel). Codes below the clear
// code are single pixels; entries are made from clear code + 2 on. The decoding loop keeps the
// previous code's tail and shape in registers, so each code costs two table loads.
struct Strings {
  std::uint8_t* base;

  static unsigned Length(std::uint32_t shape) { return shape & 0xFFF; }
  static unsigned Link(std::uint32_t shape) { return (shape >> 12) & 0xFFF; }
  static unsigned First(std::uint32_t shape) { return shape >> 24; }
  static std::uint32_t SinglePixel(unsigned pixel) { return 1u | pixel << 24; }

  // The shape of the string of previous (shape previousShape) followed by one pixel.
  static std::uint32_t AppendToShape(std::uint32_t previousShape, unsigned previous) {
    const unsigned length = Length(previousShape);
    const unsigned link = (length & 7) != 0 ? Link(previousShape) : previous;
    return (length + 1) | link << 12 | (previousShape & 0xFF000000u);
  }
  // The tail of that string. Tail bytes past the tail's length are don't-care; tails are
  // built whole in a register, as reading a tail just stored in parts would stall.
  static std::uint64_t AppendToTail(std::uint64_t previousTail, std::uint32_t previousShape,
                                    unsigned pixel) {
    const unsigned shift = 8 * (Length(previousShape) & 7);
    return (previousTail & ~(std::uint64_t{0xFF} << shift)) | std::uint64_t{pixel} << shift;
  }

  std::uint32_t Shape(unsigned code) const {
    return Load<std::uint32_t>(base + kShapeOffset + 4 * std::size_t{code});
  }
  std::uint64_t Tail(unsigned code) const {
    return Load<std::uint64_t>(base + kTailOffset + 8 * std::size_t{code});
  }

  void Set(unsigned code, std::uint32_t shape, std::uint64_t tail) const {
    Store<std::uint32_t>(base + kShapeOffset + 4 * std::size_t{code}, shape);
    Store<std::uint64_t>(base + kTailOffset + 8 * std::size_t{code}, tail);
  }

  // Writes the pixels of a string (shape and tail given) to out, back to front in 8-byte
  // steps; up to 7 bytes past the string are overwritten as well.
  void Write(std::uint32_t shape, std::uint64_t tail, std::uint8_t* out) const {
    const unsigned length = Length(shape);
    unsigned at = length - (((length - 1) & 7) + 1);
    Store<std::uint64_t>(out + at, tail);
    unsigned code = Link(shape);
    while (at > 0) {
      at -= 8;
      std::memcpy(out + at, base + kTailOffset + 8 * std::size_t{code}, 8);
      code = Link(Shape(code));
    }
  }
};

}  // namespace

void BuildResampleMaps(int screenWidth, int screenHeight,
                       std::span<std::uint16_t, kColumnMapEntries> columnMap,
                       std::span<std::uint16_t, kRowMapEntries> rowMap) {
  auto fill = [](std::span<std::uint16_t> map, int size, int scale) {
    if (size <= 0) {
      map[0] = 0;
      return;
    }
    const int last = std::min(size, static_cast<int>(map.size()) - 1);
    for (int i = 0; i <= last; ++i) {
      map[i] = static_cast<std::uint16_t>(static_cast<double>(i) / size * scale);
    }
  };
  fill(columnMap, screenWidth, kLastColumn);
  fill(rowMap, screenHeight, kLastRow);
}

void LzwDecoder::LoadColumnMap(std::span<const std::uint16_t, kColumnMapEntries> columnMap,
                               int screenWidth) {
  std::copy_n(columnMap.begin(), kMapCopyEntries, columnMap_.begin());
  mapColumns_ = std::clamp(screenWidth, 0, kMapCopyEntries);
}

void LzwDecoder::LoadRowMap(std::span<const std::uint16_t, kRowMapEntries> rowMap,
                            int screenHeight) {
  std::copy_n(rowMap.begin(), kMapCopyEntries, rowMap_.begin());
  mapRows_ = std::clamp(screenHeight, 0, kMapCopyEntries);
}

void LzwDecoder::SetDecodeTarget(FrameSpan target, bool directPlacement,
                                 std::span<std::uint8_t> stringTable,
                                 std::span<std::uint8_t> readBuffer) {
  if (stringTable.size() < kStringTableBytes || readBuffer.size() < kReadBufferUsed) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
  target_ = target.data();
  directPlacement_ = directPlacement;
  stringTable_ = stringTable.data();
  readBuffer_ = readBuffer.data();
}

void LzwDecoder::PlanColumns(int left, int width) {
  keptCount_ = 0;
  if (directPlacement_) {
    walk_.useful = std::clamp(kFrameWidth - left, 0, width);
    return;
  }
  // Of the pixels of a row that land on one target column only the first is stored.
  const int end = std::min(left + width, mapColumns_);
  for (int x = left; x < end; ++x) {
    const int column = columnMap_[x];
    const bool first = x == left || column != columnMap_[x - 1];
    if (first && column < kFrameWidth) {
      keptSource_[keptCount_] = static_cast<std::uint16_t>(x - left);
      keptColumn_[keptCount_] = static_cast<std::uint16_t>(column);
      ++keptCount_;
    }
  }
  walk_.useful = keptCount_ == 0 ? 0 : keptSource_[keptCount_ - 1] + 1;
}

int LzwDecoder::TargetRow(int y) const {
  if (directPlacement_) return y < kFrameHeight ? y : -1;
  if (y >= mapRows_) return -1;
  const int row = rowMap_[y];
  return row < kFrameHeight ? row : -1;
}

void LzwDecoder::PlaceRow(int count) {
  std::uint8_t* const out = target_ + kFrameWidth * walk_.targetRow;
  if (directPlacement_) {
    const int n = std::min(count, walk_.useful);
    if (n > 0) std::memcpy(out + walk_.left, rowBuffer_.data(), static_cast<std::size_t>(n));
    return;
  }
  for (int i = 0; i < keptCount_ && keptSource_[i] < count; ++i) {
    out[keptColumn_[i]] = rowBuffer_[keptSource_[i]];
  }
}

bool LzwDecoder::FinishRow() {
  if (walk_.targetRow >= 0) {
    PlaceRow(walk_.useful);
    if (hooks_.rowDone != nullptr) hooks_.rowDone(hooks_.context, walk_.targetRow);
  }
  if (!walk_.interlaced) {
    if (++walk_.y >= walk_.bottom) return false;
  } else {
    // When a pass runs past the bottom the next begins; a pass whose first row lies at or
    // beyond the bottom is skipped.
    walk_.y += kPassStep[walk_.pass];
    while (walk_.y >= walk_.bottom) {
      if (++walk_.pass == 4) return false;
      walk_.y = walk_.top + kPassFirstRow[walk_.pass];
    }
  }
  walk_.targetRow = TargetRow(walk_.y);
  return true;
}

std::size_t LzwDecoder::FillData(platform::ByteSource& source) {
  std::uint8_t* const buffer = readBuffer_;
  while (!dataEnded_) {
    std::size_t got = 0;
    try {
      got = platform::ReadFully(source, std::span<std::uint8_t>(buffer, kReadBufferUsed));
    } catch (const platform::NumberedError&) {
      got = 0;  // a failing read ends the data like the end of the file
    }
    if (got == 0) {
      dataEnded_ = true;
      break;
    }
    // Move the data bytes of the sub-blocks together; a length byte may end the fill.
    std::size_t data = 0;
    std::size_t at = 0;
    while (at < got) {
      if (blockLeft_ == 0) {
        blockLeft_ = buffer[at++];
        if (blockLeft_ == 0) {
          dataEnded_ = true;
          break;
        }
        continue;
      }
      const std::size_t n = std::min(static_cast<std::size_t>(blockLeft_), got - at);
      std::memmove(buffer + data, buffer + at, n);
      data += n;
      at += n;
      blockLeft_ -= static_cast<int>(n);
    }
    if (data != 0) return data;
  }
  return 0;
}

void LzwDecoder::DecodeImage(platform::ByteSource& source, int codeSize, int left, int top,
                             int width, int height, bool interlaced) {
  if (codeSize < 2 || codeSize > 8 || target_ == nullptr) return;
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || width > kMaxImageWidth) return;

  walk_ = RowWalk{};
  walk_.left = left;
  walk_.top = top;
  walk_.bottom = top + height;
  walk_.interlaced = interlaced;
  walk_.y = top;
  PlanColumns(left, width);
  walk_.targetRow = TargetRow(walk_.y);
  // The row buffer collects the current row from the image's left column on; only its first
  // walk_.useful pixels are stored into the target.
  std::uint8_t* const row = rowBuffer_.data();
  const unsigned rowWidth = static_cast<unsigned>(width);
  unsigned x = 0;  // pixels of the current row decoded so far

  blockLeft_ = 0;
  dataEnded_ = false;
  const std::uint8_t* cursor = readBuffer_;  // the data bytes not yet taken
  const std::uint8_t* dataEnd = readBuffer_;

  const Strings strings{stringTable_};
  const unsigned clearCode = 1u << codeSize;
  const unsigned endCode = clearCode + 1;
  for (unsigned code = 0; code < clearCode; ++code) {
    strings.Set(code, Strings::SinglePixel(code), code);
  }
  // After a clear code the next code must be a single pixel and makes no entry. It is run
  // through the common path all the same, with the end code's slot (never read) taking its
  // entry: so codes above the clear code are refused, and the next entry is clear code + 2.
  const unsigned restartFree = clearCode + 1;
  unsigned nextFree = restartFree;
  unsigned previous = 0;
  unsigned codeWidth = static_cast<unsigned>(codeSize) + 1;
  unsigned codeMask = (1u << codeWidth) - 1;
  std::uint64_t bits = 0;  // codes are packed least significant bit first
  unsigned bitCount = 0;

  for (;;) {
    if (bitCount < codeWidth) {
      if (dataEnd - cursor >= 8) {
        // Takes whole bytes up to 56–63 bits. The bits above bitCount hold the next bytes
        // already, so or-ing them in again later changes nothing.
        bits |= Load<std::uint64_t>(cursor) << bitCount;
        cursor += (63 - bitCount) >> 3;
        bitCount |= 56;
      } else {
        bits &= (std::uint64_t{1} << bitCount) - 1;
        do {
          if (cursor == dataEnd) {
            cursor = readBuffer_;
            dataEnd = readBuffer_ + FillData(source);
            if (cursor == dataEnd) goto finished;  // a code cut short by the end is dropped
          }
          bits |= std::uint64_t{*cursor++} << bitCount;
          bitCount += 8;
        } while (bitCount < codeWidth);
      }
    }
    const unsigned code = static_cast<unsigned>(bits) & codeMask;
    bits >>= codeWidth;
    bitCount -= codeWidth;

    if (code - clearCode < 2u) {
      if (code == endCode) break;
      nextFree = restartFree;
      previous = 0;
      codeWidth = static_cast<unsigned>(codeSize) + 1;
      codeMask = (1u << codeWidth) - 1;
      continue;
    }
    // Only the code about to be made may be used before it exists: the previous string
    // followed by its own first pixel.
    if (code > nextFree) break;
    const std::uint32_t previousShape = strings.Shape(previous);
    const std::uint32_t codeShape = strings.Shape(code);
    const bool made = code == nextFree;
    const unsigned pixel = Strings::First(made ? previousShape : codeShape);
    const std::uint32_t newShape = Strings::AppendToShape(previousShape, previous);
    const std::uint64_t newTail =
        Strings::AppendToTail(strings.Tail(previous), previousShape, pixel);
    const std::uint32_t shape = made ? newShape : codeShape;
    const std::uint64_t tail = made ? newTail : strings.Tail(code);
    // The table stops growing at 4096 entries until the next clear code.
    if (nextFree < kMaxCodes) {
      strings.Set(nextFree, newShape, newTail);
      ++nextFree;
      if (nextFree > codeMask && codeWidth < 12) {
        ++codeWidth;
        codeMask = (1u << codeWidth) - 1;
      }
    }
    previous = code;

    const unsigned length = Strings::Length(shape);
    if (x + length < rowWidth) {
      strings.Write(shape, tail, row + x);
      x += length;
      continue;
    }
    // The string ends the row and may run on into the next rows.
    std::uint8_t* const crossing = pixelStack_.data();
    strings.Write(shape, tail, crossing);
    const std::uint8_t* pixels = crossing;
    unsigned remaining = length;
    while (remaining > 0) {
      const unsigned n = std::min(remaining, rowWidth - x);
      std::memcpy(row + x, pixels, n);
      x += n;
      pixels += n;
      remaining -= n;
      if (x == rowWidth) {
        x = 0;
        if (!FinishRow()) return;  // the image is complete; further pixels are dropped
      }
    }
  }
finished:
  // What was decoded of an unfinished row is stored as well.
  if (x > 0 && walk_.targetRow >= 0) PlaceRow(static_cast<int>(x));
}

}  // namespace huemill::input

#include "output/indexed_gif.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace huemill::output {
namespace {

constexpr int kCodeSize = 8;
constexpr unsigned kClear = 1u << kCodeSize;
constexpr unsigned kEnd = kClear + 1;
constexpr unsigned kMaxCode = 4095;
// An open-addressed table of the strings made so far: (prefix code, pixel) → code. A prime
// above 4096 × 1.2 keeps the probes short.
constexpr unsigned kHashSize = 5003;

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Codes packed lowest bit first into data sub-blocks of up to 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(unsigned code, unsigned width) {
    bits_ |= code << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
    if (!block_.empty()) Flush();
    out_.push_back(0x00);  // block terminator
  }

 private:
  void Byte(std::uint8_t byte) {
    block_.push_back(byte);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> block_;
  unsigned bits_ = 0;
  unsigned count_ = 0;
};

// After a code is output the reader makes the string that code ends; once that string's code
// (next) no longer fits the width, the codes that follow are one bit wider.
void WidenAfterOutput(unsigned next, unsigned& width) {
  if (next >= (1u << width) && width < 12) ++width;
}

void EncodePixels(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t>& out) {
  struct Entry {
    std::int32_t key = -1;  // prefix << 8 | pixel, or -1 when free
    std::uint16_t code = 0;
  };
  std::vector<Entry> table(kHashSize);
  CodeWriter writer(out);
  unsigned next = kEnd + 1;
  unsigned width = kCodeSize + 1;
  writer.Put(kClear, width);
  unsigned prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const unsigned pixel = pixels[i];
    const auto key = static_cast<std::int32_t>(prefix << 8 | pixel);
    unsigned slot = (pixel << 4 ^ prefix) % kHashSize;
    while (table[slot].key != -1 && table[slot].key != key) slot = (slot + 1) % kHashSize;
    if (table[slot].key == key) {
      prefix = table[slot].code;
      continue;
    }
    writer.Put(prefix, width);
    WidenAfterOutput(next, width);
    if (next <= kMaxCode) {
      table[slot] = {key, static_cast<std::uint16_t>(next)};
      ++next;
    } else {
      writer.Put(kClear, width);
      std::fill(table.begin(), table.end(), Entry{});
      next = kEnd + 1;
      width = kCodeSize + 1;
    }
    prefix = pixel;
  }
  writer.Put(prefix, width);
  WidenAfterOutput(next, width);
  writer.Put(kEnd, width);
  writer.Finish();
}

}  // namespace

void WriteIndexedGif(std::span<const std::uint8_t> pixels, int width, int height,
                     std::span<const std::uint8_t, 768> palette, platform::ByteSink& sink) {
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size() + 1024);
  for (const char c : {'G', 'I', 'F', '8', '7', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(0xF7);  // global table, 8 bits per primary, 256 entries
  out.push_back(0);     // background colour
  out.push_back(0);     // no aspect ratio
  for (const std::uint8_t level : palette) {
    const int v = std::min<int>(level, 63);
    out.push_back(static_cast<std::uint8_t>(4 * v + v % 4));
  }
  out.push_back(',');
  PutWord(out, 0);  // left
  PutWord(out, 0);  // top
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(0x00);  // no local table, not interlaced
  out.push_back(kCodeSize);
  EncodePixels(pixels.first(static_cast<std::size_t>(width) * height), out);
  out.push_back(0x3B);  // trailer
  sink.Write(out);
}

}  // namespace huemill::output

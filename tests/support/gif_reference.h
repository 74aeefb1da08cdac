// Plain references for GIF image data that share nothing with the writer.
// DecodeImageData follows the format's decoding rules, so the writer's code widths, clear codes
// and end code are checked independently. It is strict: sub-blocks must be full but for the
// last, the end code must be read whole from the data, padding bits must be zero and nothing
// may follow the trailer.
// EncodeImageDataPlainly is the compression written the simplest way: a flat table of every
// (string, pixel) pair and one
// unbuffered stream of sub-blocks, the bytes a fast writer must reproduce exactly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace huemill::testing {

struct ReadCode {
  int value;
  int width;
  friend bool operator==(const ReadCode&, const ReadCode&) = default;
};

struct DecodedImage {
  std::vector<std::uint8_t> pixels;
  std::vector<ReadCode> codes;  // every code read, clear and end codes included
  std::string error;            // empty when the data are well-formed
};

// Joins the sub-blocks that start at bytes[0] and checks the 00 3B that must close them.
inline std::string JoinSubBlocks(std::span<const std::uint8_t> bytes,
                                 std::vector<std::uint8_t>& joined) {
  std::size_t at = 0;
  bool shortSeen = false;
  for (;;) {
    if (at >= bytes.size()) return "data end inside the sub-blocks";
    const std::size_t length = bytes[at++];
    if (length == 0) break;
    if (shortSeen) return "a short sub-block before sub-block at " + std::to_string(at - 1);
    if (length < 255) shortSeen = true;
    if (at + length > bytes.size()) return "sub-block at " + std::to_string(at - 1) + " cut off";
    joined.insert(joined.end(), bytes.begin() + at, bytes.begin() + at + length);
    at += length;
  }
  if (at >= bytes.size() || bytes[at] != 0x3B) return "no trailer after the terminator";
  if (at + 1 != bytes.size()) return "bytes after the trailer";
  return {};
}

// Decodes image data (the sub-blocks after the code-size byte, through the trailer).
inline DecodedImage DecodeImageData(std::span<const std::uint8_t> bytes, int codeSize = 4) {
  DecodedImage result;
  std::vector<std::uint8_t> data;
  result.error = JoinSubBlocks(bytes, data);
  if (!result.error.empty()) return result;

  const int clear = 1 << codeSize;
  const int end = clear + 1;
  std::vector<int> prefixOf(4096, -1);
  std::vector<std::uint8_t> suffixOf(4096, 0);
  std::vector<std::uint8_t> firstOf(4096, 0);
  for (int c = 0; c < clear; ++c) {
    suffixOf[c] = static_cast<std::uint8_t>(c);
    firstOf[c] = static_cast<std::uint8_t>(c);
  }
  int width = codeSize + 1;
  int next = end + 1;
  int previous = -1;
  std::size_t bit = 0;
  std::vector<std::uint8_t> string;
  auto emit = [&](int code) {
    string.clear();
    for (int c = code; c >= 0; c = prefixOf[c]) string.push_back(suffixOf[c]);
    result.pixels.insert(result.pixels.end(), string.rbegin(), string.rend());
  };
  for (;;) {
    if (bit + width > 8 * data.size()) {
      result.error = "data end before the end code";
      return result;
    }
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    result.codes.push_back({code, width});
    if (code == clear) {
      width = codeSize + 1;
      next = end + 1;
      previous = -1;
      continue;
    }
    if (code == end) break;
    if (previous < 0) {
      if (code >= clear) {
        result.error = "first code after a clear is not a pixel: " + std::to_string(code);
        return result;
      }
      emit(code);
      previous = code;
      continue;
    }
    if (code < next) {
      emit(code);
      if (next < 4096) {
        prefixOf[next] = previous;
        suffixOf[next] = firstOf[code];
        firstOf[next] = firstOf[previous];
        ++next;
      }
    } else if (code == next && next < 4096) {
      prefixOf[next] = previous;
      suffixOf[next] = firstOf[previous];
      firstOf[next] = firstOf[previous];
      ++next;
      emit(code);
    } else {
      result.error =
          "code " + std::to_string(code) + " not in the table (next " + std::to_string(next) + ")";
      return result;
    }
    previous = code;
    if (next == (1 << width) && width < 12) ++width;
  }
  if ((bit + 7) / 8 != data.size()) {
    result.error = "bytes after the end code";
  } else if (bit % 8 != 0 && (data.back() >> (bit % 8)) != 0) {
    result.error = "padding bits after the end code are not zero";
  }
  return result;
}

// Codes of 4-bit pixels: clear 16, end 17, new strings from 18, widths 5–12. A string that
// finds the table full (code 4096) is output in 12 bits, followed by a clear code in 12 bits.
// The end code takes the width a decoder expects after the last string it adds.
inline std::vector<std::uint8_t> EncodeImageDataPlainly(const std::vector<std::uint8_t>& pixels) {
  constexpr int kClear = 16;
  constexpr int kEnd = 17;
  std::vector<int> strings(4096 * 16, -1);  // [prefix code × 16 + pixel] → code, or -1
  int next = kEnd + 1;
  int width = 5;
  std::vector<std::uint8_t> data;
  std::uint64_t bits = 0;
  int bitCount = 0;
  auto put = [&](int code) {
    bits |= static_cast<std::uint64_t>(code) << bitCount;
    bitCount += width;
    for (; bitCount >= 8; bitCount -= 8, bits >>= 8) data.push_back(bits & 0xFF);
  };
  put(kClear);
  if (!pixels.empty()) {
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      const int pixel = pixels[i];
      if (strings[prefix * 16 + pixel] >= 0) {
        prefix = strings[prefix * 16 + pixel];
        continue;
      }
      const int code = next;
      if (code < 4096) strings[prefix * 16 + pixel] = next++;
      put(prefix);
      if (code >= (1 << width)) {
        if (width < 12) {
          ++width;
        } else {
          put(kClear);
          std::fill(strings.begin(), strings.end(), -1);
          next = kEnd + 1;
          width = 5;
        }
      }
      prefix = pixel;
    }
    put(prefix);
    if (next == (1 << width) && width < 12) ++width;
  }
  put(kEnd);
  if (bitCount > 0) data.push_back(bits & 0xFF);

  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
  }
  out.push_back(0x00);
  out.push_back(0x3B);
  return out;
}

}  // namespace huemill::testing

/*
 * Checks that loading a memory image copies its data into a fixed place and never past it, and
 * that a saved block loads back. A table of files drives the load test, each naming the expected
 * error and how many bytes arrive. A separate test saves a block, compares the bytes with the
 * support helpers' header, and refuses a block whose length does not fit.
 */
#include "input/memory_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/byte_streams.h"
#include "support/memory_images.h"
#include "support/numbered_errors.h"

namespace huemill::input {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ErrorOf;
using testing::MemoryImageHeader;
using testing::WithData;
// Fill value for bytes the loader must not write.
constexpr std::uint8_t kUntouched = 0xEE;

TEST(MemoryImageTest, LoadingCases) {
  struct Case {
    const char* what;
    Bytes file;
    int error;           // 0: none
    std::size_t stored;  // bytes that reach the place
  };
  // For "length beyond the place fills the place", the header claims 300 bytes and 7 follow, but
  // only 6 are stored with no error. With "data shorter than the length", the 4 bytes that exist
  // still arrive before error 54.
  const Case cases[] = {
      {"empty file", {}, 54, 0},
      {"header cut short", {0xFD, 0x00, 0xA0, 0x00, 0x00, 0x04}, 54, 0},
      {"data shorter than the length",
       WithData(MemoryImageHeader(0xFD, 0xA000, 0, 6), {1, 2, 3, 4}), 54, 4},
      {"complete", WithData(MemoryImageHeader(0xFD, 0xA000, 0, 4), {1, 2, 3, 4}), 0, 4},
      {"any identifier, segment and offset",
       WithData(MemoryImageHeader(0x00, 0x1234, 0xBEEF, 4), {1, 2, 3, 4}), 0, 4},
      {"bytes after the data are ignored", WithData(MemoryImageHeader(0xFD, 0, 0, 2), {1, 2, 3, 4}),
       0, 2},
      {"length beyond the place fills the place",
       WithData(MemoryImageHeader(0xFD, 0, 0, 300), {1, 2, 3, 4, 5, 6, 7}), 0, 6},
      {"length 0", MemoryImageHeader(0xFD, 0, 0, 0), 0, 0},
  };
  for (const Case& c : cases) {
    // The place is the first 6 bytes of a larger buffer: the rest must never be written.
    std::array<std::uint8_t, 10> buffer;
    buffer.fill(kUntouched);
    platform::MemorySource source(c.file);
    std::size_t stored = 0;
    // The place is the first 6 of 10 bytes, so any write past it shows up in the byte loop.
    EXPECT_EQ(ErrorOf([&] { stored = LoadMemoryImage(source, std::span(buffer).first(6)); }),
              c.error)
        << c.what;
    // A load that raised an error returns nothing, so `stored` is only compared on success.
    if (c.error == 0) {
      EXPECT_EQ(stored, c.stored) << c.what;
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      // The data in every case count up from 1, so stored byte i must hold i + 1.
      EXPECT_EQ(buffer[i], i < c.stored ? i + 1 : kUntouched) << c.what << ", byte " << i;
    }
  }
}

TEST(MemoryImageTest, SavedBlockHasItsHeaderAndLoadsBack) {
  const Bytes block = {9, 8, 7, 6, 5};
  platform::MemorySink sink;
  SaveMemoryImage(sink, block, 0x1234, 0xABCD);
  EXPECT_EQ(sink.Bytes(), WithData(MemoryImageHeader(0xFD, 0x1234, 0xABCD, 5), {9, 8, 7, 6, 5}));

  std::array<std::uint8_t, 5> loaded{};
  platform::MemorySource source(sink.Bytes());
  EXPECT_EQ(LoadMemoryImage(source, loaded), 5u);
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), block.begin()));

  // A length field cannot describe more than 65535 bytes.
  platform::MemorySink untouched;
  const Bytes tooLong(65536);
  EXPECT_EQ(ErrorOf([&] { SaveMemoryImage(untouched, tooLong, 0, 0); }), 5);
  // The length is refused with error 5 before anything is written to the sink.
  EXPECT_TRUE(untouched.Bytes().empty());
}

}  // namespace
}  // namespace huemill::input

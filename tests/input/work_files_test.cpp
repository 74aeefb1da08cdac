/*
 * Tests the working-copy and palette/picture file routines against real files in a throwaway
 * directory, alongside the memory-image loader they build on. Local helpers build memory-image
 * headers and catch numbered errors. The fixture makes a temporary directory, switches into it so
 * relative names such as "temp.bld" land there, and restores the previous directory before
 * deleting it. The palette and frame buffers start filled with a marker, so the tests can show
 * which bytes a load reached, including after a failure part way through.
 */
#include "input/work_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "input/byte_streams.h"
#include "platform/errors.h"

namespace huemill::input {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kUntouched = 0xEE;

// A memory-image header: identifier, segment, offset, length.
Bytes Header(std::uint8_t identifier, int segment, int offset, int length) {
  // Identifier byte, then segment, offset and length as low byte then high byte; segment 0xA000
  // gives 0x00, 0xA0.
  return {identifier,
          static_cast<std::uint8_t>(segment & 0xFF),
          static_cast<std::uint8_t>(segment >> 8),
          static_cast<std::uint8_t>(offset & 0xFF),
          static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
}

Bytes WithData(Bytes header, std::initializer_list<std::uint8_t> data) {
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

// Runs a code block and returns the numbered error it raised, 0 for none.
template <typename F>
int ErrorOf(F&& run) {
  // Only platform::NumberedError is caught; any other exception still fails the test.
  try {
    run();
  } catch (const platform::NumberedError& error) {
    return error.code();
  }
  return 0;
}

TEST(MemoryImageTest, LoadingCases) {
  struct Case {
    const char* what;
    Bytes file;
    int error;           // 0: none
    std::size_t stored;  // bytes that reach the place
  };
  const Case cases[] = {
      {"empty file", {}, 54, 0},
      {"header cut short", {0xFD, 0x00, 0xA0, 0x00, 0x00, 0x04}, 54, 0},
      {"data shorter than the length", WithData(Header(0xFD, 0xA000, 0, 6), {1, 2, 3, 4}), 54, 4},
      {"complete", WithData(Header(0xFD, 0xA000, 0, 4), {1, 2, 3, 4}), 0, 4},
      {"any identifier, segment and offset",
       WithData(Header(0x00, 0x1234, 0xBEEF, 4), {1, 2, 3, 4}), 0, 4},
      {"bytes after the data are ignored", WithData(Header(0xFD, 0, 0, 2), {1, 2, 3, 4}), 0, 2},
      {"length beyond the place fills the place",
       WithData(Header(0xFD, 0, 0, 300), {1, 2, 3, 4, 5, 6, 7}), 0, 6},
      {"length 0", Header(0xFD, 0, 0, 0), 0, 0},
  };
  for (const Case& c : cases) {
    // The place is the first 6 bytes of a larger buffer: the rest must never be written.
    std::array<std::uint8_t, 10> buffer;
    buffer.fill(kUntouched);
    MemorySource source(c.file);
    std::size_t stored = 0;
    // The place is the first 6 of 10 bytes, so a write past it leaves a non-marker byte that the
    // loop below catches.
    EXPECT_EQ(ErrorOf([&] { stored = LoadMemoryImage(source, std::span(buffer).first(6)); }),
              c.error)
        << c.what;
    if (c.error == 0) {
      EXPECT_EQ(stored, c.stored) << c.what;
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], i < c.stored ? i + 1 : kUntouched) << c.what << ", byte " << i;
    }
  }
}

TEST(MemoryImageTest, SavedBlockHasItsHeaderAndLoadsBack) {
  const Bytes block = {9, 8, 7, 6, 5};
  MemorySink sink;
  SaveMemoryImage(sink, block, 0x1234, 0xABCD);
  EXPECT_EQ(sink.Bytes(), WithData(Header(0xFD, 0x1234, 0xABCD, 5), {9, 8, 7, 6, 5}));

  std::array<std::uint8_t, 5> loaded{};
  MemorySource source(sink.Bytes());
  EXPECT_EQ(LoadMemoryImage(source, loaded), 5u);
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), block.begin()));

  // A length field cannot describe more than 65535 bytes.
  MemorySink untouched;
  const Bytes tooLong(65536);
  EXPECT_EQ(ErrorOf([&] { SaveMemoryImage(untouched, tooLong, 0, 0); }), 5);
  EXPECT_TRUE(untouched.Bytes().empty());
}

// Each test runs in a fresh temporary directory, which is also the current directory.
class WorkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the created directory's name.
    char pattern[] = "/tmp/huemill-input-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    // SaveWorkingCopy and LoadWorkingCopy take no directory, so the working copy is found through
    // the current directory.
    std::filesystem::current_path(directory_);
    palette_.fill(kUntouched);
    frame_.fill(kUntouched);
  }
  void TearDown() override {
    // The previous directory is restored first, so the test is not left inside a directory that is
    // being deleted.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(directory_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  Bytes ReadFile(const std::string& name) {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A memory-image file of length bytes, byte i = (i + seed) % 251.
  static Bytes Image(int length, int seed) {
    Bytes file = Header(0xFD, 0xA000, 0, length);
    // Taking the value mod 251 keeps each byte different from the 0xEE marker's position in the
    // pattern, and the seed makes byte 0 equal to the seed, e.g. Image(4, 3) starts with 3.
    for (int i = 0; i < length; ++i) file.push_back(static_cast<std::uint8_t>((i + seed) % 251));
    return file;
  }

  std::string directory_;
  std::filesystem::path previous_;
  std::array<std::uint8_t, kPaletteBufferBytes> palette_{};
  std::array<std::uint8_t, kFrameBytes> frame_{};
};

TEST_F(WorkFilesTest, WorkingCopyIs64007BytesAndLoadsBack) {
  // The truncated i * 13 / 7 gives a pattern that does not repeat every 256 bytes, so a shifted
  // copy would not match.
  for (std::size_t i = 0; i < frame_.size(); ++i) frame_[i] = static_cast<std::uint8_t>(i * 13 / 7);
  SaveWorkingCopy(frame_);
  const Bytes file = ReadFile("temp.bld");
  // 64007 is the 7-byte header plus 64000 frame bytes, which is 0xFA00 in the length field.
  ASSERT_EQ(file.size(), 64007u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), Header(0xFD, 0xA000, 0x0000, 0xFA00));
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), file.begin() + 7));

  std::array<std::uint8_t, kFrameBytes> loaded{};
  LoadWorkingCopy(loaded);
  EXPECT_EQ(loaded, frame_);
}

TEST_F(WorkFilesTest, MissingWorkingCopyRaisesFileNotFound) {
  std::array<std::uint8_t, kFrameBytes> loaded{};
  EXPECT_EQ(ErrorOf([&] { LoadWorkingCopy(loaded); }), 53);
}

TEST_F(WorkFilesTest, PairLoadsPaletteThenPicture) {
  // A 48-byte palette: entries 0–15 only.
  WriteFile("PICTURE.PLT", Image(48, 1));
  WriteFile("PICTURE.BLD", Image(64000, 2));
  LoadWorkFiles(directory_ + "/", "PICTURE", palette_, frame_);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(palette_[i], (i + 1) % 251) << i;
  // The 48 palette bytes must not spill into the rest of the larger palette buffer.
  for (std::size_t i = 48; i < palette_.size(); ++i) ASSERT_EQ(palette_[i], kUntouched) << i;
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(frame_[i], (i + 2) % 251) << i;
}

TEST_F(WorkFilesTest, PairNamesMatchWithoutRegardToCase) {
  WriteFile("picture.plt", Image(3, 5));
  WriteFile("Picture.Bld", Image(3, 6));
  for (const char* base : {"picture", "PICTURE"}) {
    // Both buffers are reset for each base name, so the second name cannot pass on bytes left by
    // the first.
    palette_.fill(kUntouched);
    frame_.fill(kUntouched);
    LoadWorkFiles(directory_ + "/", base, palette_, frame_);
    EXPECT_EQ(palette_[0], 5) << base;
    EXPECT_EQ(frame_[0], 6) << base;
  }
}

TEST_F(WorkFilesTest, FailuresKeepWhatWasLoaded) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    int error;
    // With seed 3, a loaded palette shows 3 in byte 0, and a loaded frame shows its first data
    // byte.
    std::uint8_t paletteByte, frameByte;  // byte 0 of each afterwards
  };
  const Case cases[] = {
      {"no .PLT", {{"A.BLD", Image(4, 3)}}, 53, kUntouched, kUntouched},
      {"no .BLD after the palette", {{"A.PLT", Image(4, 3)}}, 53, 3, kUntouched},
      {".BLD shorter than its length",
       {{"A.PLT", Image(4, 3)}, {"A.BLD", WithData(Header(0xFD, 0, 0, 10), {7})}},
       54,
       3,
       7},
      {".PLT shorter than its header",
       {{"A.PLT", {0xFD, 0}}, {"A.BLD", Image(4, 9)}},
       54,
       kUntouched,
       kUntouched},
  };
  for (const Case& c : cases) {
    // Relative names resolve in the test directory; removing a file that does not exist is not an
    // error, so each case starts with only its own files.
    std::filesystem::remove("A.PLT");
    std::filesystem::remove("A.BLD");
    for (const auto& [name, bytes] : c.files) WriteFile(name, bytes);
    palette_.fill(kUntouched);
    frame_.fill(kUntouched);
    EXPECT_EQ(ErrorOf([&] { LoadWorkFiles(directory_ + "/", "A", palette_, frame_); }), c.error)
        << c.what;
    EXPECT_EQ(palette_[0], c.paletteByte) << c.what;
    EXPECT_EQ(frame_[0], c.frameByte) << c.what;
  }
}

}  // namespace
}  // namespace huemill::input

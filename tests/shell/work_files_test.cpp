// The files of a run: the .BLD/.PLT pair and the working copy "temp.bld".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "shell/run_files.h"
#include "support/memory_images.h"
#include "support/numbered_errors.h"

namespace huemill::shell {
namespace {

using input::kFrameBytes;
using input::kPaletteBufferBytes;
using testing::ErrorOf;
using testing::MemoryImageHeader;
using testing::WithData;

using Bytes = std::vector<std::uint8_t>;
// Buffers are prefilled with this value, so any byte a load did not write can be seen afterwards.
constexpr std::uint8_t kUntouched = 0xEE;

// Each test runs in a fresh temporary directory, which is also the current directory.
class WorkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the array must be writable.
    char pattern[] = "/tmp/huemill-run-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    // The working copy is saved to and loaded from the current directory, so it is pointed at the
    // fresh directory for each test.
    std::filesystem::current_path(directory_);
    palette_.fill(kUntouched);
    frame_.fill(kUntouched);
  }
  void TearDown() override {
    // The old directory is restored before removal, so the removed directory is never the current
    // one.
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
    Bytes file = MemoryImageHeader(0xFD, 0xA000, 0, length);
    for (int i = 0; i < length; ++i) file.push_back(static_cast<std::uint8_t>((i + seed) % 251));
    return file;
  }

  std::string directory_;
  std::filesystem::path previous_;
  std::array<std::uint8_t, kPaletteBufferBytes> palette_{};
  std::array<std::uint8_t, kFrameBytes> frame_{};
};

TEST_F(WorkFilesTest, WorkingCopyIs64007BytesAndLoadsBack) {
  for (std::size_t i = 0; i < frame_.size(); ++i) frame_[i] = static_cast<std::uint8_t>(i * 13 / 7);
  SaveWorkingCopy(frame_);
  const Bytes file = ReadFile("temp.bld");
  ASSERT_EQ(file.size(), 64007u);
  // The 7-byte header carries the length 0xFA00 (64000), so 7 + 64000 gives the 64007 bytes
  // checked.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), MemoryImageHeader(0xFD, 0xA000, 0x0000, 0xFA00));
  EXPECT_TRUE(std::equal(frame_.begin(), frame_.end(), file.begin() + 7));

  std::array<std::uint8_t, kFrameBytes> loaded{};
  LoadWorkingCopy(loaded);
  EXPECT_EQ(loaded, frame_);
}

TEST_F(WorkFilesTest, MissingWorkingCopyRaisesFileNotFound) {
  std::array<std::uint8_t, kFrameBytes> loaded{};
  // 53 is the file-not-found error number.
  EXPECT_EQ(ErrorOf([&] { LoadWorkingCopy(loaded); }), 53);
}

TEST_F(WorkFilesTest, PairLoadsPaletteThenPicture) {
  // A 48-byte palette: entries 0–15 only.
  WriteFile("PICTURE.PLT", Image(48, 1));
  WriteFile("PICTURE.BLD", Image(64000, 2));
  LoadWorkFiles(directory_ + "/", "PICTURE", palette_, frame_);
  // Only the 48 bytes the .PLT holds are written, and the rest of the palette buffer is left
  // untouched.
  for (int i = 0; i < 48; ++i) ASSERT_EQ(palette_[i], (i + 1) % 251) << i;
  for (std::size_t i = 48; i < palette_.size(); ++i) ASSERT_EQ(palette_[i], kUntouched) << i;
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(frame_[i], (i + 2) % 251) << i;
}

TEST_F(WorkFilesTest, PairNamesMatchWithoutRegardToCase) {
  // Neither file's case matches either base name, yet both load.
  WriteFile("picture.plt", Image(3, 5));
  WriteFile("Picture.Bld", Image(3, 6));
  for (const char* base : {"picture", "PICTURE"}) {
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
    std::uint8_t paletteByte, frameByte;  // byte 0 of each afterwards
  };
  const Case cases[] = {
      {"no .PLT", {{"A.BLD", Image(4, 3)}}, 53, kUntouched, kUntouched},
      {"no .BLD after the palette", {{"A.PLT", Image(4, 3)}}, 53, 3, kUntouched},
      {".BLD shorter than its length",
       {{"A.PLT", Image(4, 3)}, {"A.BLD", WithData(MemoryImageHeader(0xFD, 0, 0, 10), {7})}},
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
    // Files from the previous case are removed first; removing a missing file is not an error.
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
}  // namespace huemill::shell

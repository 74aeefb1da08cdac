// Saving onto a small or read-only file system: the numbered error reaches the caller and no file
// under a real name is left half-written. Needs the right to mount a tmpfs; skipped without it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/errors.h"
#include "shell/run_files.h"
#include "support/numbered_errors.h"
#include "support/output_files.h"
#include "support/small_file_system.h"

namespace huemill::shell {
namespace {

using testing::Bytes;
using testing::ErrorOf;
using testing::SmallFileSystem;

// A 640 × 350 screen of noise: its GIF and plane files do not compress.
display::DisplayAdapter& NoisyScreen(display::DisplayAdapter& adapter) {
  adapter.SetVideoMode(display::kModeEga640x350);
  testing::FillPlanesWithNoise(adapter, 17);
  return adapter;
}

TEST(WriteFailures, GifOnAFullFileSystemKeepsTheOldFile) {
  SmallFileSystem fs("size=64k");
  HM_MOUNT_OR_SKIP(fs);
  const Bytes old = {'o', 'l', 'd'};
  testing::WriteFile(fs.Path() + "PICTURE.GIF", old);
  display::DisplayAdapter adapter;
  EXPECT_EQ(
      ErrorOf([&] {
        SaveGifFile(NoisyScreen(adapter), fs.Path() + "PICTURE.GIF", {640, 350, 640, 350, {}});
      }),
      platform::kDiskFull);
  EXPECT_EQ(testing::ReadFile(fs.Path() + "PICTURE.GIF"), old);
  EXPECT_EQ(testing::EntriesOf(fs.Path()), std::set<std::string>{"PICTURE.GIF"});
}

TEST(WriteFailures, GifOnAReadOnlyFileSystem) {
  SmallFileSystem fs("size=1m");
  HM_MOUNT_OR_SKIP(fs);
  const Bytes old = {'o', 'l', 'd'};
  testing::WriteFile(fs.Path() + "PICTURE.GIF", old);
  ASSERT_TRUE(fs.MakeReadOnly());
  display::DisplayAdapter adapter;
  EXPECT_EQ(
      ErrorOf([&] {
        SaveGifFile(NoisyScreen(adapter), fs.Path() + "PICTURE.GIF", {640, 350, 640, 350, {}});
      }),
      platform::kPermissionDenied);
  EXPECT_EQ(testing::ReadFile(fs.Path() + "PICTURE.GIF"), old);
}

TEST(WriteFailures, PlaneFilesOnAReadOnlyFileSystem) {
  SmallFileSystem fs("size=1m");
  HM_MOUNT_OR_SKIP(fs);
  testing::WriteFile(fs.Path() + "REDPLANE.PCX", Bytes(50, 7));
  ASSERT_TRUE(fs.MakeReadOnly());
  display::DisplayAdapter adapter;
  EXPECT_EQ(ErrorOf([&] { SavePlaneFiles(NoisyScreen(adapter), fs.Path(), 640, 350, {}); }),
            platform::kPermissionDenied);
  EXPECT_EQ(testing::ReadFile(fs.Path() + "REDPLANE.PCX"), Bytes(50, 7));
  EXPECT_EQ(testing::EntriesOf(fs.Path()), std::set<std::string>{"REDPLANE.PCX"});
}

TEST(WriteFailures, PlaneFilesWithoutRoomForHalfThePicture) {
  // 640 × 350 × 0.55 = 123200 bytes needed, 65536 free once the old files are gone.
  SmallFileSystem fs("size=64k");
  HM_MOUNT_OR_SKIP(fs);
  testing::WriteFile(fs.Path() + "GRNPLANE.PCX", Bytes(20000, 7));
  testing::WriteFile(fs.Path() + "ABCPLANE.PCX", Bytes(20000, 7));
  display::DisplayAdapter adapter;
  NoisyScreen(adapter);
  const Bytes screenBefore = testing::PixelsOf(adapter, 640, 350);
  EXPECT_EQ(ErrorOf([&] { SavePlaneFiles(adapter, fs.Path(), 640, 350, {}); }),
            platform::kInsufficientSpace);
  EXPECT_TRUE(testing::EntriesOf(fs.Path()).empty());
  EXPECT_TRUE(testing::PixelsOf(adapter, 640, 350) == screenBefore);
}

TEST(WriteFailures, PlaneFilesFillingTheFileSystem) {
  // Room for the free-space test (123200 bytes) but not for four planes of noise (about
  // 56000 bytes each): the third file fails, the first two stay complete.
  SmallFileSystem fs("size=160k");
  HM_MOUNT_OR_SKIP(fs);
  display::DisplayAdapter adapter;
  NoisyScreen(adapter);
  const Bytes pixels = testing::PixelsOf(adapter, 640, 350);
  EXPECT_EQ(ErrorOf([&] { SavePlaneFiles(adapter, fs.Path(), 640, 350, {}); }),
            platform::kDiskFull);
  EXPECT_EQ(testing::EntriesOf(fs.Path()), (std::set<std::string>{"REDPLANE.PCX", "GRNPLANE.PCX"}));
  for (const auto& [name, bit] :
       {std::pair<const char*, int>{"REDPLANE.PCX", 4}, {"GRNPLANE.PCX", 2}}) {
    const auto file = testing::ReadFile(fs.Path() + name);
    ASSERT_TRUE(file.has_value()) << name;
    const testing::PcxPlane read = testing::ReadPcxPlane(*file, 80, 350);
    ASSERT_EQ(read.error, "") << name;
    EXPECT_EQ(read.trailing.size(), 2u) << name;
    EXPECT_EQ(read.rows[349], testing::ExpectedPlaneRow(pixels, 640, 349, bit)) << name;
  }
}

}  // namespace
}  // namespace huemill::shell

// Directories that go away under the file chooser, and output directories that are missing,
// read-only or full when the view saves: through the whole program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "hardening/bad_input_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

constexpr std::size_t kFrameBytes = 64000;

std::string WithoutSlash(const std::string& path) {
  return path.substr(0, path.size() - 1);
}

class VanishingDirectory : public ::testing::Test {
 protected:
  VanishingDirectory() : home(true) {}

  // Lists `listed` in the chooser of kind ('G' or 'B') and runs `change` right before Return
  // picks its first name; then one key takes away the message.
  BadInputRun& PickAfter(char kind, const std::function<void()>& change) {
    const std::string toPick = std::string("x") + kind + "{Space}" + listed.Path() + "{Enter}";
    program = std::make_unique<BadInputRun>();
    program->Run(toPick + "{Enter}k", {{KeysIn(toPick), change}});
    last = KeysIn(toPick) + 1;
    return *program;
  }

  TempDir home;
  TempDir listed;
  std::unique_ptr<BadInputRun> program;
  std::size_t last = 0;
};

TEST_F(VanishingDirectory, TheListedDirectoryIsDeletedBeforeThePick) {
  GifPicture gif;
  gif.pixels = Bytes(kFrameBytes, 3);
  WriteBytes(listed.Path() + "pic.gif", BuildGif(gif));
  WriteBytes(listed.Path() + "pic.bld", MemoryImage(kFrameBytes, Bytes(kFrameBytes, 3)));
  WriteBytes(listed.Path() + "pic.plt", MemoryImage(768, Bytes(768, 3)));
  const auto inputs = SnapshotOf(listed.Path());
  struct Case {
    char kind;
    const char* message;
  };
  for (const Case c : {Case{'G', ""}, Case{'B', "Matching .PLT file NOT FOUND !"}}) {
    const std::string hidden = WithoutSlash(listed.Path()) + "-away";
    PickAfter(c.kind, [&] { std::filesystem::rename(WithoutSlash(listed.Path()), hidden); });
    std::filesystem::rename(hidden, WithoutSlash(listed.Path()));
    EXPECT_EQ(MessageIn(program->Before(last)), std::optional<std::string>(c.message)) << c.kind;
    EXPECT_EQ(program->Now(), Where::Chooser) << c.kind;
    // The chooser lists the vanished directory as empty: the marker in the first slot.
    EXPECT_EQ(RowOf(program->run.Last(), 10).rfind("««MORE»»", 0), 0u) << program->run.Last();
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "temp.bld")) << c.kind;
    EXPECT_EQ(SnapshotOf(listed.Path()), inputs) << c.kind;
  }
}

TEST_F(VanishingDirectory, TheChosenFileBecomesADirectory) {
  GifPicture gif;
  gif.pixels = Bytes(kFrameBytes, 3);
  WriteBytes(listed.Path() + "pic.gif", BuildGif(gif));
  PickAfter('G', [&] {
    std::filesystem::remove(listed.Path() + "pic.gif");
    std::filesystem::create_directory(listed.Path() + "pic.gif");
  });
  EXPECT_EQ(MessageIn(program->Before(last)), "");
  EXPECT_EQ(program->Now(), Where::Chooser);
}

TEST_F(VanishingDirectory, APathThatIsAFileListsNothing) {
  GifPicture gif;
  gif.pixels = Bytes(kFrameBytes, 3);
  WriteBytes(listed.Path() + "pic.gif", BuildGif(gif));
  // Return on the empty grid lists it again; Esc leaves for the main menu.
  const std::string toList = "xG{Space}" + listed.Path() + "pic.gif/{Enter}";
  BadInputRun program;
  program.Run(toList + "{Enter}{Esc}");
  for (std::size_t key : {KeysIn(toList), KeysIn(toList) + 1}) {
    const std::string& grid = program.Before(key);
    EXPECT_EQ(RowOf(grid, 8), "PATH :" + Capitals(listed.Path() + "pic.gif/")) << grid;
    EXPECT_EQ(RowOf(grid, 10).rfind("««MORE»»", 0), 0u) << grid;
  }
  EXPECT_EQ(program.Now(), Where::MainMenu);
}

TEST_F(VanishingDirectory, AnUnreadableDirectoryListsNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  GifPicture gif;
  gif.pixels = Bytes(kFrameBytes, 3);
  WriteBytes(listed.Path() + "pic.gif", BuildGif(gif));
  std::filesystem::permissions(listed.Path(), std::filesystem::perms::none);
  BadInputRun program;
  program.Run("xG{Space}" + listed.Path() + "{Enter}");
  std::filesystem::permissions(listed.Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(program.Now(), Where::Chooser);
  EXPECT_EQ(RowOf(program.run.Last(), 10).rfind("««MORE»»", 0), 0u) << program.run.Last();
}

// The view saves into an output directory typed on the set-up screen of mode 3 (640 × 350).
class BadOutputDirectory : public ::testing::Test {
 protected:
  BadOutputDirectory() : home(true) {
    WriteBytes(home.Path() + "pic.gif", BuildGif(NoisyGifPicture(12345, true)));
  }

  // Keys up to the view: the picture, mode 3, the directory and the name OUT, continue.
  static std::string ToView(const std::string& directory) {
    return "xG{Enter}3Y{Enter}" + directory + "{Enter}OUT{Enter}NC";
  }

  // Runs to the view, runs `before` right before the save key, saves, and takes away the
  // message with one more key.
  BadInputRun& Save(
      const std::string& directory, const std::string& saveKey,
      const std::function<void()>& before = [] {}) {
    const std::string toView = ToView(directory);
    program = std::make_unique<BadInputRun>();
    program->Run(toView + saveKey + "k", {{KeysIn(toView), before}});
    last = KeysIn(toView) + 1;
    return *program;
  }

  std::optional<std::string> Message() const { return MessageIn(program->Before(last)); }

  TempDir home;
  std::unique_ptr<BadInputRun> program;
  std::size_t last = 0;
};

TEST_F(BadOutputDirectory, MissingOrNotADirectory) {
  std::filesystem::create_directory(home.Path() + "OUT.GIF");
  const auto before = SnapshotOf(home.Path());
  struct Case {
    const char* name;
    std::string directory;
    std::string key;
  };
  const Case cases[] = {
      {"missing, GIF", home.Path() + "no/such/place/", "{Enter}"},
      {"missing, planes", home.Path() + "no/such/place/", "P"},
      {"a file, GIF", home.Path() + "pic.gif/", "{Enter}"},
      {"a file, planes", home.Path() + "pic.gif/", "P"},
      {"a directory where the GIF goes", home.Path(), "{Enter}"},
  };
  for (const Case& c : cases) {
    Save(c.directory, c.key);
    EXPECT_EQ(Message(), " Path or File not found. ") << c.name;
    EXPECT_TRUE(program->textMode.at(last)) << c.name;
    EXPECT_EQ(program->Now(), Where::VideoModeMenu) << c.name;
    auto after = SnapshotOf(home.Path());
    after.erase("temp.bld");
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(EntriesOf(home.Path()), (std::set<std::string>{"OUT.GIF", "pic.gif", "temp.bld"}))
        << c.name;
  }
}

TEST_F(BadOutputDirectory, ReadOnly) {
  SmallFileSystem fs("size=1m");
  HM_MOUNT_OR_SKIP(fs);
  WriteBytes(fs.Path() + "OUT.GIF", Bytes{'o', 'l', 'd'});
  WriteBytes(fs.Path() + "REDPLANE.PCX", Bytes(50, 7));
  ASSERT_TRUE(fs.MakeReadOnly());
  const auto before = SnapshotOf(fs.Path());
  for (const std::string key : {"{Enter}", "P"}) {
    Save(fs.Path(), key);
    EXPECT_EQ(Message(), " Locked File ??? ") << key;
    EXPECT_EQ(program->Now(), Where::VideoModeMenu) << key;
    EXPECT_EQ(SnapshotOf(fs.Path()), before) << key;
  }
}

TEST_F(BadOutputDirectory, TooSmallForThePicture) {
  // 640 × 350 needs 100800 bytes free before the view (and 123200 for the planes).
  SmallFileSystem fs("size=64k");
  HM_MOUNT_OR_SKIP(fs);
  const std::string toView = ToView(fs.Path());
  BadInputRun program;
  program.Run(toView + "k");
  const std::size_t last = KeysIn(toView);
  EXPECT_EQ(MessageIn(program.Before(last)), " Insufficient Disk Space ! ");
  EXPECT_TRUE(program.textMode.at(last));
  EXPECT_EQ(program.Now(), Where::VideoModeMenu);
  EXPECT_TRUE(EntriesOf(fs.Path()).empty());
}

TEST_F(BadOutputDirectory, FilledWhileThePictureIsShown) {
  SmallFileSystem fs("size=1m");
  HM_MOUNT_OR_SKIP(fs);
  WriteBytes(fs.Path() + "OUT.GIF", Bytes{'o', 'l', 'd'});
  struct Case {
    const char* name;
    std::string key;
    std::size_t room;  // bytes left free once the picture is shown
    const char* message;
  };
  const Case cases[] = {
      {"GIF", "{Enter}", 0, " Drive/Directory FULL ! "},
      {"planes, no room", "P", 0, " Insufficient Disk Space ! "},
      // Room for the free-space test but not for four planes of noise (about 56 KB each).
      {"planes, room for two", "P", 130 * 1024, " Drive/Directory FULL ! "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(fs.Path() + "filler");
    Save(fs.Path(), c.key, [&] { fs.FillLeaving(c.room); });
    EXPECT_EQ(Message(), c.message) << c.name;
    EXPECT_TRUE(program->textMode.at(last)) << c.name;
    EXPECT_EQ(program->Now(), Where::VideoModeMenu) << c.name;
    EXPECT_EQ(StateOf(fs.Path() + "OUT.GIF")->bytes, (Bytes{'o', 'l', 'd'})) << c.name;
    EXPECT_TRUE(LeftoversIn(fs.Path()).empty()) << c.name;
  }
  // The planes written before the disk filled are complete: 350 rows of 80 bytes, then the
  // last run once more; the plane that did not fit is not there at all.
  int complete = 0;
  for (const char* name : {"REDPLANE.PCX", "GRNPLANE.PCX", "BLUPLANE.PCX", "WHTPLANE.PCX"}) {
    const auto plane = StateOf(fs.Path() + name);
    if (!plane) continue;
    ++complete;
    const Bytes& bytes = plane->bytes;
    std::size_t at = 128;
    std::size_t decoded = 0;
    while (decoded < 80 * 350 && at + 1 < bytes.size()) {
      decoded += bytes[at] & 0x3F;
      at += 2;
    }
    EXPECT_EQ(decoded, 80u * 350u) << name;
    EXPECT_EQ(bytes.size(), at + 2) << name;
  }
  EXPECT_GE(complete, 1);
  EXPECT_LE(complete, 3);
}

}  // namespace
}  // namespace huemill::testing

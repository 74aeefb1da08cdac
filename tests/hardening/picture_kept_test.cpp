// The picture being converted is never written over: not by its GIF, its plane files or the
// working copy, whatever name leads to it. Real files in a fresh directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "shell/program_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRefusal = "│  Would overwrite the picture being converted !  │";

std::vector<std::uint8_t> SmallGif() {
  GifPicture gif;
  gif.pixels.resize(320 * 200);
  for (std::size_t i = 0; i < gif.pixels.size(); ++i) {
    gif.pixels[i] = static_cast<std::uint8_t>(i % 320 + i / 320);
  }
  return BuildGif(gif);
}

// A memory-image file of length bytes: the 7-byte header, then the byte 9.
std::string MemoryImage(int length) {
  std::string bytes = {'\xFD',
                       '\x00',
                       '\xA0',
                       '\x00',
                       '\x00',
                       static_cast<char>(length & 0xFF),
                       static_cast<char>(length >> 8)};
  return bytes + std::string(static_cast<std::size_t>(length), '\x09');
}

class PictureKept : public ::testing::Test {
 protected:
  PictureKept() : dir(true) {}

  ProgramRun& Run(const std::string& keys) {
    program = std::make_unique<ProgramHarness>();
    return program->Run(keys);
  }
  // The index of the first screen showing text, or -1.
  int FirstScreenWith(std::string_view text) const {
    const auto& screens = program->run.screens;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      if (screens[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  // Files the program left half-written (its temporary files are hidden).
  int HiddenFiles() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      n += entry.path().filename().string()[0] == '.';
    }
    return n;
  }

  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(PictureKept, AGifSavedOverThePictureIsRefusedAndTheMenuFollows) {
  struct Case {
    std::string what;
    std::string typedName;  // the GIF's name typed at the set-up screen
    std::function<void(const TempDir&)> prepare;
    bool refused;
  };
  const Case cases[] = {
      {"its own name", "PIC", [](const TempDir&) {}, true},
      {"a hard link to it", "COPY",
       [](const TempDir& d) { fs::create_hard_link(d.Path() + "PIC.GIF", d.Path() + "COPY.GIF"); },
       true},
      // What a disk that ignores case does: another spelling leads to the same file.
      {"another case of its name on a disk that ignores case", "pic",
       [](const TempDir& d) { fs::create_symlink("PIC.GIF", d.Path() + "pic.GIF"); }, true},
      // This disk keeps case: pic.GIF is a file of its own and is replaced as usual.
      {"another case of its name that is another file", "pic",
       [](const TempDir& d) { d.Write("pic.GIF", std::string("old")); }, false},
  };
  const std::vector<std::uint8_t> picture = SmallGif();
  const std::string pictureBytes(picture.begin(), picture.end());
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
    dir.Write("PIC.GIF", picture);
    c.prepare(dir);
    auto& run = Run("xG{Enter}3Y{Enter}{Enter}" + c.typedName + "{Enter}NC{Enter}kQY");
    EXPECT_EQ(run.exitStatus, 0) << c.what;
    EXPECT_EQ(dir.Read("PIC.GIF"), pictureBytes) << c.what;
    EXPECT_EQ(HiddenFiles(), 0) << c.what;
    const int message = FirstScreenWith(kRefusal);
    if (c.refused) {
      ASSERT_GE(message, 0) << c.what;
      EXPECT_EQ(dir.Read(c.typedName + ".GIF"), pictureBytes) << c.what;
      // The key after the message leads to the video-mode menu, as after a failed save.
      EXPECT_NE(run.Screen(static_cast<std::size_t>(message) + 1).find("(L)aboratory"),
                std::string::npos)
          << c.what;
    } else {
      EXPECT_EQ(message, -1) << c.what;
      EXPECT_EQ(dir.Read("pic.GIF").substr(0, 6), "GIF87a") << c.what;
    }
  }
}

TEST_F(PictureKept, PlaneFilesThatWouldDeleteOrReplaceThePictureAreRefused) {
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> prepare;  // makes pic.gif, the picture chosen
    std::string pictureFile;                      // where the picture's bytes are
  };
  const std::vector<std::uint8_t> picture = SmallGif();
  const Case cases[] = {
      // Every "???PLANE.PCX" is deleted before the planes are written.
      {"the picture behind a link, named like an old plane file",
       [&](const TempDir& d) {
         d.Write("ABCPLANE.PCX", picture);
         fs::create_symlink("ABCPLANE.PCX", d.Path() + "pic.gif");
       },
       "ABCPLANE.PCX"},
      {"a plane file's name as a hard link to the picture",
       [&](const TempDir& d) {
         d.Write("pic.gif", picture);
         fs::create_hard_link(d.Path() + "pic.gif", d.Path() + "REDPLANE.PCX");
       },
       "REDPLANE.PCX"},
  };
  const std::string pictureBytes(picture.begin(), picture.end());
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
    c.prepare(dir);
    dir.Write("WHTPLANE.PCX", std::string("an old plane"));
    auto& run = Run("xG{Enter}3NCPkQY");
    EXPECT_EQ(run.exitStatus, 0) << c.what;
    EXPECT_GE(FirstScreenWith(kRefusal), 0) << c.what;
    EXPECT_EQ(dir.Read(c.pictureFile), pictureBytes) << c.what;
    EXPECT_EQ(dir.Read("WHTPLANE.PCX"), "an old plane") << c.what;  // nothing was deleted
    EXPECT_FALSE(fs::exists(dir.Path() + "GRNPLANE.PCX")) << c.what;
  }
}

TEST_F(PictureKept, APictureThatIsTheWorkingCopyIsRefusedBeforeItIsRead) {
  struct Case {
    std::string what;
    std::string keys;  // the main menu's choice and the chooser's pick
    std::function<void(const TempDir&)> prepare;
  };
  const std::vector<std::uint8_t> picture = SmallGif();
  const Case cases[] = {
      {"a pair named like the working copy", "B{Enter}",
       [](const TempDir& d) {
         d.Write("temp.bld", MemoryImage(64000));
         d.Write("temp.plt", MemoryImage(768));
       }},
      {"a pair whose .BLD is a hard link to it", "B{Enter}",
       [](const TempDir& d) {
         d.Write("temp.bld", MemoryImage(64000));
         fs::create_hard_link(d.Path() + "temp.bld", d.Path() + "OLD.BLD");
         d.Write("OLD.PLT", MemoryImage(768));
       }},
      {"a GIF that is a hard link to it", "G{Enter}",
       [&](const TempDir& d) {
         d.Write("temp.bld", picture);
         fs::create_hard_link(d.Path() + "temp.bld", d.Path() + "pic.gif");
       }},
  };
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
    c.prepare(dir);
    const std::string before = dir.Read("temp.bld");
    auto& run = Run("x" + c.keys + "k{Esc}QY");
    EXPECT_EQ(run.exitStatus, 0) << c.what;
    const int message = FirstScreenWith(kRefusal);
    ASSERT_GE(message, 0) << c.what;
    EXPECT_NE(run.Screen(static_cast<std::size_t>(message) + 1).find("««MORE»»"),
              std::string::npos)
        << c.what;  // back at the chooser
    EXPECT_EQ(dir.Read("temp.bld"), before) << c.what;
    EXPECT_TRUE(program->session->pictureFiles.empty()) << c.what;
  }
}

TEST_F(PictureKept, TheOfferedNameIsNeverThePicturesOwn) {
  struct Case {
    std::string picture;
    std::string offered;
  };
  const Case cases[] = {
      {"PIC.GIF", "PIC16"},
      {"sunset01.gif", "sunset16"},
      {"holiday-photo.gif", "holida16"},
      {"ABCDEF16.GIF", "ABCDEF17"},  // already the name "16" would give
      {"abcdef16.gif", "abcdef17"},
      {"Pic16.gif", "Pic1616"},
      {"a\xC3\xA9\xC3\xA9\xC3\xA9.gif",
       "a\xC3\xA9\xC3\xA9"
       "16"},  // not cut inside a character
  };
  const std::vector<std::uint8_t> picture = SmallGif();
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
    dir.Write(c.picture, picture);
    Run("xG{Enter}3");
    EXPECT_EQ(program->session->outputName, c.offered) << c.picture;
    if (std::all_of(c.offered.begin(), c.offered.end(), [](char ch) { return ch > 0; })) {
      EXPECT_EQ(RowOf(program->run.Last(), 16).substr(14),
                "Filename (default path) : " + c.offered + ".GIF");
    }
  }
}

}  // namespace
}  // namespace huemill::testing

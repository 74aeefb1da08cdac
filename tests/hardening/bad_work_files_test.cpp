// Bad .BLD/.PLT pairs and a working copy "temp.bld" that goes bad while the program runs, all
// through the whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hardening/bad_input_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

constexpr std::size_t kFrameBytes = 64000;

// Each byte is its index modulo `modulo` plus `offset`. For example, Ramp(5, 3) gives 1, 2, 3, 1,
// 2. With the default offset of 1 and modulo at most 255, no byte is zero, so zero padding after
// the data can always be told apart from the data.
Bytes Ramp(std::size_t size, int modulo, int offset = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % modulo + offset);
  return bytes;
}

// Builds the frame that temp.bld should hold after its 7-byte header. The first min(count, 64000)
// bytes come from data and the rest are zeros. For example, count 100 gives 100 data bytes and
// then 63900 zeros, and count 65535 is capped to a whole frame.
Bytes FrameWithPrefix(const Bytes& data, std::size_t count) {
  Bytes frame(kFrameBytes, 0);
  std::copy_n(data.begin(), std::min(count, kFrameBytes), frame.begin());
  return frame;
}

// `dir` is where "xB{Enter}" finds pic.bld and pic.plt and where temp.bld is written, so each case
// must clear it.
class BadPair : public ::testing::Test {
 protected:
  BadPair() : dir(true) {}

  TempDir dir;
};

TEST_F(BadPair, AtTheFirstPictureOfARun) {
  // The picture is longer than a frame so that bld(64000, 69000) can carry more data than its
  // header claims. There are 1000 levels so that plt(1000, 1000) can exceed the 768 of a good
  // palette.
  const Bytes picture = Ramp(70000, 251);
  const Bytes levels = Ramp(1000, 63);
  const Bytes goodBld =
      MemoryImage(kFrameBytes, Bytes(picture.begin(), picture.begin() + kFrameBytes));
  const Bytes goodPlt = MemoryImage(768, Bytes(levels.begin(), levels.begin() + 768));
  // The header length and the amount of data actually written are set apart, which builds every
  // mismatch in the table below.
  auto bld = [&](std::size_t length, std::size_t data) {
    return MemoryImage(length, Bytes(picture.begin(), picture.begin() + static_cast<long>(data)));
  };
  auto plt = [&](std::size_t length, std::size_t data) {
    return MemoryImage(length, Bytes(levels.begin(), levels.begin() + static_cast<long>(data)));
  };
  // Overwrites the first five header bytes of a good .BLD. The case expects these bytes to be
  // ignored and the whole 64000-byte frame to be kept.
  Bytes foreignHeader = goodBld;
  std::copy_n(Bytes{0x00, 0x12, 0x34, 0x56, 0x78}.begin(), 5, foreignHeader.begin());

  struct Case {
    const char* name;
    Bytes bld;
    std::optional<Bytes> plt;  // nullopt: a directory of that name
    const char* message;       // nullptr: none
    Where where;
    std::size_t frameBytes;    // bytes of the picture in temp.bld; 0 with no temp.bld
    std::size_t paletteBytes;  // bytes of the levels in the palette buffer
  };
  // frameBytes is traced through FrameWithPrefix. "header saying 100 bytes" expects 100 picture
  // bytes then zeros, and "65535 bytes" expects only the first 64000. Cases whose paletteBytes is
  // below the data length expect the rest of the buffer to stay zero.
  const Case cases[] = {
      {"BLD data shorter than its header says", bld(64000, 1000), goodPlt, "", Where::Ended, 0,
       768},
      {"BLD longer than its header says", bld(64000, 69000), goodPlt, nullptr, Where::VideoModeMenu,
       64000, 768},
      {"BLD header saying 100 bytes", bld(100, 100), goodPlt, nullptr, Where::VideoModeMenu, 100,
       768},
      {"BLD header saying 65535 bytes", bld(65535, 65535), goodPlt, nullptr, Where::VideoModeMenu,
       64000, 768},
      {"BLD header only", bld(64000, 0), goodPlt, "", Where::Ended, 0, 768},
      {"BLD of 3 bytes", Bytes{0xFD, 0, 0xA0}, goodPlt, "", Where::Ended, 0, 768},
      {"BLD empty", Bytes{}, goodPlt, "", Where::Ended, 0, 768},
      {"BLD with another identifier, segment and offset", foreignHeader, goodPlt, nullptr,
       Where::VideoModeMenu, 64000, 768},
      {"PLT empty", goodBld, Bytes{}, "", Where::Ended, 0, 0},
      {"PLT of 3 bytes", goodBld, Bytes{0xFD, 0, 0}, "", Where::Ended, 0, 0},
      {"PLT header only, length 0", goodBld, plt(0, 0), nullptr, Where::VideoModeMenu, 64000, 0},
      {"PLT of 3 levels", goodBld, plt(3, 3), nullptr, Where::VideoModeMenu, 64000, 3},
      {"PLT of 48 levels", goodBld, plt(48, 48), nullptr, Where::VideoModeMenu, 64000, 48},
      {"PLT of 768 levels", goodBld, plt(768, 768), nullptr, Where::VideoModeMenu, 64000, 768},
      {"PLT of 1000 levels", goodBld, plt(1000, 1000), nullptr, Where::VideoModeMenu, 64000, 802},
      {"PLT data shorter than its header says", goodBld, plt(768, 3), "", Where::Ended, 0, 3},
      {"PLT that is a directory", goodBld, std::nullopt, "Matching .PLT file NOT FOUND !",
       Where::Chooser, 0, 0},
  };
  // Each case starts over with a new BadInputRun, so no state carries from one pair to the next.
  for (const Case& c : cases) {
    // Emptied, not replaced: it is the current directory.
    for (const auto& name : EntriesOf(dir.Path())) std::filesystem::remove_all(dir.Path() + name);
    WriteBytes(dir.Path() + "pic.bld", c.bld);
    if (c.plt) {
      WriteBytes(dir.Path() + "pic.plt", *c.plt);
    } else {
      std::filesystem::create_directory(dir.Path() + "pic.plt");
    }
    const auto inputs = SnapshotOf(dir.Path());
    BadInputRun program;
    // Key 3 is the trailing "k", so the screens checked at index 3 are the ones left by the pick,
    // just before the message is taken away.
    program.Run("xB{Enter}k");
    const auto message = MessageIn(program.Before(3));
    // nullptr expects MessageIn to find no message at all. An empty string expects a message whose
    // text is empty, which is a different outcome.
    if (c.message == nullptr) {
      EXPECT_EQ(message, std::nullopt) << c.name;
    } else {
      EXPECT_EQ(message, std::optional<std::string>(c.message)) << c.name;
    }
    EXPECT_TRUE(program.textMode.at(3)) << c.name;
    EXPECT_EQ(program.Now(), c.where) << c.name;

    const auto copy = StateOf(dir.Path() + "temp.bld");
    // A zero frameBytes means the bad pair must not leave a working copy behind.
    if (c.frameBytes == 0) {
      EXPECT_FALSE(copy.has_value()) << c.name;
    } else if (copy) {
      // Skips the 7-byte header of temp.bld and compares the rest against the zero-padded prefix
      // of the picture.
      EXPECT_TRUE(Bytes(copy->bytes.begin() + 7, copy->bytes.end()) ==
                  FrameWithPrefix(picture, c.frameBytes))
          << c.name;
    } else {
      ADD_FAILURE() << c.name << ": no temp.bld";
    }
    // The palette buffer must hold exactly the expected number of levels, with zeros after them.
    // With paletteBytes 0 the std::equal range is empty, so only the all-zero check applies.
    const auto& buffer = program.session->buffers->paletteBuffer;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(c.paletteBytes),
                           levels.begin()))
        << c.name;
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(c.paletteBytes), buffer.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << c.name;

    // temp.bld is the program's own output, so it is left out of the comparison. Every other entry
    // must match the inputs byte for byte.
    auto after = SnapshotOf(dir.Path());
    after.erase("temp.bld");
    EXPECT_EQ(after, inputs) << c.name << ": an input was changed";
    EXPECT_TRUE(LeftoversIn(dir.Path()).empty()) << c.name;
  }
}

// Each key sequence ends by picking the same pair. The message and the place the run ends show
// which earlier step's trap handled the failure.
TEST_F(BadPair, LaterInTheRunTheTrapInstalledLastReportsIt) {
  // A 640 × 480 GIF that is declined leaves the picture trap in force; a picture shown on the
  // video-mode menu leaves that menu's trap.
  GifPicture declined;
  declined.screenWidth = 640;
  declined.screenHeight = 480;
  declined.bits = 4;
  declined.pixels = Bytes(640 * 480, 1);
  GifPicture good;
  good.pixels = Bytes(kFrameBytes, 2);
  WriteBytes(dir.Path() + "a.gif", BuildGif(declined));
  WriteBytes(dir.Path() + "b.gif", BuildGif(good));
  // The header claims a whole frame but only 10 bytes follow. As the first picture of a run, that
  // same mismatch ends the program with an empty message (see the table above).
  WriteBytes(dir.Path() + "pic.bld", MemoryImage(kFrameBytes, Bytes(10, 1)));
  WriteBytes(dir.Path() + "pic.plt", MemoryImage(768, Bytes(768, 1)));
  struct Case {
    const char* name;
    std::string keys;  // ends at the message, which one more key takes away
    const char* message;
    Where where;
  };
  const Case cases[] = {
      {"after a declined GIF", "xG{Enter}NB{Enter}", "", Where::Chooser},
      {"after the video-mode menu", "xG{Right}{Enter}NB{Enter}",
       " video mode is not supported by your video card.", Where::VideoModeMenu},
      {"after a mode was chosen", "xG{Right}{Enter}3N{Esc}NB{Enter}",
       "EGA 128KB video mode is not supported by your video card.", Where::VideoModeMenu},
  };
  // Each case is a separate run, so the traps left by one sequence do not reach the next.
  for (const Case& c : cases) {
    BadInputRun program;
    program.Run(c.keys + "k");
    // The screen just before the trailing "k" is the one that shows the pair's failure.
    const std::size_t last = KeysIn(c.keys);
    EXPECT_EQ(MessageIn(program.Before(last)), std::optional<std::string>(c.message)) << c.name;
    EXPECT_TRUE(program.textMode.at(last)) << c.name;
    EXPECT_EQ(program.Now(), c.where) << c.name;
  }
}

// The WorkFrame's storage holds the Laboratory's snapshot after a view; a .BLD shorter than a
// picture must not show the snapshot's bytes in the rest of the frame.
TEST_F(BadPair, AShortPictureAfterTheLaboratoryIsBlackBeyondItsData) {
  GifPicture gif;
  // GIF pixels run from 1 to 255, so any of them leaking into the short picture's tail would show
  // up as nonzero bytes.
  gif.pixels = Ramp(kFrameBytes, 255);
  WriteBytes(dir.Path() + "pic.gif", BuildGif(gif));
  // Values 7 to 106. The 100-byte header length matches the data length exactly.
  const Bytes data = Ramp(100, 200, 7);
  WriteBytes(dir.Path() + "short.bld", MemoryImage(100, data));
  WriteBytes(dir.Path() + "short.plt", MemoryImage(768, Bytes(768, 20)));
  BadInputRun program;
  // The keys view the GIF in the Laboratory, leave it with Esc, then pick short.bld as the next
  // picture.
  program.Run("xG{Enter}LNC{Esc}NB{Enter}");
  EXPECT_EQ(program.Now(), Where::VideoModeMenu);
  const auto copy = StateOf(dir.Path() + "temp.bld");
  ASSERT_TRUE(copy.has_value());
  // Only the 100 data bytes may be non-zero; the remaining 63900 bytes must be zero rather than
  // the snapshot.
  EXPECT_TRUE(Bytes(copy->bytes.begin() + 7, copy->bytes.end()) == FrameWithPrefix(data, 100));
}

// A picture on the video-mode menu, then temp.bld goes bad right before the view reads it.
class BadWorkingCopy : public ::testing::Test {
 protected:
  // The same GIF is shown in every run, so temp.bld exists once the video-mode menu is reached.
  BadWorkingCopy() : dir(true) {
    GifPicture gif;
    gif.pixels = Ramp(kFrameBytes, 255);
    WriteBytes(dir.Path() + "pic.gif", BuildGif(gif));
  }

  TempDir dir;
};

// For mode "3" the keys x, G, Enter, 3, N count 5. The spoil therefore runs before key 5 ("C"),
// and the message is read before key 6 ("k").
TEST_F(BadWorkingCopy, BetweenTheMenuAndTheView) {
  const std::string copy = dir.Path() + "temp.bld";
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"deleted", [&] { std::filesystem::remove(copy); }, " Path or File not found. "},
      {"cut to 1000 bytes", [&] { std::filesystem::resize_file(copy, 1000); },
       " Incorrect file format ! "},
      {"cut to its header", [&] { std::filesystem::resize_file(copy, 7); },
       " Incorrect file format ! "},
      {"emptied", [&] { std::filesystem::resize_file(copy, 0); }, " Incorrect file format ! "},
      // The rest of the buffer it is read into holds the decoder's tables, not a picture.
      {"replaced by a 100-byte block", [&] { WriteBytes(copy, MemoryImage(100, Bytes(100, 5))); },
       " Incorrect file format ! "},
      {"replaced by a directory",
       [&] {
         std::filesystem::remove(copy);
         std::filesystem::create_directory(copy);
       },
       " Path or File not found. "},
  };
  // Standard mode 3 and the Laboratory, whose 43-row text must not outlive the message.
  for (const std::string mode : {"3", "L"}) {
    for (const Case& c : cases) {
      // remove_all is used instead of remove because the directory case leaves a directory named
      // temp.bld for the next case.
      std::filesystem::remove_all(copy);
      const std::string toContinue = "xG{Enter}" + mode + "N";
      BadInputRun program;
      program.Run(toContinue + "Ck", {{KeysIn(toContinue), c.spoil}});
      const std::size_t last = KeysIn(toContinue) + 1;
      const std::string label = std::string(c.name) + " before mode " + mode;
      EXPECT_EQ(MessageIn(program.Before(last)), std::optional<std::string>(c.message)) << label;
      EXPECT_TRUE(program.textMode.at(last)) << label << '\n' << program.Before(last);
      EXPECT_EQ(program.Now(), Where::VideoModeMenu) << label;
    }
  }
}

TEST_F(BadWorkingCopy, DuringTheLaboratory) {
  const std::string copy = dir.Path() + "temp.bld";
  // Six keys reach the Laboratory. temp.bld is removed just before "D" asks for it again.
  const std::string toDither = "xG{Enter}LNC";
  BadInputRun program;
  program.Run(toDither + "Dk", {{KeysIn(toDither), [&] { std::filesystem::remove(copy); }}});
  const std::size_t last = KeysIn(toDither) + 1;
  EXPECT_EQ(MessageIn(program.Before(last)), " Path or File not found. ");
  EXPECT_TRUE(program.textMode.at(last));
  EXPECT_EQ(program.Now(), Where::VideoModeMenu);
}

TEST_F(BadWorkingCopy, ADirectoryInItsPlaceWhenItIsWritten) {
  // The directory is in place before the program starts, so its first write of temp.bld meets it.
  std::filesystem::create_directory(dir.Path() + "temp.bld");
  BadInputRun program;
  program.Run("xG{Enter}k");
  EXPECT_EQ(MessageIn(program.Before(3)), "");
  EXPECT_TRUE(program.textMode.at(3));
  EXPECT_EQ(program.Now(), Where::Chooser);
  // The failed write must leave the directory as it was, not replace it with a file.
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "temp.bld"));
  EXPECT_TRUE(LeftoversIn(dir.Path()).empty());
}

// The current directory refuses "temp.bld": the picture is reported as failed (by the trap in
// force), and the copy of the previous picture survives whole.
TEST(WorkingCopyNotWritten, ReadOnlyOrFullCurrentDirectory) {
  GifPicture gif;
  gif.pixels = Ramp(kFrameBytes, 255);
  // An earlier working copy, all 9s. Comparing snapshots later proves it survived unchanged.
  const Bytes oldCopy = MemoryImage(kFrameBytes, Bytes(kFrameBytes, 9));
  struct Case {
    const char* name;
    bool readOnly;
    char kind;  // the input: 'G' a GIF, 'B' a pair, the first picture of the run
    Where where;
  };
  const Case cases[] = {
      {"read-only, GIF", true, 'G', Where::Chooser},
      {"full, GIF", false, 'G', Where::Chooser},
      {"read-only, pair", true, 'B', Where::Ended},
      {"full, pair", false, 'B', Where::Ended},
  };
  for (const Case& c : cases) {
    // Each case mounts a new small file system, so read-only or filled state never carries over.
    SmallFileSystem fs("size=256k");
    HM_MOUNT_OR_SKIP(fs);
    if (c.kind == 'G') {
      WriteBytes(fs.Path() + "pic.gif", BuildGif(gif));
    } else {
      WriteBytes(fs.Path() + "pic.bld", MemoryImage(kFrameBytes, gif.pixels));
      WriteBytes(fs.Path() + "pic.plt", MemoryImage(768, Bytes(768, 30)));
    }
    WriteBytes(fs.Path() + "temp.bld", oldCopy);
    if (c.readOnly) {
      ASSERT_TRUE(fs.MakeReadOnly());
    } else {
      // With no bytes left free, any attempt to write temp.bld fails.
      fs.FillLeaving(0);
    }
    const auto inputs = SnapshotOf(fs.Path());
    // The program writes temp.bld in its current directory, so the test moves into the mount for
    // the run. It moves back before any check, so a failing expectation does not leave it there.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(fs.Path());
    BadInputRun program;
    program.Run(std::string("x") + c.kind + "{Enter}k");
    std::filesystem::current_path(previous);
    EXPECT_EQ(MessageIn(program.Before(3)), "") << c.name;
    EXPECT_TRUE(program.textMode.at(3)) << c.name;
    // A GIF returns to the chooser, while a failed pair as the first picture ends the run. This
    // matches the first-picture cases of BadPair.
    EXPECT_EQ(program.Now(), c.where) << c.name;
    // The snapshot includes temp.bld, so the old copy must be intact and no new file may have
    // appeared.
    EXPECT_EQ(SnapshotOf(fs.Path()), inputs) << c.name;
    EXPECT_TRUE(LeftoversIn(fs.Path()).empty()) << c.name;
  }
}

}  // namespace
}  // namespace huemill::testing

// Inputs are only read: with the pictures mode 0444 in a directory the program may not write,
// the whole road (choosers, both kinds of picture, the modes, the Laboratory, Fine Tuning and
// saving elsewhere) works, every file there is opened read-only, and nothing there changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "hardening/bad_input_harness.h"
#include "platform/system_calls.h"
#include "support/gif_builder.h"
#include "support/system_call_plan.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

// A directory the program may not write: for root (who ignores permission bits) a tmpfs mounted
// read-only, for anyone else a directory of mode 0555.
class ReadOnlyPlace {
 public:
  ReadOnlyPlace() : fs_("size=1m") {}
  ~ReadOnlyPlace() {
    if (!fs_.Mounted())
      std::filesystem::permissions(plain_.Path(), std::filesystem::perms::owner_all);
  }
  // Where to put the files before Seal.
  std::string Path() const { return fs_.Mounted() ? fs_.Path() : plain_.Path(); }
  // False (with the reason) when the place cannot be made read-only here.
  bool Seal(std::string& why) {
    for (const auto& entry : std::filesystem::directory_iterator(Path())) {
      std::filesystem::permissions(entry.path(), static_cast<std::filesystem::perms>(0444));
    }
    if (::geteuid() != 0) {
      std::filesystem::permissions(plain_.Path(), static_cast<std::filesystem::perms>(0555));
      return true;
    }
    why = fs_.Mounted() ? "cannot remount read-only" : "cannot mount a tmpfs: " + fs_.Why();
    return fs_.Mounted() && fs_.MakeReadOnly();
  }

 private:
  SmallFileSystem fs_;
  TempDir plain_;
};

TEST(ReadOnlyInputs, TheWholeRoadWorksAndNothingThereIsWrittenOrOpenedForWriting) {
  TempDir home(true);
  ReadOnlyPlace inputs;
  GifPicture small;  // 320 × 200, 256 colours
  small.pixels.resize(64000);
  for (std::size_t i = 0; i < small.pixels.size(); ++i) small.pixels[i] = std::uint8_t(i * 7);
  GifPicture large;  // 640 × 480, 16 colours: the size question
  large.screenWidth = 640;
  large.screenHeight = 480;
  large.bits = 4;
  large.pixels.resize(640 * 480);
  for (std::size_t i = 0; i < large.pixels.size(); ++i) large.pixels[i] = std::uint8_t(i % 13);
  WriteBytes(inputs.Path() + "big.gif", BuildGif(large));
  WriteBytes(inputs.Path() + "pic.gif", BuildGif(small));
  WriteBytes(inputs.Path() + "PIC.BLD", MemoryImage(64000, Bytes(64000, 5)));
  WriteBytes(inputs.Path() + "pic.plt", MemoryImage(768, Bytes(768, 40)));
  std::string why;
  if (!inputs.Seal(why)) GTEST_SKIP() << why;
  const auto before = SnapshotOf(inputs.Path());
  ASSERT_EQ(before.size(), 4u);

  const std::string toSave =
      // the large GIF, after its question; mode 1 saved as OUT.GIF at home
      "xG{Space}" + inputs.Path() + "{Enter}{Enter}Y1Y{Enter}" + home.Path() +
      "{Enter}OUT{Enter}NC{Enter}"
      // the Laboratory: red up, dithered, viewed alone, all, undone
      "LNCR+DVAU{Esc}"
      // Fine Tuning, each value kept
      "F{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
      // mode 4 saved as plane files; then the other GIF, and a mode-E view
      "4NCP"
      "NG{Right}{Enter}ENC{Esc}"
      // a new picture from the .BLD/.PLT pair, then mode 3 to be saved where the inputs are
      "NB{Enter}3Y{Enter}" +
      inputs.Path() + "{Enter}OUT{Enter}NC";
  const std::string keys = toSave + "{Enter}kQY";
  CallPlan plan(inputs.Path());
  const platform::ScopedSystemCalls inForce(plan);
  BadInputRun program;
  // The save into the read-only place is no input's business: watching stops there.
  program.Run(keys, {{KeysIn(toSave), [&] { plan.armed = false; }}});

  EXPECT_EQ(program.Now(), Where::Ended) << program.run.Last();
  EXPECT_EQ(MessageIn(program.Before(KeysIn(toSave) + 1)), " Locked File ??? ");
  for (const char* name :
       {"OUT.GIF", "REDPLANE.PCX", "GRNPLANE.PCX", "BLUPLANE.PCX", "WHTPLANE.PCX", "temp.bld"}) {
    EXPECT_TRUE(StateOf(home.Path() + name)) << name;
  }
  // Each of the three pictures was opened, and only ever for reading (OUT.GIF too: the set-up
  // screen looks whether there is one to overwrite).
  std::set<std::string> opened;
  for (const CallRecord& r : plan.records) {
    EXPECT_TRUE(r.call == Call::Open || r.call == Call::Close) << r.call << ' ' << r.path;
    EXPECT_FALSE(r.Writable()) << r.call << ' ' << r.path;
    EXPECT_EQ(r.flags & (O_CREAT | O_TRUNC | O_APPEND), 0) << r.call << ' ' << r.path;
    if (r.call == Call::Open) opened.insert(r.path);
  }
  EXPECT_EQ(opened, (std::set<std::string>{"big.gif", "pic.gif", "PIC.BLD", "pic.plt", "OUT.GIF"}));
  EXPECT_EQ(SnapshotOf(inputs.Path()), before);
  EXPECT_EQ(EntriesOf(inputs.Path()).size(), 4u);
}

}  // namespace
}  // namespace huemill::testing

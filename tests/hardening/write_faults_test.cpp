// A failure at every write: through the whole program, each call a save makes (every open,
// write, fsync, close, rename and delete of the GIF, the plane files and "temp.bld") is failed in
// turn with ENOSPC, EIO and EACCES, and what the user meets and what the disk holds is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>

#include "hardening/bad_input_harness.h"
#include "platform/system_calls.h"
#include "support/gif_builder.h"
#include "support/system_call_plan.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

using FileBytes = std::map<std::string, Bytes>;

FileBytes ContentsOf(const std::string& directory) {
  FileBytes files;
  for (auto& [name, state] : SnapshotOf(directory)) files.emplace(name, std::move(state.bytes));
  return files;
}

void Restore(const std::string& directory, const FileBytes& files) {
  for (const auto& name : EntriesOf(directory)) std::filesystem::remove(directory + name);
  for (const auto& [name, bytes] : files) WriteBytes(directory + name, bytes);
}

// What the directory holds when every file takes its name only at its rename and nothing
// happens after the call at `stop`: the files renamed before it are the bytes written to them,
// the files deleted before it are gone, everything else is as it was.
FileBytes Replay(FileBytes files, const std::vector<CallRecord>& records, std::size_t stop) {
  FileBytes pending;
  for (std::size_t i = 0; i < stop; ++i) {
    const CallRecord& r = records[i];
    switch (r.call) {
      case Call::Open:
        if (r.flags & O_CREAT) pending[r.path].clear();
        break;
      case Call::Write: {
        Bytes& bytes = pending[r.path];
        const std::size_t at = r.position < 0 ? bytes.size() : std::size_t(r.position);
        if (bytes.size() < at + r.data.size()) bytes.resize(at + r.data.size());
        std::copy(r.data.begin(), r.data.end(), bytes.begin() + std::ptrdiff_t(at));
        break;
      }
      case Call::Rename:
        files[r.path] = pending[r.from];
        pending.erase(r.from);
        break;
      case Call::Unlink:
        files.erase(r.path);
        pending.erase(r.path);
        break;
      case Call::Sync:
      case Call::Close:
        break;
    }
  }
  return files;
}

// Failures that lose nothing and are not reported: closing a descriptor nothing was written
// through (the directory's, after its flush), and a directory that cannot be opened to flush.
bool Harmless(const CallRecord& r) {
  return (r.call == Call::Close && !r.Writable()) || (r.call == Call::Open && r.OnDirectory());
}

class WriteFaults : public ::testing::Test {
 protected:
  WriteFaults() : home(true) {
    WriteBytes(pictures.Path() + "pic.gif", BuildGif(NoisyGifPicture(99)));
    WriteBytes(home.Path() + "temp.bld", Bytes{'o', 'l', 'd'});
    WriteBytes(out.Path() + "OUT.GIF", Bytes{'o', 'l', 'd'});
    WriteBytes(out.Path() + "REDPLANE.PCX", Bytes(300, 1));
    WriteBytes(out.Path() + "WHTPLANE.PCX", Bytes(300, 2));
    WriteBytes(out.Path() + "ABCPLANE.PCX", Bytes(300, 3));
  }

  TempDir home;  // the current directory, where "temp.bld" goes
  TempDir pictures;
  TempDir out;  // the output directory of the set-up screen
};

TEST_F(WriteFaults, EveryCallOfEverySaveFailsInTurn) {
  const std::string toChooser = "xG{Space}" + pictures.Path() + "{Enter}";
  // Mode 1 (320 × 200) with the output directory and the name OUT, up to the view.
  const std::string toView = toChooser + "{Enter}1Y{Enter}" + out.Path() + "{Enter}OUT{Enter}NC";
  struct Save {
    const char* name;
    std::string keysBefore;  // up to the key that saves
    std::string saveKey;
    std::string directory;  // where it writes
    bool boxOnly;           // the picture trap's empty box instead of the error's message
    Where continuesAt;      // after a failure and one key
  };
  const Save saves[] = {
      {"GIF", toView, "{Enter}", out.Path(), false, Where::VideoModeMenu},
      {"plane files", toView, "P", out.Path(), false, Where::VideoModeMenu},
      {"temp.bld", toChooser, "{Enter}", home.Path(), true, Where::Chooser},
  };
  struct Failure {
    int error;
    const char* message;
  };
  const Failure failures[] = {
      {ENOSPC, " Drive/Directory FULL ! "}, {EIO, "Check Disk."}, {EACCES, " Locked File ??? "}};

  // Each save starts from the directories as they are now.
  const std::map<std::string, FileBytes> initial = {{out.Path(), ContentsOf(out.Path())},
                                                    {home.Path(), ContentsOf(home.Path())}};
  for (const Save& save : saves) {
    const FileBytes& before = initial.at(save.directory);
    const std::size_t saveKey = KeysIn(save.keysBefore);
    // Runs the save with one call failing (or none), then one key for the message.
    const auto runSave = [&](CallPlan& plan) {
      Restore(save.directory, before);
      plan.armed = false;
      const platform::ScopedSystemCalls inForce(plan);
      auto program = std::make_unique<BadInputRun>();
      program->Run(save.keysBefore + save.saveKey + "k", {{saveKey, [&] { plan.armed = true; }}});
      return program;
    };

    CallPlan clean(save.directory);
    const auto cleanRun = runSave(clean);
    const FileBytes saved = ContentsOf(save.directory);
    ASSERT_EQ(MessageIn(cleanRun->Before(saveKey + 1)), std::nullopt) << save.name;
    ASSERT_NE(saved, before) << save.name;

    for (const Call call :
         {Call::Open, Call::Write, Call::Sync, Call::Close, Call::Rename, Call::Unlink}) {
      for (std::size_t n = 1; n <= clean.Count(call); ++n) {
        for (const Failure& failure : failures) {
          CallPlan plan(save.directory);
          plan.FailAt(call, static_cast<int>(n), failure.error);
          const auto program = runSave(plan);
          const auto failed = std::find_if(plan.records.begin(), plan.records.end(),
                                           [](const CallRecord& r) { return r.failed; });
          std::ostringstream what;
          what << save.name << ": " << call << " " << n << " with errno " << failure.error;
          ASSERT_NE(failed, plan.records.end()) << what.str();
          what << " (" << failed->path << ")";
          const FileBytes after = ContentsOf(save.directory);
          EXPECT_TRUE(LeftoversIn(save.directory).empty()) << what.str();
          if (Harmless(*failed)) {
            EXPECT_EQ(MessageIn(program->Before(saveKey + 1)), std::nullopt) << what.str();
            EXPECT_EQ(program->Now(), cleanRun->Now()) << what.str();
            EXPECT_EQ(after, saved) << what.str();
            continue;
          }
          EXPECT_EQ(MessageIn(program->Before(saveKey + 1)), save.boxOnly ? "" : failure.message)
              << what.str();
          EXPECT_EQ(program->Now(), save.continuesAt) << what.str();
          // Every file is either as it was or complete: the old GIF and "temp.bld" unless the
          // failure came after the rename, the plane files written before the failure whole, the
          // failing one absent.
          const auto stop = static_cast<std::size_t>(failed - plan.records.begin());
          EXPECT_EQ(after, Replay(before, plan.records, stop)) << what.str();
          for (const auto& [name, bytes] : after) {
            const auto old = before.find(name);
            const auto whole = saved.find(name);
            if ((old == before.end() || old->second != bytes) && whole != saved.end()) {
              EXPECT_EQ(bytes, whole->second) << what.str() << ": " << name;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace huemill::testing

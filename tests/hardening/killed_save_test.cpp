// Killed in the middle: the program saves a 2048 × 2048 picture over an older NAME.GIF and is
// killed (SIGKILL) at several moments of the save. NAME.GIF must then be the old file or the
// whole new one, which a standard decoder (Pillow) reads, and no input may have changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "hardening/bad_input_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

// Open the first GIF, user mode &H25 at 2048 × 2048, save it as BIG.GIF, quit.
constexpr const char* kKeys =
    "xG{Enter}XY&H25{Enter}2048{Enter}2048{Enter}{Enter}{Enter}BIG{Enter}NC{Enter}QY";

// One file-system event in the directory the program works in.
struct Event {
  std::uint32_t mask;
  std::string name;
};

enum class Ending : std::uint8_t {
  Killed,              // at the moment
  ReachedAfterTheEnd,  // the program ended before its events were read: too late to kill it
  NeverReached,
};

// Runs the program in directory with the keys and calls `until` for every event there (and
// every millisecond without one, with no event); when it returns true the program is killed.
Ending RunAndKill(const std::string& directory, const std::function<bool(const Event*)>& until) {
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return Ending::NeverReached;
  ::inotify_add_watch(watch, directory.c_str(),
                      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(HUEMILL_BINARY, HUEMILL_BINARY, "--display=headless", "--keys=../keys", nullptr);
    ::_exit(127);
  }
  // Hands every queued event to `until`; true as soon as it says so.
  const auto reached = [&] {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const Event seen{event->mask, event->len ? event->name : ""};
        if (until(&seen)) return true;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return false;
  };
  Ending ending = Ending::NeverReached;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    pollfd ready{watch, POLLIN, 0};
    if ((::poll(&ready, 1, 1) <= 0 && until(nullptr)) || reached()) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ending = Ending::Killed;
      break;
    }
  }
  if (ending != Ending::Killed && reached()) ending = Ending::ReachedAfterTheEnd;
  ::close(watch);
  return ending;
}

bool IsTemporary(const std::string& name) {
  return name.rfind(".huemill-", 0) == 0;
}

TEST(KilledSave, NameGifIsTheOldFileOrTheWholeNewOne) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
    GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  }
  TempDir top;
  const std::string work = top.Path() + "run/";
  top.Write("keys", std::string(kKeys));
  const Bytes picture = BuildGif(NoisyGifPicture(7));
  const Bytes old = {'G', 'I', 'F', '8', '7', 'a', 'o', 'l', 'd'};
  const auto fresh = [&] {
    std::filesystem::remove_all(work);
    std::filesystem::create_directory(work);
    WriteBytes(work + "a.gif", picture);
    WriteBytes(work + "BIG.GIF", old);
    return SnapshotOf(work).at("a.gif");
  };

  // Where the save stands, from the events seen so far in one run. Any file written once
  // "temp.bld" has its name belongs to the GIF's save, whatever way it takes to its name.
  struct Progress {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool workingCopySaved = false;
    std::uintmax_t gifBytes = 0;  // the most written to a file of the GIF's save
    std::chrono::steady_clock::duration firstGifWrite{}, renamed{};
  } progress;
  const auto gifFile = [&](const Event* e, std::uint32_t mask) {
    return e && progress.workingCopySaved && (e->mask & mask) && e->name != "temp.bld" &&
           e->name != "a.gif";
  };
  const auto follow = [&](const Event* e) {
    if (e && e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE) && e->name == "temp.bld") {
      progress.workingCopySaved = true;
    }
    const auto now = std::chrono::steady_clock::now() - progress.started;
    if (gifFile(e, IN_MODIFY)) {
      std::error_code error;
      progress.gifBytes =
          std::max(progress.gifBytes, std::filesystem::file_size(work + e->name, error));
      if (progress.firstGifWrite == std::chrono::steady_clock::duration{})
        progress.firstGifWrite = now;
    }
    if (gifFile(e, IN_MOVED_TO | IN_CLOSE_WRITE) && e->name == "BIG.GIF") progress.renamed = now;
  };

  // The save run to its end: the new file, read by a standard decoder.
  fresh();
  ASSERT_EQ(RunAndKill(work,
                       [&](const Event* e) {
                         follow(e);
                         return false;
                       }),
            Ending::NeverReached);
  const auto saved = StateOf(work + "BIG.GIF");
  ASSERT_TRUE(saved && saved->bytes != old);
  const std::string decode = "/usr/bin/python3 -c 'from PIL import Image; im = Image.open(\"" +
                             work + "BIG.GIF\"); im.load(); assert im.size == (2048, 2048)'";
  ASSERT_EQ(std::system(decode.c_str()), 0) << "Pillow does not read the saved GIF";
  const auto firstWrite = progress.firstGifWrite;
  const auto lastWrite = progress.renamed;

  struct Moment {
    std::string name;
    std::function<bool(const Event*)> reached;
    bool renamed;        // the new file has its name by then
    bool timed = false;  // may come after the run ended
  };
  std::vector<Moment> moments = {
      {"temp.bld saved", [&](const Event*) { return progress.workingCopySaved; }, false},
      {"GIF file created", [&](const Event* e) { return gifFile(e, IN_CREATE); }, false},
      {"first bytes written", [&](const Event* e) { return gifFile(e, IN_MODIFY); }, false},
      {"half written", [&](const Event*) { return progress.gifBytes >= saved->bytes.size() / 2; },
       false},
      {"GIF file closed", [&](const Event* e) { return gifFile(e, IN_CLOSE_WRITE); }, false},
      {"renamed", [](const Event* e) { return e && e->mask & IN_MOVED_TO && e->name == "BIG.GIF"; },
       true},
  };
  // And at fifths of the time the save took from its first write to its name (a run may be
  // quicker than that one).
  for (int fifth = 1; fifth <= 4; ++fifth) {
    const auto at = firstWrite + (lastWrite - firstWrite) * fifth / 5;
    moments.push_back({std::to_string(fifth) + "/5 into the save",
                       [at, &progress](const Event*) {
                         return std::chrono::steady_clock::now() - progress.started >= at;
                       },
                       false, true});
  }

  int midSave = 0;  // kills that left the new file unfinished
  for (const Moment& moment : moments) {
    const FileState input = fresh();
    progress = {};
    const auto watch = [&](const Event* e) {
      follow(e);
      return moment.reached(e);
    };
    // A moment the program had passed before its events were read leaves the end state.
    if (RunAndKill(work, watch) == Ending::NeverReached && !moment.timed) {
      ADD_FAILURE() << moment.name << ": never came";
      continue;
    }
    const auto now = StateOf(work + "BIG.GIF");
    ASSERT_TRUE(now.has_value()) << moment.name << ": BIG.GIF is gone";
    EXPECT_TRUE(now->bytes == old || now->bytes == saved->bytes)
        << moment.name << ": BIG.GIF is neither the old file nor the whole new one ("
        << now->bytes.size() << " bytes)";
    if (moment.renamed) {
      EXPECT_EQ(now->bytes, saved->bytes) << moment.name;
    }
    EXPECT_EQ(SnapshotOf(work).at("a.gif"), input) << moment.name << ": the input changed";
    for (const auto& name : EntriesOf(work)) midSave += IsTemporary(name);
  }
  // The moments did reach into the save itself, not only before and after it.
  EXPECT_GT(midSave, 0);
}

}  // namespace
}  // namespace huemill::testing

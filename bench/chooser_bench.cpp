// The file chooser on a directory of 100 000 files: how long its first page and the page after
// take, and the most heap memory it holds meanwhile; beside it the whole directory listed at once
// (what the chooser held before it kept one page). The directory is made once, on a tmpfs
// mounted for the run where that is allowed (else under /tmp), and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "heap_counter.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/file_chooser.h"

namespace huemill::bench {
namespace {

constexpr int kFiles = 100000;

// Names a0000000.gif, B0000001.GIF, c0000002.gif, …: both cases, so the order is the one
// without regard to case.
std::string FileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%07d.%s", "aBcD"[i % 4], i, i % 3 ? "gif" : "GIF");
  return name;
}

class LargeDirectory {
 public:
  LargeDirectory() {
    char name[] = "/tmp/hm-bench-dir-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    path_ = std::string(name) + "/";
    mounted_ = ::mount("tmpfs", name, "tmpfs", 0, "size=256m") == 0;
    for (int i = 0; i < kFiles; ++i) std::ofstream(path_ + FileName(i));
  }
  ~LargeDirectory() {
    if (path_.empty()) return;
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(path_);
  }
  const std::string& Path() const { return path_; }
  bool OnTmpfs() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

const LargeDirectory& Directory() {
  static const LargeDirectory directory;
  return directory;
}

// Hands out the same keys again and again.
class KeyLoop final : public platform::Console {
 public:
  explicit KeyLoop(std::vector<platform::Key> keys) : keys_(std::move(keys)) {}
  platform::Key ReadKey() override {
    const platform::Key key = keys_[next_];
    next_ = (next_ + 1) % keys_.size();
    return key;
  }
  std::optional<platform::Key> PollKey() override { return ReadKey(); }
  void Sound(int, int) override {}
  void Beep() override {}
  void Refresh() override {}
  void Pause(int) override {}

 private:
  std::vector<platform::Key> keys_;
  std::size_t next_ = 0;
};

void RunChooser(benchmark::State& state, std::vector<platform::Key> keys, int pages) {
  const LargeDirectory& directory = Directory();
  if (directory.Path().empty()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  display::DisplayAdapter adapter;
  adapter.SetVideoMode(display::kModeText80);
  KeyLoop console(std::move(keys));
  ui::Pc pc{adapter, console};
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    ResetHeapPeak();
    const ui::ChooserResult result = ui::ChooseFile(pc, directory.Path(), "*.gif");
    benchmark::DoNotOptimize(result);
    peak = std::max(peak, HeapPeak() - before);
  }
  state.counters["peak_heap_kb"] = static_cast<double>(peak) / 1024.0;
  state.counters["pages"] = pages;
  state.counters["on_tmpfs"] = directory.OnTmpfs();
}

void BM_ChooserFirstPage_100000Files(benchmark::State& state) {
  RunChooser(state, {platform::CharacterKey(platform::kEscape)}, 1);
}
BENCHMARK(BM_ChooserFirstPage_100000Files)->Unit(benchmark::kMillisecond);

// To the marker (left wraps to column 5, up to the last row), Return: the second page.
void BM_ChooserSecondPage_100000Files(benchmark::State& state) {
  RunChooser(state,
             {platform::ExtendedKey(platform::kScanLeft), platform::ExtendedKey(platform::kScanUp),
              platform::CharacterKey(platform::kReturn), platform::CharacterKey(platform::kEscape)},
             2);
}
BENCHMARK(BM_ChooserSecondPage_100000Files)->Unit(benchmark::kMillisecond);

void BM_ListWholeDirectory_100000Files(benchmark::State& state) {
  const LargeDirectory& directory = Directory();
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    ResetHeapPeak();
    const auto names = platform::ListMatchingFiles(directory.Path(), "*.gif");
    benchmark::DoNotOptimize(names.data());
    if (names.size() != kFiles) state.SkipWithError("not every file was listed");
    peak = std::max(peak, HeapPeak() - before);
  }
  state.counters["peak_heap_kb"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ListWholeDirectory_100000Files)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace huemill::bench

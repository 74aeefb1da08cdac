// Runs the whole program in-process on bad files and failing places, and reads off what the
// user meets: the message box shown, the screen the program continues at, and whether every
// input file survived untouched.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/screen_dump.h"
#include "platform/errors.h"
#include "platform/key_script.h"
#include "shell/program_harness.h"
#include "shell/screens.h"
#include "support/recording_console.h"
#include "support/small_file_system.h"

namespace huemill::testing {

using Bytes = std::vector<std::uint8_t>;

// Where the program waits after a bad input was dealt with.
enum class Where { Chooser, MainMenu, VideoModeMenu, Ended, Elsewhere };

inline std::ostream& operator<<(std::ostream& out, Where where) {
  constexpr const char* kNames[] = {"chooser", "main menu", "video-mode menu", "ended",
                                    "elsewhere"};
  return out << kNames[static_cast<int>(where)];
}

// The text of the message box on row 14, without the blank on either side; nullopt without one.
inline std::optional<std::string> MessageIn(const std::string& dump) {
  const auto rows = Rows(dump);
  if (rows.size() < 14) return std::nullopt;
  const std::string& row = rows[13];
  const std::string frame = "│";
  const auto first = row.find(frame);
  const auto last = row.rfind(frame);
  if (first == std::string::npos || last == first) return std::nullopt;
  const std::string inside = row.substr(first + frame.size(), last - first - frame.size());
  if (inside.size() < 2 || inside.front() != ' ' || inside.back() != ' ') return std::nullopt;
  return inside.substr(1, inside.size() - 2);
}

// The number of keys in a script: the index of the key that follows it.
inline std::size_t KeysIn(std::string_view script) {
  return platform::ParseKeyScript(script).steps.size();
}

inline bool Shows(const std::string& dump, const std::string& text) {
  return dump.find(text) != std::string::npos;
}

// One run of the program with actions run between keys.
class BadInputRun {
 public:
  explicit BadInputRun(display::AdapterKind kind = display::AdapterKind::Vga) : display(kind) {}

  // Runs the program from start-up with the keys; actions[i] runs right before key i (counted
  // from 0) is handed over, after that key's screen was recorded.
  BadInputRun& Run(std::string_view keys,
                   std::map<std::size_t, std::function<void()>> actions = {}) {
    run.console.Queue(keys);
    run.console.beforeKey = [this, actions = std::move(actions)] {
      const std::size_t index = run.screens.size();
      run.screens.push_back(hosts::TextDump(display));
      textMode.push_back(display.IsTextMode() && display.TextRows() == 25);
      if (const auto action = actions.find(index); action != actions.end()) action->second();
    };
    session = std::make_unique<shell::Session>(ui::Pc{display, run.console});
    try {
      run.exitStatus = shell::RunScreens(*session);
    } catch (const platform::ScriptEnded&) {
      run.exitStatus = -1;
      run.screens.pop_back();  // the screen of the key that never came
      textMode.pop_back();
    }
    run.screens.push_back(hosts::TextDump(display));
    textMode.push_back(display.IsTextMode() && display.TextRows() == 25);
    return *this;
  }

  // The screen before key i was read.
  const std::string& Before(std::size_t key) const { return run.screens.at(key); }

  // Where the program stands after the last key.
  Where Now() const {
    if (run.exitStatus == 0) return Where::Ended;
    const std::string& last = run.screens.back();
    if (Shows(last, "(L)aboratory    STD EGA 640x350x16")) return Where::VideoModeMenu;
    if (Shows(last, "[G]IF or [B]LD/PLT Input File or [Q]uit")) return Where::MainMenu;
    if (RowOf(last, 8).rfind("PATH :", 0) == 0) return Where::Chooser;
    return Where::Elsewhere;
  }

  display::DisplayAdapter display;
  ProgramRun run;
  std::vector<bool> textMode;  // per recorded screen: the 80 × 25 text screen was up
  std::unique_ptr<shell::Session> session;
};

// A file's bytes and modification time, to show that a run left it alone.
struct FileState {
  Bytes bytes;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

inline std::optional<FileState> StateOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  FileState state;
  state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  state.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return state;
}

// Every ordinary file of a directory (not recursive) and its state.
inline std::map<std::string, FileState> SnapshotOf(const std::string& directory) {
  std::map<std::string, FileState> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (auto state = StateOf(directory + name)) files.emplace(name, std::move(*state));
  }
  return files;
}

// Every entry of a directory, hidden ones included.
inline std::set<std::string> EntriesOf(const std::string& directory) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Entries left behind by an unfinished write (the writers' hidden temporary files).
inline std::set<std::string> LeftoversIn(const std::string& directory) {
  std::set<std::string> leftovers;
  for (const auto& name : EntriesOf(directory)) {
    if (name.rfind(".huemill-", 0) == 0) leftovers.insert(name);
  }
  return leftovers;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A memory-image file: FD, segment, offset, the length field, then the data.
inline Bytes MemoryImage(std::size_t lengthField, const Bytes& data) {
  Bytes file(7 + data.size());
  file[0] = 0xFD;                                           // identifier
  file[2] = 0xA0;                                           // segment A000h, offset 0
  file[5] = static_cast<std::uint8_t>(lengthField & 0xFF);  // length, little-endian
  file[6] = static_cast<std::uint8_t>(lengthField >> 8);
  std::copy(data.begin(), data.end(), file.begin() + 7);
  return file;
}

}  // namespace huemill::testing

// A failure plan for the file services: it stands in for the system calls (platform::SystemCalls),
// records every call made on the files of one directory, and makes one chosen call there fail
// with a chosen errno, as a full, broken or locked disk would.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace huemill::testing {

enum class Call : std::uint8_t { Open, Write, Sync, Close, Rename, Unlink };

inline std::ostream& operator<<(std::ostream& out, Call call) {
  constexpr const char* kNames[] = {"open", "write", "fsync", "close", "rename", "unlink"};
  return out << kNames[static_cast<int>(call)];
}

struct CallRecord {
  Call call = Call::Open;
  std::string path;                // the file's name in the directory ("" for the directory)
  std::string from;                // Rename: the old name
  int flags = 0;                   // the flags the descriptor was opened with
  std::vector<std::uint8_t> data;  // Write: the bytes
  std::int64_t position = -1;      // Write: where (pwrite), or -1 at the end
  bool failed = false;             // this is the call the plan failed
  bool Writable() const { return (flags & O_ACCMODE) != O_RDONLY; }
  bool OnDirectory() const { return (flags & O_DIRECTORY) != 0; }
};

class CallPlan final : public platform::SystemCalls {
 public:
  // directory: the one watched, absolute or relative to the current directory.
  explicit CallPlan(const std::string& directory) : directory_(Normal(directory)) {}

  // Makes the n-th call (counted from 1) of kind `call` in the directory fail with `error`;
  // n = 0 fails none.
  void FailAt(Call call, int n, int error) {
    failCall_ = call;
    failAt_ = n;
    error_ = error;
  }

  bool armed = true;                // calls are recorded (and counted) only while armed
  std::vector<CallRecord> records;  // the calls made in the directory while armed

  std::size_t Count(Call call) const {
    std::size_t n = 0;
    for (const auto& r : records) n += r.call == call;
    return n;
  }

  int Open(const char* path, int flags, mode_t mode) override {
    const auto name = NameIn(path);
    if (!name) return SystemCalls::Open(path, flags, mode);
    if (Fails(Call::Open, *name, "", flags)) return -1;
    const int fd = SystemCalls::Open(path, flags, mode);
    if (fd >= 0) open_[fd] = {*name, flags};
    return fd;
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return Written(fd, data, size, -1, [&] { return SystemCalls::Write(fd, data, size); });
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t position) override {
    return Written(fd, data, size, position,
                   [&] { return SystemCalls::WriteAt(fd, data, size, position); });
  }
  int Sync(int fd) override {
    const auto file = open_.find(fd);
    if (file != open_.end() && Fails(Call::Sync, file->second.name, "", file->second.flags)) {
      return -1;
    }
    return SystemCalls::Sync(fd);
  }
  int Close(int fd) override {
    const auto file = open_.find(fd);
    if (file == open_.end()) return SystemCalls::Close(fd);
    const auto [name, flags] = file->second;
    open_.erase(file);
    const int closed = SystemCalls::Close(fd);
    // As on Linux, a failing close has closed the descriptor all the same.
    if (Fails(Call::Close, name, "", flags)) return -1;
    return closed;
  }
  int Rename(const char* from, const char* to) override {
    const auto name = NameIn(to);
    const auto old = NameIn(from);
    if (!name || !old) return SystemCalls::Rename(from, to);
    if (Fails(Call::Rename, *name, *old, 0)) return -1;
    return SystemCalls::Rename(from, to);
  }
  int Unlink(const char* path) override {
    const auto name = NameIn(path);
    if (!name) return SystemCalls::Unlink(path);
    if (Fails(Call::Unlink, *name, "", 0)) return -1;
    return SystemCalls::Unlink(path);
  }

 private:
  struct OpenFile {
    std::string name;
    int flags = 0;
  };

  static std::string Normal(const std::string& path) {
    std::string normal = std::filesystem::absolute(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
  }

  // The path's name in the watched directory ("" for the directory itself); none elsewhere.
  std::optional<std::string> NameIn(const char* path) const {
    const std::string normal = Normal(path);
    if (normal == directory_) return std::string();
    const auto slash = normal.rfind('/');
    if (normal.substr(0, slash) != directory_) return std::nullopt;
    return normal.substr(slash + 1);
  }

  // Records the call; true when it is the one to fail (errno is then set).
  bool Fails(Call call, const std::string& name, const std::string& from, int flags,
             std::vector<std::uint8_t> data = {}, std::int64_t position = -1) {
    if (!armed) return false;
    records.push_back({call, name, from, flags, std::move(data), position, false});
    if (call != failCall_ || ++counted_[static_cast<int>(call)] != failAt_) return false;
    records.back().failed = true;
    errno = error_;
    return true;
  }

  template <typename Real>
  ssize_t Written(int fd, const void* data, std::size_t size, std::int64_t position, Real real) {
    const auto file = open_.find(fd);
    if (file == open_.end()) return real();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (Fails(Call::Write, file->second.name, "", file->second.flags,
              std::vector<std::uint8_t>(bytes, bytes + size), position)) {
      return -1;
    }
    return real();
  }

  std::string directory_;
  std::map<int, OpenFile> open_;
  Call failCall_ = Call::Open;
  int failAt_ = 0;
  int error_ = 0;
  std::map<int, int> counted_;
};

}  // namespace huemill::testing

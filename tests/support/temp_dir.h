// A fresh directory for a test, removed afterwards; optionally the current directory meanwhile.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace huemill::testing {

// Each instance creates its own directory under /tmp with mkdtemp and removes it with everything
// inside on destruction.
class TempDir {
 public:
  explicit TempDir(bool enter = false) {
    char pattern[] = "/tmp/huemill-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place; when it fails the whole test process
    // aborts.
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path_ = std::string(pattern) + "/";
    if (enter) {
      // previous_ stays empty unless the directory was entered, and the destructor relies on that
      // to decide whether to restore.
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempDir() {
    // The old current directory is restored before removal, so the process is not left inside a
    // deleted directory.
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending with '/'.
  const std::string& Path() const { return path_; }

  // The file is created or overwritten, and a failed open or write goes unreported.
  void Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::ofstream(path_ + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    // A missing file leaves the stream failed, so this yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

}  // namespace huemill::testing

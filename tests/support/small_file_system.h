// A small file system for tests of full and read-only places: a tmpfs of a given size on a
// fresh directory, mounted for the test's lifetime. Mounting needs root; a test skips otherwise.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace huemill::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string options) : options_(std::move(options)) {
    char name[] = "/tmp/huemill-fs-XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    directory_ = name;
    if (::mount("tmpfs", directory_.c_str(), "tmpfs", 0, options_.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
    if (!directory_.empty()) ::rmdir(directory_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  std::string Path() const { return directory_ + "/"; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                   options_.c_str()) == 0;
  }
  // Fills the file system with a file of its own until about `room` bytes are left free.
  void FillLeaving(std::size_t room) const {
    std::ofstream filler(Path() + "filler", std::ios::binary);
    const std::vector<char> chunk(4096, '\0');
    while (std::filesystem::space(directory_).available > room + chunk.size() && filler) {
      filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      filler.flush();
    }
  }

 private:
  std::string options_;
  std::string directory_;
  bool mounted_ = false;
  std::string why_ = "no directory";
};

#define HM_MOUNT_OR_SKIP(fs) \
  if (!(fs).Mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << (fs).Why()

}  // namespace huemill::testing

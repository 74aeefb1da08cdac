// The system calls the file services make, behind one interface. The program always uses the
// real calls; a test puts its own in place for a while (ScopedSystemCalls) to make a chosen call
// fail in process, or to see which calls were made, without a real full or broken disk.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace huemill::platform {

// Each member does what the system call of its name does and reports the same way: -1 and errno
// on failure. An override may fail a call instead of making it, or make it and look on.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* data, std::size_t size);
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t position);
  virtual int Sync(int fd);  // fsync
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
};

// The calls in force: the real ones unless a ScopedSystemCalls is alive.
SystemCalls& Calls();

// Puts other calls in force for its lifetime; for tests. Not thread-safe: the file services run
// on one thread.
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(SystemCalls& calls);
  ~ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  SystemCalls* previous_;
};

}  // namespace huemill::platform

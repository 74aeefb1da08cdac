/*
 * Routes the file services' system calls through one pointer that starts at a process-wide real
 * implementation. Calls reads that pointer, and ScopedSystemCalls swaps it for its lifetime.
 */
#include "platform/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace huemill::platform {
namespace {

SystemCalls realCalls;
SystemCalls* callsInForce = &realCalls;

}  // namespace

int SystemCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

ssize_t SystemCalls::Read(int fd, void* data, std::size_t size) {
  return ::read(fd, data, size);
}

ssize_t SystemCalls::Write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

ssize_t SystemCalls::WriteAt(int fd, const void* data, std::size_t size, off_t position) {
  return ::pwrite(fd, data, size, position);
}

int SystemCalls::Sync(int fd) {
  return ::fsync(fd);
}

int SystemCalls::Close(int fd) {
  return ::close(fd);
}

int SystemCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}

int SystemCalls::Unlink(const char* path) {
  return ::unlink(path);
}

SystemCalls& Calls() {
  return *callsInForce;
}

// Each scope saves the calls it replaced and restores them on destruction, so nested scopes must
// end in the reverse order they began.
ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls) : previous_(callsInForce) {
  callsInForce = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls() {
  callsInForce = previous_;
}

}  // namespace huemill::platform

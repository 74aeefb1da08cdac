// Byte streams: what the readers read from and the writers write to. A file is one kind
// (platform/files.h); the memory kinds let the readers and writers run without files (tests,
// fuzzing, benchmarks, and pictures built in memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace huemill::platform {

// Something bytes can be read from; a short count means the end was reached.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to out.size() bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
};

// Something bytes can be written to; a failure raises a numbered error.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

// Reads until out is full or the source has no more; returns the number of bytes read. A source
// may deliver less than asked before its end; only a read of none counts as the end.
std::size_t ReadFully(ByteSource& source, std::span<std::uint8_t> out);

// Reads from a block of bytes the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The bytes are not copied: a temporary would be gone before the first read.
  explicit MemorySource(std::vector<std::uint8_t>&&) = delete;

  std::size_t Read(std::span<std::uint8_t> out) override;
  // Bytes delivered so far.
  std::size_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Collects everything written to it.
class MemorySink final : public ByteSink {
 public:
  void Write(std::span<const std::uint8_t> bytes) override;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace huemill::platform

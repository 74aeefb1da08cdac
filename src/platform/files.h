// File services of the emulated PC: open, create, read, write, close, delete by pattern, the
// directory listing and free space. Every failure raises the numbered error of its errno.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_streams.h"

namespace huemill::platform {

// The numbered error for a system errno (ENOENT → 53, EACCES → 70, ENOSPC → 61, …).
int ErrorCodeFromErrno(int errnoValue);

// Which file a name leads to. Two names lead to the same file when they agree here: hard links,
// symbolic links and, on a disk that ignores case, names that differ only in case.
struct FileIdentity {
  std::uint64_t device = 0;  // st_dev of the file system that holds it
  std::uint64_t inode = 0;   // st_ino within that file system
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file opened for reading. Closed when destroyed, so every way out of a reader closes it.
class InputFile final : public ByteSource {
 public:
  // Raises the numbered error when the file cannot be opened (53 when it does not exist).
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to out.size() bytes; short at the end of the file. A failing read raises its error.
  std::size_t Read(std::span<std::uint8_t> out) override;
  // The file this is, as opened.
  FileIdentity Identity() const;

 private:
  // Small reads (the readers skip and take fields a byte at a time) are served from a buffer,
  // so a large file costs one system call per buffer, not one per byte.
  std::size_t ReadSome(std::uint8_t* out, std::size_t size);

  int fd_ = -1;
  std::array<std::uint8_t, 8192> buffer_;
  std::size_t bufferedFrom_ = 0;  // buffer_[bufferedFrom_, bufferedTo_) is not yet delivered
  std::size_t bufferedTo_ = 0;
};

// Whether a saved file must survive a power cut. Flushing costs a wait for the disk each time,
// worth it for what the user keeps; not for a scratch file the program writes again before it
// ever reads it.
enum class Flush : std::uint8_t {
  ToDisk,  // the file before its rename, the directory after
  No,      // replaced whole or not at all while the machine runs, nothing more
};

// A file being written. The bytes go to a hidden temporary file beside the target, which takes
// the target's name only when Commit succeeds: a failed write never leaves a half-written file
// under the real name, and the file it was to replace survives the failure.
class OutputFile final : public ByteSink {
 public:
  // Raises the numbered error when the file cannot be created (53 for a missing directory,
  // 70 for a read-only place, …).
  explicit OutputFile(const std::string& path, Flush flush = Flush::ToDisk);
  // Without Commit the temporary file is removed.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes all bytes; a write that stores fewer raises 61 (disk full) or its own error.
  void Write(std::span<const std::uint8_t> bytes) override;
  // Writes at a position from the start of the file.
  void WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes);
  // Flushes, closes and renames the file to its real name; raises on any failure.
  void Commit();

 private:
  std::string path_;
  std::string temporaryPath_;
  Flush flush_;
  int fd_ = -1;
};

// Writes a whole file at once (create, write, commit).
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    Flush flush = Flush::ToDisk);

// The directory part of a path, ending with '/' (empty for a bare name).
std::string DirectoryOf(const std::string& path);
// The name after the directory part.
std::string FileNameOf(const std::string& path);
// A file name without its extension (a name that only starts with a dot keeps it).
std::string WithoutExtension(const std::string& name);

// The identity of the file path leads to (symbolic links followed); none when nothing is there.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// True when the file can be opened for reading (it is closed again at once).
bool FileExists(const std::string& path);

// Makes the directory (its parent must exist); an existing directory of that name is fine.
// Raises the numbered error of a failure.
void MakeDirectory(const std::string& path);
// Makes the directory and those above it that are missing, as mkdir -p does.
void MakeDirectories(const std::string& path);

// True when both paths name one existing file (the same device and inode), whatever the names.
bool SameFile(const std::string& a, const std::string& b);

// The name of an ordinary file in directory that equals name without regard to case; the exact
// name is preferred. Empty when there is none. directory ends with '/' or is empty (current).
std::string FindNameIgnoringCase(const std::string& directory, const std::string& name);

// Free bytes of the file system that holds directory (or its nearest existing parent).
double DiskFreeBytes(const std::string& directory);

// A directory as the user typed it, as the program keeps it: DOS backslashes become '/', and a
// leading "~/" the home directory.
std::string NormaliseTypedDirectory(std::string typed);

// The current directory, ending with '/'.
std::string CurrentDirectory();

// Deletes every ordinary file in directory whose name matches the DOS wildcard pattern
// (? one character, * any run), without regard to case. Raises the error of a failed deletion.
void DeleteMatching(const std::string& directory, std::string_view pattern);

// True when name matches the DOS wildcard pattern without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The names of the ordinary, visible files of directory (ending with '/', or empty for the
// current one) that match the DOS wildcard pattern, sorted without regard to case. Empty when
// the directory cannot be read.
std::vector<std::string> ListMatchingFiles(const std::string& directory, std::string_view pattern);

// The part of that listing a page needs: its first `count` names that come after `after` in its
// order (from the first name when after is null). The directory is read once and no more than
// `count` names are held, however many it has.
std::vector<std::string> ListMatchingFilesAfter(const std::string& directory,
                                                std::string_view pattern, const std::string* after,
                                                std::size_t count);

}  // namespace huemill::platform

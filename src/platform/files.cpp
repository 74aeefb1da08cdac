#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/errors.h"
#include "platform/system_calls.h"

namespace huemill::platform {
namespace {

// A code outside the message table: shown as " Could not access file !".
constexpr int kUnknownSystemError = 51;

[[noreturn]] void RaiseErrno(int errnoValue) {
  RaiseError(ErrorCodeFromErrno(errnoValue));
}

std::string OpenableDirectory(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

bool IsOrdinaryFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsHidden(const char* name) {
  return name[0] == '.';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The listing's order: without regard to case, and names equal but for case in byte order.
bool LessIgnoringCase(const char* a, const char* b) {
  const int order = ::strcasecmp(a, b);
  return order != 0 ? order < 0 : std::strcmp(a, b) < 0;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return LessIgnoringCase(a.c_str(), b.c_str());
}

// An entry of directory that is an ordinary file, or a link to one. Asked only of entries that
// are wanted otherwise, since where the directory does not tell the type it takes a stat.
bool IsOrdinaryEntry(const std::string& directory, const dirent& entry) {
  return entry.d_type == DT_REG || ((entry.d_type == DT_UNKNOWN || entry.d_type == DT_LNK) &&
                                    IsOrdinaryFile(directory + entry.d_name));
}

// Calls visit(entry) for every visible entry of a directory; false when it cannot be read.
template <typename Visit>
bool ForEachVisibleEntry(const std::string& directory, int& error, Visit visit) {
  DIR* dir = ::opendir(OpenableDirectory(directory).c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsHidden(entry->d_name)) visit(*entry);
  }
  ::closedir(dir);
  return true;
}

// The rename is durable only once the directory that holds it is on the disk too. A failure
// here comes after the new file took its name: it is reported, and the file is complete.
void SyncDirectory(const std::string& directory) {
  const int fd =
      Calls().Open(OpenableDirectory(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // A directory that may be written but not read cannot be opened to sync it.
  if (fd < 0) return;
  const int synced = Calls().Sync(fd);
  const int error = errno;
  // Nothing was written through this descriptor, so its closing cannot lose anything.
  Calls().Close(fd);
  // Some file systems cannot sync a directory at all; that does not make the save fail.
  if (synced != 0 && error != EINVAL && error != ENOTSUP) RaiseErrno(error);
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

int ErrorCodeFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
      return kBadFileName;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case EISDIR:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EEXIST:
      return kFileAlreadyExists;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kUnknownSystemError;
  }
}

// ---- InputFile ----

InputFile::InputFile(const std::string& path) {
  if (path.empty()) RaiseError(kBadFileName);
  // Inputs are only ever read: never opened for writing, so no run can change one.
  fd_ = Calls().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd_ < 0) RaiseErrno(errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    Calls().Close(fd_);
    fd_ = -1;
    RaiseErrno(error);
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) Calls().Close(fd_);
}

FileIdentity InputFile::Identity() const {
  struct stat info {};
  ::fstat(fd_, &info);  // cannot fail on a descriptor the constructor opened and checked
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::size_t InputFile::ReadSome(std::uint8_t* out, std::size_t size) {
  for (;;) {
    const ssize_t got = Calls().Read(fd_, out, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) RaiseErrno(errno);
  }
}

std::size_t InputFile::Read(std::span<std::uint8_t> out) {
  std::size_t total = 0;
  while (total < out.size()) {
    if (bufferedFrom_ == bufferedTo_) {
      const std::size_t wanted = out.size() - total;
      // A read as large as the buffer goes straight into the caller's storage.
      if (wanted >= buffer_.size()) {
        const std::size_t got = ReadSome(out.data() + total, wanted);
        if (got == 0) break;
        total += got;
        continue;
      }
      bufferedFrom_ = 0;
      bufferedTo_ = ReadSome(buffer_.data(), buffer_.size());
      if (bufferedTo_ == 0) break;
    }
    const std::size_t n = std::min(out.size() - total, bufferedTo_ - bufferedFrom_);
    std::memcpy(out.data() + total, buffer_.data() + bufferedFrom_, n);
    bufferedFrom_ += n;
    total += n;
  }
  return total;
}

// ---- OutputFile ----

OutputFile::OutputFile(const std::string& path, Flush flush) : path_(path), flush_(flush) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") RaiseError(kBadFileName);
  // A short name of our own beside the target, so a long target name still fits.
  temporaryPath_ = DirectoryOf(path) + ".huemill-" + std::to_string(::getpid()) + "-" +
                   std::to_string(temporaryCounter++) + ".tmp";
  // Created as any new file is (0666 less the umask); Commit gives it the mode of a file it
  // replaces.
  fd_ = Calls().Open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) RaiseErrno(errno);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    Calls().Close(fd_);
    Calls().Unlink(temporaryPath_.c_str());
  }
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t put = Calls().Write(fd_, bytes.data() + total, bytes.size() - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (put == 0) RaiseError(kDiskFull);
    total += static_cast<std::size_t>(put);
  }
}

void OutputFile::WriteAt(std::uint64_t position, std::span<const std::uint8_t> bytes) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t put = Calls().WriteAt(fd_, bytes.data() + total, bytes.size() - total,
                                        static_cast<off_t>(position + total));
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (put == 0) RaiseError(kDiskFull);
    total += static_cast<std::size_t>(put);
  }
}

void OutputFile::Commit() {
  const int fd = std::exchange(fd_, -1);
  // From here on a failure removes the temporary file itself; the real name is untouched until
  // the rename.
  const auto fail = [this](int error) {
    Calls().Unlink(temporaryPath_.c_str());
    RaiseErrno(error);
  };
  // A replaced file keeps its mode (a new one has the umask's, given at creation).
  struct stat old {};
  if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd, old.st_mode & 07777) != 0) {
    const int error = errno;
    Calls().Close(fd);
    fail(error);
  }
  // The bytes reach the disk before the name does: after a power cut the name holds the old
  // file or the whole new one, never an empty or partial one.
  if (flush_ == Flush::ToDisk && Calls().Sync(fd) != 0) {
    const int error = errno;
    Calls().Close(fd);
    fail(error);
  }
  if (Calls().Close(fd) != 0) fail(errno);
  if (Calls().Rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail(errno);
  if (flush_ == Flush::ToDisk) SyncDirectory(DirectoryOf(path_));
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, Flush flush) {
  OutputFile file(path, flush);
  file.Write(bytes);
  file.Commit();
}

// ---- Names ----

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  return path.substr(DirectoryOf(path).size());
}

std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// ---- Queries ----

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const int fd = Calls().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info {};
  const bool ordinary = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  Calls().Close(fd);
  return ordinary;
}

void MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  RaiseErrno(error);
}

void MakeDirectories(const std::string& path) {
  for (std::size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    struct stat info {};
    if (!part.empty() && (::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      MakeDirectory(part);
    }
    if (end == std::string::npos) return;
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string FindNameIgnoringCase(const std::string& directory, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  if (IsOrdinaryFile(directory + name)) return name;
  std::string found;
  int error = 0;
  ForEachVisibleEntry(directory, error, [&](const dirent& entry) {
    if (found.empty() && ::strcasecmp(entry.d_name, name.c_str()) == 0 &&
        IsOrdinaryEntry(directory, entry)) {
      found = entry.d_name;
    }
  });
  return found;
}

double DiskFreeBytes(const std::string& directory) {
  std::filesystem::path path = OpenableDirectory(directory);
  for (;;) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) == 0) {
      return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
    }
    // A directory that does not exist yet: ask its nearest existing parent.
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    if (parent == path) return 0.0;
    path = parent;
  }
}

std::string NormaliseTypedDirectory(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.rfind("~/", 0) == 0) {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
      std::string prefix = home;
      if (prefix.back() != '/') prefix += '/';
      path = prefix + path.substr(2);
    }
  }
  return path;
}

std::string CurrentDirectory() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "./";
  std::string path = buffer;
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void DeleteMatching(const std::string& directory, std::string_view pattern) {
  std::vector<std::string> doomed;
  int error = 0;
  if (!ForEachVisibleEntry(directory, error, [&](const dirent& entry) {
        if (MatchesPattern(entry.d_name, pattern) && IsOrdinaryEntry(directory, entry)) {
          doomed.emplace_back(entry.d_name);
        }
      })) {
    RaiseErrno(error);
  }
  for (const auto& name : doomed) {
    if (Calls().Unlink((directory + name).c_str()) != 0 && errno != ENOENT) RaiseErrno(errno);
  }
}

std::vector<std::string> ListMatchingFiles(const std::string& directory, std::string_view pattern) {
  return ListMatchingFilesAfter(directory, pattern, nullptr, SIZE_MAX);
}

std::vector<std::string> ListMatchingFilesAfter(const std::string& directory,
                                                std::string_view pattern, const std::string* after,
                                                std::size_t count) {
  // A heap whose first name is the last in order: a name enters only while it is among the
  // first `count` seen, so however large the directory only `count` names are ever kept.
  std::vector<std::string> kept;
  if (count == 0) return kept;
  kept.reserve(std::min<std::size_t>(count, 256));
  const auto later = [](const std::string& a, const std::string& b) {
    return LessIgnoringCase(a, b);
  };
  int error = 0;
  ForEachVisibleEntry(directory, error, [&](const dirent& entry) {
    const char* name = entry.d_name;
    if (!MatchesPattern(name, pattern)) return;
    if (after != nullptr && !LessIgnoringCase(after->c_str(), name)) return;
    const bool full = kept.size() == count;
    if (full && !LessIgnoringCase(name, kept.front().c_str())) return;
    if (!IsOrdinaryEntry(directory, entry)) return;
    if (full) {
      std::pop_heap(kept.begin(), kept.end(), later);
      kept.back() = name;
    } else {
      kept.emplace_back(name);
    }
    std::push_heap(kept.begin(), kept.end(), later);
  });
  std::sort_heap(kept.begin(), kept.end(), later);
  return kept;
}

}  // namespace huemill::platform

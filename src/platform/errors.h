// Numbered errors: the way every failing file, screen-mode or arithmetic operation reports itself.
// One error type carries the code and one table gives its message; the shell catches it with the
// one trap in force.
#pragma once

#include <exception>
#include <string_view>

namespace huemill::platform {

// Error codes the program raises itself or maps from the system.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kWouldReplaceInput = 254,  // a save would write over a file the current picture came from
  kInsufficientSpace = 255,
};

class NumberedError : public std::exception {
 public:
  explicit NumberedError(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "numbered error"; }

 private:
  int code_;
};

[[noreturn]] inline void RaiseError(int code) {
  throw NumberedError(code);
}

// The message the file-error trap shows for a code; " Could not access file !" for a code the
// table does not name.
std::string_view FileErrorMessage(int code);

// The key script ran out while the program asked for a key: the run ends with status 3.
struct ScriptEnded {};

// The user closed the window: the program ends as "Q" then "Y" would.
struct QuitRequested {};

}  // namespace huemill::platform

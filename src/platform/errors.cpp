/*
 * Maps a numbered error code to the file-error trap's message by a linear search of a fixed table,
 * where several codes share one message.
 */
#include "platform/errors.h"

#include <array>

namespace huemill::platform {
namespace {

struct CodeMessage {
  int code;
  std::string_view message;
};

// The last entry, code -1, is the fallback. FileErrorMessage relies on it being at the end, so new
// entries go before it.
constexpr std::array<CodeMessage, 16> kFileErrorMessages = {{
    {kDeviceFault, "Check Disk."},
    {kBadFileNameOrNumber, " Incorrect file format ! "},
    {kFileNotFound, " Path or File not found. "},
    {kBadFileMode, " Incorrect file format ! "},
    {kDeviceIoError, "Check Disk."},
    {kDiskFull, " Drive/Directory FULL ! "},
    {kBadFileName, " Bad Pathname or Filename ! "},
    {kDeviceUnavailable, " Bad Pathname or Filename ! "},
    {kPermissionDenied, " Locked File ??? "},
    {kDiskNotReady, "Check Disk."},
    {kDiskMediaError, "Check Disk."},
    {kPathFileAccessError, " Path or File not found. "},
    {kPathNotFound, " Path or File not found. "},
    {kWouldReplaceInput, " Would overwrite the picture being converted ! "},
    {kInsufficientSpace, " Insufficient Disk Space ! "},
    {-1, " Could not access file !"},
}};

}  // namespace

std::string_view FileErrorMessage(int code) {
  for (const auto& entry : kFileErrorMessages) {
    if (entry.code == code) return entry.message;
  }
  return kFileErrorMessages.back().message;
}

}  // namespace huemill::platform

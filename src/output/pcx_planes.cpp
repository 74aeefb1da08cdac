#include "output/pcx_planes.h"

#include <array>
#include <cstdint>
#include <span>

#include "output/pcx_encoder.h"
#include "platform/errors.h"

namespace huemill::output {
namespace {

// Encoded rows wait here before they reach the file.
constexpr std::size_t kPendingBytes = 32768;

void CheckSize(int width, int height) {
  if (width < 1 || width > kPcxMaxWidth || height < 1) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
}

}  // namespace

void WritePcxPlane(display::DisplayAdapter& adapter, int attributeBit, int width, int height,
                   platform::ByteSink& file, const std::function<void()>& afterRow) {
  CheckSize(width, height);
  const int rowBytes = PcxRowBytes(width);
  std::array<std::uint8_t, kPcxMaxRowBytes> row;
  std::array<std::uint8_t, kPendingBytes> pending;
  std::size_t pendingUsed = 0;
  std::array<std::uint8_t, 2> lastRun{};

  // The rows are read and erased a plane byte (eight pixels) at a time, as ReadPixel and
  // WritePixel would do it pixel by pixel: a row's bit is set where any plane of attributeBit has
  // the pixel, and the erasing clears the row's pixels in the planes of the write mask. Only the
  // first pixels of a last byte that is not whole belong to the row.
  const std::uint8_t lastByteMask =
      static_cast<std::uint8_t>(0xFF00u >> (width - 8 * (rowBytes - 1)));
  const int writeMask = adapter.WriteMask();

  file.Write(BuildPcxHeader(width, height));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.begin() + rowBytes, 0);
    for (int n = 0; n < 4; ++n) {
      if ((attributeBit & (1 << n)) == 0) continue;
      const auto plane = adapter.Plane(n);
      for (int i = 0; i < rowBytes; ++i) row[i] |= plane[adapter.PixelOffset(8 * i, y)];
    }
    row[rowBytes - 1] &= lastByteMask;
    if (pendingUsed + kPcxMaxEncodedRowBytes > pending.size()) {
      file.Write(std::span<const std::uint8_t>(pending.data(), pendingUsed));
      pendingUsed = 0;
    }
    const std::size_t encoded =
        EncodePcxRow(std::span<const std::uint8_t>(row.data(), rowBytes),
                     std::span<std::uint8_t>(pending.data() + pendingUsed, kPcxMaxEncodedRowBytes));
    lastRun = {pending[pendingUsed + encoded - 2], pending[pendingUsed + encoded - 1]};
    pendingUsed += encoded;
    for (int n = 0; n < 4; ++n) {
      if ((writeMask & (1 << n)) == 0) continue;
      const auto plane = adapter.Plane(n);
      for (int i = 0; i < rowBytes - 1; ++i) plane[adapter.PixelOffset(8 * i, y)] = 0;
      plane[adapter.PixelOffset(8 * (rowBytes - 1), y)] &= static_cast<std::uint8_t>(~lastByteMask);
    }
    if (afterRow) afterRow();
  }
  // The access state the last ReadPixel and WritePixel leave: read plane 0, write mode 2, the bit
  // mask at the last pixel. Its bits are clear already, so the planes do not change.
  adapter.ReadPixel(width - 1, height - 1);
  adapter.WritePixel(width - 1, height - 1, 0);
  // Every plane file ends with its final run repeated.
  file.Write(std::span<const std::uint8_t>(pending.data(), pendingUsed));
  file.Write(lastRun);
}

}  // namespace huemill::output

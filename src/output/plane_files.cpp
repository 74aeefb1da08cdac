/*
 * Writes the screen as four one-bit PCX files, erasing each plane as it goes. WritePlaneFiles
 * checks the size, clears out earlier plane files and checks free space before any plane is
 * touched. It then walks kPlaneFiles in order, selecting each plane with SelectPlanes before
 * calling WritePcxPlaneFile. That function reads one row at a time with ReadPixel, packs and
 * run-length encodes it into a pending buffer, and then erases the row with WritePixel. The file
 * gets its name only at Commit.
 */
#include "output/plane_files.h"

#include <array>
#include <cstdint>
#include <span>

#include "output/pcx_encoder.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace huemill::output {
namespace {

// Encoded rows wait here before they reach the file.
constexpr std::size_t kPendingBytes = 32768;

// Width 2048 gives 256 packed bytes, the size of the row buffer. Width 2049 or height 0 raises the
// error before anything is read or written.
void CheckSize(int width, int height) {
  if (width < 1 || width > kPcxMaxWidth || height < 1) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
}

}  // namespace

void WritePcxPlaneFile(display::DisplayAdapter& adapter, const std::string& path, int attributeBit,
                       int width, int height, const std::function<void()>& afterRow) {
  CheckSize(width, height);
  // For example, width 640 gives 80 bytes and width 645 gives 81. Because the row is zero-filled
  // first, the three unused bits of the last byte stay 0.
  const int rowBytes = PcxRowBytes(width);
  std::array<std::uint8_t, kPcxMaxRowBytes> row;
  std::array<std::uint8_t, kPendingBytes> pending;
  std::size_t pendingUsed = 0;
  std::array<std::uint8_t, 2> lastRun{};

  platform::OutputFile file(path);
  file.Write(BuildPcxHeader(width, height));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.begin() + rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      if (adapter.ReadPixel(x, y) & attributeBit) {
        // Pixel x goes into byte x / 8, leftmost pixel in bit 7. For x = 10 that is byte 1, mask
        // 0x20.
        row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
    }
    // The pending buffer is flushed first, so the row's worst case of 2 × 256 encoded bytes always
    // fits behind pendingUsed.
    if (pendingUsed + kPcxMaxEncodedRowBytes > pending.size()) {
      file.Write(std::span<const std::uint8_t>(pending.data(), pendingUsed));
      pendingUsed = 0;
    }
    const std::size_t encoded =
        EncodePcxRow(std::span<const std::uint8_t>(row.data(), rowBytes),
                     std::span<std::uint8_t>(pending.data() + pendingUsed, kPcxMaxEncodedRowBytes));
    // rowBytes is at least 1, so encoded is at least 2. Since every run is two bytes, these two
    // are the row's final run.
    lastRun = {pending[pendingUsed + encoded - 2], pending[pendingUsed + encoded - 1]};
    pendingUsed += encoded;
    // The row is erased only after it has been encoded, so the file holds the pixels as they were
    // before erasing.
    for (int x = 0; x < width; ++x) adapter.WritePixel(x, y, 0);
    if (afterRow) afterRow();
  }
  // Every plane file ends with its final run repeated.
  file.Write(std::span<const std::uint8_t>(pending.data(), pendingUsed));
  file.Write(lastRun);
  // If an error is raised before this point, the file is never committed.
  file.Commit();
}

void WritePlaneFiles(display::DisplayAdapter& adapter, const std::string& outputPath, int width,
                     int height, platform::Console* console) {
  CheckSize(width, height);
  // The empty file is itself matched by the pattern, so it is deleted again on the next line.
  platform::WriteWholeFile(outputPath + "XXXPLANE.PCX", {});
  platform::DeleteMatching(outputPath, "???PLANE.PCX");
  // The old plane files are gone by now, so their space counts as free.
  const float need = static_cast<float>(width) * static_cast<float>(height) * 0.55f;
  if (static_cast<float>(platform::DiskFreeBytes(outputPath)) < need) {
    platform::RaiseError(platform::kInsufficientSpace);
  }
  // A null console turns every afterRow call into nothing.
  const std::function<void()> refresh = [console] {
    if (console != nullptr) console->Refresh();
  };
  for (const PlaneFile& plane : kPlaneFiles) {
    // Selection has to come before each file, because the erasing inside relies on only this plane
    // being written.
    adapter.SelectPlanes(plane.writeMask, plane.readPlane);
    WritePcxPlaneFile(adapter, outputPath + plane.name, plane.attributeBit, width, height, refresh);
  }
}

}  // namespace huemill::output

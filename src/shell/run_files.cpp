#include "shell/run_files.h"

#include <algorithm>

#include "input/memory_image.h"
#include "output/pcx_encoder.h"
#include "output/pcx_planes.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace huemill::shell {
namespace {

// The fraction of W × H bytes a plane-file save needs free.
constexpr float kPlaneFilesShare = 0.55f;

// The name of the file in directory that matches name without regard to case, or name itself.
std::string PathIgnoringCase(const std::string& directory, const std::string& name) {
  const std::string found = platform::FindNameIgnoringCase(directory, name);
  return directory + (found.empty() ? name : found);
}

}  // namespace

std::string FindPalettePartner(const std::string& directory, const std::string& base) {
  const std::string partner = platform::FindNameIgnoringCase(directory, base + ".PLT");
  return !partner.empty() && platform::FileExists(directory + partner) ? partner : std::string();
}

void LoadWorkFiles(const std::string& directory, const std::string& base,
                   input::PaletteBufferSpan paletteBuffer, input::FrameSpan frame) {
  {
    platform::InputFile palette(PathIgnoringCase(directory, base + ".PLT"));
    input::LoadMemoryImage(palette, paletteBuffer);
  }
  platform::InputFile picture(PathIgnoringCase(directory, base + ".BLD"));
  // The frame's storage serves other stages between pictures (the Laboratory's snapshot): what
  // a short .BLD does not cover is black, not whatever was left there.
  std::fill(frame.begin(), frame.end(), std::uint8_t{0});
  input::LoadMemoryImage(picture, frame);
}

void SaveWorkingCopy(input::ConstFrameSpan frame) {
  // A scratch copy: every run writes it before it reads it, so it need not survive a power cut.
  platform::OutputFile file(kWorkingCopyName, platform::Flush::No);
  input::SaveMemoryImage(file, frame, input::kWorkingCopySegment, input::kWorkingCopyOffset);
  file.Commit();
}

void LoadWorkingCopy(input::FrameSpan buffer) {
  platform::InputFile file(kWorkingCopyName);
  // The program writes whole pictures only; the rest of a shorter one would be the buffer's
  // previous use (the decoder's tables), so such a copy is refused.
  if (input::LoadMemoryImage(file, buffer) != buffer.size()) {
    platform::RaiseError(platform::kBadFileMode);
  }
}

void RequireFreeSpace(const std::string& directory, int width, int height, float share) {
  const float need = static_cast<float>(width) * static_cast<float>(height) * share;
  if (static_cast<float>(platform::DiskFreeBytes(directory)) < need) {
    platform::RaiseError(platform::kInsufficientSpace);
  }
}

void SaveGifFile(display::DisplayAdapter& adapter, const std::string& path,
                 const output::GifImageJob& job) {
  platform::OutputFile file(path);
  output::WriteGifImage(adapter, job, file);
  file.Commit();
  // The planes were read directly; leave the read plane as per-pixel reads would have.
  if (std::clamp(job.outputWidth, 0, 0xFFFF) > 0 && std::clamp(job.outputHeight, 0, 0xFFFF) > 0) {
    adapter.ReadPixel(0, 0);
  }
}

void SavePlaneFiles(display::DisplayAdapter& adapter, const std::string& outputPath, int width,
                    int height, const std::function<void()>& afterRow) {
  if (width < 1 || width > output::kPcxMaxWidth || height < 1) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
  platform::WriteWholeFile(outputPath + "XXXPLANE.PCX", {}, platform::Flush::No);
  platform::DeleteMatching(outputPath, "???PLANE.PCX");
  // The old plane files are gone by now, so their space counts as free.
  RequireFreeSpace(outputPath, width, height, kPlaneFilesShare);
  for (const output::PlaneFile& plane : output::kPlaneFiles) {
    adapter.SelectPlanes(plane.writeMask, plane.readPlane);
    platform::OutputFile file(outputPath + plane.name);
    output::WritePcxPlane(adapter, plane.attributeBit, width, height, file, afterRow);
    file.Commit();
  }
}

}  // namespace huemill::shell

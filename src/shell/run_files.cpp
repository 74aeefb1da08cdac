#include "shell/run_files.h"

#include <algorithm>

#include "input/memory_image.h"
#include "output/indexed_gif.h"
#include "output/pcx_encoder.h"
#include "output/pcx_planes.h"
#include "output/png_planes.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace huemill::shell {
namespace {

// Made before the old plane files are deleted, so the deletion always has one to find.
constexpr const char* kPlaceholderPlaneFile = "XXXPLANE.PCX";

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

std::vector<platform::FileIdentity> LoadWorkFiles(const std::string& directory,
                                                  const std::string& base,
                                                  input::PaletteBufferSpan paletteBuffer,
                                                  input::FrameSpan frame) {
  std::vector<platform::FileIdentity> read;
  {
    platform::InputFile palette(PathIgnoringCase(directory, base + ".PLT"));
    input::LoadMemoryImage(palette, paletteBuffer);
    read.push_back(palette.Identity());
  }
  platform::InputFile picture(PathIgnoringCase(directory, base + ".BLD"));
  // The frame's storage serves other stages between pictures (the Laboratory's snapshot): what
  // a short .BLD does not cover is black, not whatever was left there.
  std::fill(frame.begin(), frame.end(), std::uint8_t{0});
  input::LoadMemoryImage(picture, frame);
  read.push_back(picture.Identity());
  return read;
}

void SaveWorkFiles(const std::string& directory, const std::string& name,
                   input::ConstFrameSpan frame, input::ConstPaletteSpan palette) {
  platform::OutputFile picture(directory + name + ".BLD");
  input::SaveMemoryImage(picture, frame, input::kWorkingCopySegment, input::kWorkingCopyOffset);
  platform::OutputFile colours(directory + name + ".PLT");
  input::SaveMemoryImage(colours, palette, input::kPaletteSegment, input::kPaletteOffset);
  picture.Commit();
  colours.Commit();
}

void SaveWorkPictureGif(const std::string& path, input::ConstFrameSpan frame,
                        input::ConstPaletteSpan palette) {
  platform::OutputFile file(path);
  output::WriteIndexedGif(frame, input::kFrameWidth, input::kFrameHeight, palette, file);
  file.Commit();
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

bool IsWorkingCopy(const std::string& path) {
  const auto file = platform::IdentifyFile(path);
  return file && file == platform::IdentifyFile(kWorkingCopyName);
}

void RefuseToReplacePicture(const std::string& path,
                            std::span<const platform::FileIdentity> pictureFiles) {
  const auto target = platform::IdentifyFile(path);
  if (target &&
      std::find(pictureFiles.begin(), pictureFiles.end(), *target) != pictureFiles.end()) {
    platform::RaiseError(platform::kWouldReplaceInput);
  }
}

void RefusePlaneFilesOverPicture(const std::string& outputPath,
                                 std::span<const platform::FileIdentity> pictureFiles) {
  std::vector<std::string> names = platform::ListMatchingFiles(outputPath, "???PLANE.PCX");
  names.push_back(kPlaceholderPlaneFile);
  for (const output::PlaneFile& plane : output::kPlaneFiles) names.push_back(plane.name);
  for (const std::string& name : names) RefuseToReplacePicture(outputPath + name, pictureFiles);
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

void SavePngFile(const display::DisplayAdapter& adapter, const std::string& path,
                 const output::GifImageJob& job) {
  platform::OutputFile file(path);
  output::WritePngImage(adapter, job, file);
  file.Commit();
}

void SavePlaneFiles(display::DisplayAdapter& adapter, const std::string& outputPath, int width,
                    int height, const std::function<void()>& afterRow) {
  if (width < 1 || width > output::kPcxMaxWidth || height < 1) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
  platform::WriteWholeFile(outputPath + kPlaceholderPlaneFile, {}, platform::Flush::No);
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

// The files of a run: the .BLD/.PLT pair a picture comes from, the working copy "temp.bld" every
// rendering starts from, and the pictures saved from the screen. Every failure raises its
// numbered error; a file being written takes its name only when it is complete.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "input/picture.h"
#include "output/gif_image.h"
#include "platform/files.h"

namespace huemill::shell {

inline constexpr const char* kWorkingCopyName = "temp.bld";

// The name of the .PLT partner of base (a .BLD name without its extension) in directory, matched
// without regard to case; empty when there is no such ordinary file.
std::string FindPalettePartner(const std::string& directory, const std::string& base);

// Loads directory + base + ".PLT" into paletteBuffer, then directory + base + ".BLD" into
// frame, which is cleared to 0 once the .BLD is open: a .BLD shorter than a picture leaves the
// rest black. Each name is matched in directory without regard to case; when none matches, the
// name as built is opened so the file error comes from the system (53 when it is missing).
// directory ends with '/' or is empty for the current directory. Returns the files read, the
// .PLT and the .BLD.
std::vector<platform::FileIdentity> LoadWorkFiles(const std::string& directory,
                                                  const std::string& base,
                                                  input::PaletteBufferSpan paletteBuffer,
                                                  input::FrameSpan frame);

// Writes a work picture and its palette as the pair directory + name + ".BLD" and
// directory + name + ".PLT", in the layout LoadWorkFiles reads. Both are written out before
// either takes its name, and each replaces an older file only once complete.
void SaveWorkFiles(const std::string& directory, const std::string& name,
                   input::ConstFrameSpan frame, input::ConstPaletteSpan palette);

// Writes a work picture as a 320 × 200 GIF87a with its 256-entry palette at path, replacing a
// file of that name only once the new one is complete.
void SaveWorkPictureGif(const std::string& path, input::ConstFrameSpan frame,
                        input::ConstPaletteSpan palette);

// Writes frame to "temp.bld" in the current directory: 64007 bytes, replacing the old copy
// only once the new one is complete.
void SaveWorkingCopy(input::ConstFrameSpan frame);

// Loads the data of "temp.bld" into buffer; raises the file error when it cannot be read, and
// 54 when it holds less than a whole picture.
void LoadWorkingCopy(input::FrameSpan buffer);

// True when path leads to the working copy "temp.bld" of the current directory: a picture read
// from it would be replaced by its own working copy.
bool IsWorkingCopy(const std::string& path);

// Raises 254 when path leads to one of pictureFiles: a save must never replace the picture it
// was made from, whatever name (a link, another case on a disk that ignores it) leads there.
void RefuseToReplacePicture(const std::string& path,
                            std::span<const platform::FileIdentity> pictureFiles);

// The same for a plane-file save into outputPath: it deletes every "???PLANE.PCX" there and
// writes its own names, so none of those may lead to one of pictureFiles.
void RefusePlaneFilesOverPicture(const std::string& outputPath,
                                 std::span<const platform::FileIdentity> pictureFiles);

// Raises 255 (insufficient space) when the file system of directory (or of its nearest existing
// parent) has fewer than width × height × share bytes free, figured in single precision.
void RequireFreeSpace(const std::string& directory, int width, int height, float share);

// Writes the GIF file of the screen's top-left W × H pixels at path, replacing a file of that
// name only once the new one is complete. The planes are not changed; the read plane ends at 0
// as after ReadPixel.
void SaveGifFile(display::DisplayAdapter& adapter, const std::string& path,
                 const output::GifImageJob& job);

// Writes the 16-colour PNG of the screen's top-left W × H pixels at path, with the pixel
// proportions of the job's screen, replacing a file of that name only once the new one is
// complete. The planes are not changed.
void SavePngFile(const display::DisplayAdapter& adapter, const std::string& path,
                 const output::GifImageJob& job);

// Saves the four plane files into outputPath (a directory ending in '/', or empty for the
// current one): every earlier "???PLANE.PCX" there is deleted first (an empty "XXXPLANE.PCX" is
// made so the deletion always has one to find); then, with fewer than W × H × 0.55 bytes free,
// error 255 is raised; else RED, GRN, BLU and WHT are written in turn, afterRow called after
// every erased row. Afterwards the W × H area is attribute 0 and the last plane stays selected
// with write mode 2. Plane files finished before a failure stay; W must be 1–2048 and H at
// least 1, else error 5 before anything is touched.
void SavePlaneFiles(display::DisplayAdapter& adapter, const std::string& outputPath, int width,
                    int height, const std::function<void()>& afterRow);

}  // namespace huemill::shell

#include "verbs/verb_runs.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "display/display_adapter.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "separation/attribute_palette.h"
#include "shell/display_road.h"
#include "shell/run_buffers.h"
#include "shell/run_files.h"
#include "verbs/picture_input.h"
#include "verbs/verbs.h"

namespace huemill::verbs {
namespace {

using platform::DirectoryOf;
using platform::FileNameOf;
using platform::WithoutExtension;

// The free space a display needs before its GIF is saved, as the screens check it.
constexpr float kViewShare = 0.45f;

// A directory for the system's calls: "." for the current one.
std::string Openable(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

// One picture's failure, reported once.
void Report(const std::string& picture, const std::string& why) {
  std::cerr << "huemill: " << picture << ": " << why << '\n';
}

// Why a picture may not be written to target: it is the picture itself, or this run wrote that
// file already from another picture. Empty when it may.
std::string RefuseTarget(const std::string& picture, const std::string& target,
                         const std::set<std::string>& written) {
  if (platform::SameFile(picture, target)) return "would be written over itself as " + target;
  if (written.count(target) > 0) return target + " was already written from another picture";
  return {};
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

std::string ImportOne(const std::string& picture, const ImportOptions& o, shell::RunBuffers& b,
                      std::set<std::string>& written) {
  const std::string directory = o.directory.empty() ? DirectoryOf(picture) : o.directory;
  const std::string name = WorkFileName(picture);
  const std::vector<std::string> targets =
      o.gif ? std::vector<std::string>{directory + name + ".GIF"}
            : std::vector<std::string>{directory + name + ".BLD", directory + name + ".PLT"};
  for (const std::string& target : targets) {
    if (std::string why = RefuseTarget(picture, target, written); !why.empty()) return why;
  }
  if (std::string why = ImportPictureFile(picture, o.framing, b.Frame(), b.Palette());
      !why.empty()) {
    return why;
  }
  try {
    if (o.gif) {
      shell::SaveWorkPictureGif(targets[0], b.Frame(), b.Palette());
    } else {
      shell::SaveWorkFiles(directory, name, b.Frame(), b.Palette());
    }
  } catch (const platform::NumberedError& error) {
    return "cannot write " + Joined(targets) + ": " + NumberedErrorText(error.code());
  }
  written.insert(targets.begin(), targets.end());
  std::cout << picture << " -> " << Joined(targets) << '\n';
  return {};
}

// Where one picture's files go.
struct ConvertTargets {
  std::string gif, png, pcx;  // empty: not written; pcx is a directory ending in '/'
};

ConvertTargets TargetsFor(const std::string& picture, const ConvertOptions& o) {
  const std::string name = WithoutExtension(FileNameOf(picture));
  ConvertTargets t;
  t.gif = !o.gifPath.empty() ? o.gifPath
                             : (o.gifDirectory.empty() ? "" : o.gifDirectory + name + ".GIF");
  t.png = !o.pngPath.empty() ? o.pngPath
                             : (o.pngDirectory.empty() ? "" : o.pngDirectory + name + ".PNG");
  t.pcx = !o.pcxDirectory.empty() ? o.pcxDirectory
                                  : (o.pcxParent.empty() ? "" : o.pcxParent + name + "/");
  return t;
}

std::string ConvertOne(const std::string& picture, const ConvertOptions& o, shell::RunBuffers& b,
                       display::DisplayAdapter& d, std::set<std::string>& written) {
  const ConvertTargets t = TargetsFor(picture, o);
  for (const std::string& target : {t.gif, t.png}) {
    if (target.empty()) continue;
    if (std::string why = RefuseTarget(picture, target, written); !why.empty()) return why;
  }
  // The plane files' directory is emptied of every "???PLANE.PCX" first.
  if (!t.pcx.empty() && platform::MatchesPattern(FileNameOf(picture), "???PLANE.PCX") &&
      platform::SameFile(Openable(DirectoryOf(picture)), Openable(t.pcx))) {
    return "would be deleted with the old plane files of " + t.pcx;
  }
  if (std::string why = ReadAnyPicture(picture, o.framing, b); !why.empty()) return why;

  std::vector<std::string> done;
  std::string writing;  // the file being written when a failure comes
  try {
    display::DisplayMode m = o.mode;
    separation::AttributePalette palette;
    if (m.choice == display::ModeChoice::Extended) {
      shell::EnterExtendedMode(d, palette, m);
    } else {
      shell::EnterStandardMode(d, palette, m.choice);
    }
    shell::PrepareOutput(m, b.columnMap);
    if (!t.gif.empty()) {
      writing = t.gif;
      shell::RequireFreeSpace(DirectoryOf(t.gif), m.outputWidth, m.outputHeight, kViewShare);
    }
    // Every pass starts from the picture as read, as the screens' passes start from "temp.bld".
    const auto freshCopy = [&b] {
      std::copy(b.workFrame.begin(), b.workFrame.begin() + input::kFrameBytes,
                b.WorkingCopy().begin());
      return b.WorkingCopy();
    };
    shell::RenderPicture(d, m, freshCopy, b.Palette(), o.settings, b.columnMap);
    if (o.paletteKey != 0) separation::SelectPalette(palette, d, o.paletteKey);
    const output::GifImageJob job = shell::GifJobFor(m, palette);
    if (!t.gif.empty()) {
      writing = t.gif;
      shell::SaveGifFile(d, t.gif, job);
      done.push_back(t.gif);
    }
    if (!t.png.empty()) {
      writing = t.png;
      shell::SavePngFile(d, t.png, job);
      done.push_back(t.png);
    }
    // Last: saving the plane files erases the screen row by row.
    if (!t.pcx.empty()) {
      writing = t.pcx;
      if (!o.pcxParent.empty()) platform::MakeDirectory(t.pcx);
      shell::SavePlaneFiles(d, t.pcx, m.outputWidth, m.outputHeight, {});
      done.push_back(t.pcx + "???PLANE.PCX");
    }
  } catch (const platform::NumberedError& error) {
    if (!done.empty()) std::cout << picture << " -> " << Joined(done) << '\n';
    return "cannot write " + writing + ": " + NumberedErrorText(error.code());
  }
  written.insert(done.begin(), done.end());
  std::cout << picture << " -> " << Joined(done) << '\n';
  return {};
}

// Makes the output directories the options name, with those above them, before any picture is
// read: a batch whose directory cannot be made fails once, not once a picture.
bool MakeOutputDirectories(std::initializer_list<std::string> directories) {
  for (const std::string& directory : directories) {
    if (directory.empty()) continue;
    try {
      platform::MakeDirectories(directory);
    } catch (const platform::NumberedError& error) {
      std::cerr << "huemill: cannot make " << directory << ": " << NumberedErrorText(error.code())
                << '\n';
      return false;
    }
  }
  return true;
}

// Runs one(picture) for every picture, reporting each failure; the exit status of the whole.
template <typename One>
int ForEachPicture(const std::vector<std::string>& pictures, One one) {
  int status = kAllDone;
  for (const std::string& picture : pictures) {
    if (std::string why = one(picture); !why.empty()) {
      Report(picture, why);
      status = kSomeFailed;
    }
  }
  return status;
}

}  // namespace

std::string WorkFileName(const std::string& path) {
  const std::string stem = WithoutExtension(FileNameOf(path));
  std::string name;
  int characters = 0;
  for (const char c : stem) {
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation && ++characters > 8) break;
    name += static_cast<char>(platform::UpperCase(static_cast<std::uint8_t>(c)));
  }
  return name.empty() ? "NONAME" : name;
}

int RunImport(const ImportOptions& o) {
  if (!MakeOutputDirectories({o.directory})) return kSomeFailed;
  const auto buffers = std::make_unique<shell::RunBuffers>();
  std::set<std::string> written;
  return ForEachPicture(o.pictures, [&](const std::string& picture) {
    return ImportOne(picture, o, *buffers, written);
  });
}

int RunConvert(const ConvertOptions& o) {
  if (!MakeOutputDirectories({o.gifDirectory, o.pngDirectory, o.pcxDirectory, o.pcxParent})) {
    return kSomeFailed;
  }
  const auto buffers = std::make_unique<shell::RunBuffers>();
  const auto adapter = std::make_unique<display::DisplayAdapter>(display::AdapterKind::Vga);
  std::set<std::string> written;
  return ForEachPicture(o.pictures, [&](const std::string& picture) {
    return ConvertOne(picture, o, *buffers, *adapter, written);
  });
}

}  // namespace huemill::verbs

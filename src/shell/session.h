// The program-wide state every screen works on, and the screens' names.
//
// The program is one loop of screens: each screen function returns the screen that follows, so
// the screens jump to each other rather than call one another. A numbered failure unwinds to
// the loop, which runs the trap in force; the trap names the screen to continue at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display_mode.h"
#include "platform/files.h"
#include "separation/attribute_palette.h"
#include "separation/plane_settings.h"
#include "separation/separation_tables.h"
#include "shell/run_buffers.h"
#include "ui/pc.h"

namespace huemill::shell {

enum class Screen : std::uint8_t {
  StartUp,        // buffers, display checks, the 256-colour probe
  StartUpBanner,  // the banner, "Initializing", the first key (where the probe resumes)
  MainMenu,
  SelectPicture,  // the chooser for InputKind and everything up to the video-mode menu
  ConfirmExit,
  ExitProgram,
  VideoModeMenu,
  View,  // the separated picture, its palettes, the Laboratory and the writers
  FineTuning,
  End,
};

// The error traps; exactly one is in force.
enum class Trap : std::uint8_t { Fatal, DisplayCheck, Mode13Probe, Picture, VideoMode, FileError };

// What the main menu chose to read.
enum class InputKind : std::uint8_t { Gif, WorkFiles };

// The Laboratory's choices, kept from one Laboratory view to the next.
struct LabState {
  separation::PlaneGroup selection = separation::PlaneGroup::All;
  bool contrastMode = false;  // false: COLOR, true: CONTRAST
};

struct Session {
  explicit Session(ui::Pc pcIn) : pc(pcIn) {}

  ui::Pc pc;
  std::unique_ptr<RunBuffers> buffers;

  Trap trap = Trap::Fatal;   // the trap in force
  std::string errorMessage;  // the picture readers' refusal, shown by two traps
  std::string currentPath;   // the directory the chooser lists; ends with '/'
  InputKind inputKind = InputKind::Gif;
  bool mode13Unavailable = false;  // no 320 × 200 256-colour mode

  separation::PlaneSettings planeSettings;
  separation::AttributePalette attributePalette;
  display::DisplayMode displayMode;
  std::string outputPath;  // ends with '/'; empty until first set
  std::string outputName;  // the GIF's name without extension
  // The files the picture in "temp.bld" was read from (the GIF, or the .BLD and .PLT): no save
  // may write over them. Empty until a picture was read in this run.
  std::vector<platform::FileIdentity> pictureFiles;
  LabState lab;

  int exitStatus = 0;
};

}  // namespace huemill::shell

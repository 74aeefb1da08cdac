// The road of one picture: the chooser, the GIF's warnings and decoding (or a .BLD/.PLT
// pair), the 256-colour preview and the working copy "temp.bld".
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "input/gif_reader.h"
#include "input/lzw_decoder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "shell/display_road.h"
#include "shell/run_files.h"
#include "shell/screens.h"
#include "shell/traps.h"
#include "ui/file_chooser.h"
#include "ui/text_screen.h"

namespace huemill::shell {
namespace {

// " 640 x 480 x 16": each number with one leading blank.
std::string SizeText(const input::GifScreen& screen) {
  std::string text;
  for (const int number : {screen.width, screen.height, screen.colours}) {
    if (!text.empty()) text += " x";
    text += ' ';
    text += std::to_string(number);
  }
  return text;
}

std::string_view AdviceFor(int colours) {
  if (colours == 2) return "NOT RECOMMENDED!";
  if (colours == 4) return "LOWLIFT recommended.";
  return "MIDLIFT recommended.";
}

void ShowDecoding(Session& s) {
  ui::ClearWorkArea(s.pc, 9, 23);
  ui::ShowMessageBox(s.pc, "Decoding", ui::kMessageRow, ui::kBlinkingYellow);
}

// "PATH ->" on row 8 until the line ends with a backslash (or '/').
void AskForPath(Session& s) {
  for (;;) {
    s.pc.display.SetTextColour(ui::kWhite);
    s.pc.display.Locate(8, 1);
    s.pc.display.PrintString(std::string(79, ' '));
    s.pc.display.Locate(8, 1);
    s.pc.display.PrintString("PATH ->");
    const std::string typed = ui::ReadLine(s.pc);
    if (!typed.empty() && (typed.back() == '\\' || typed.back() == '/')) {
      s.currentPath = platform::NormaliseTypedDirectory(typed);
      return;
    }
    ui::Beep(s.pc);
  }
}

// Decodes the open GIF into the WorkFrame: on the 256-colour screen when it exists, so the
// picture builds up visibly, then copied across. Returns false when no image was found.
bool DecodeToWorkFrame(Session& s, platform::ByteSource& file, const input::GifScreen& screen) {
  RunBuffers& b = *s.buffers;
  const bool onScreen = !s.mode13Unavailable;
  input::FrameSpan target = b.Frame();
  input::DecodeHooks hooks;
  if (onScreen) {
    s.pc.display.SetVideoMode(display::kModeVga320x200x256);
    s.pc.display.LoadDacTable(b.Palette());
    target = s.pc.display.LinearMemory();
    hooks = {&s.pc, [](void* c, int) { static_cast<ui::Pc*>(c)->console.Refresh(); },
             [](void* c, input::ConstPaletteSpan palette) {
               static_cast<ui::Pc*>(c)->display.LoadDacTable(palette);
             }};
  } else {
    // The screen path starts from a cleared screen; start the memory path from a cleared frame
    // too, so no earlier picture shows through where this one writes nothing.
    std::fill(target.begin(), target.end(), std::uint8_t{0});
  }
  s.errorMessage = DecodeGifImage(file, screen, b, target, hooks);
  if (!s.errorMessage.empty()) return false;
  if (onScreen) {
    const auto screenMemory = s.pc.display.LinearMemory();
    std::copy(screenMemory.begin(), screenMemory.end(), b.workFrame.begin());
  }
  return true;
}

// Shows the fresh WorkFrame on the 256-colour screen, saves "temp.bld", and on to the menu;
// from now on no save may replace the files read.
Screen FinishInput(Session& s, std::vector<platform::FileIdentity> filesRead) {
  RunBuffers& b = *s.buffers;
  if (!s.mode13Unavailable) {
    s.pc.display.SetVideoMode(display::kModeVga320x200x256);
    s.pc.display.LoadDacTable(b.Palette());
    const auto frame = b.Frame();
    std::copy(frame.begin(), frame.end(), s.pc.display.LinearMemory().begin());
    s.pc.console.Refresh();
  }
  SaveWorkingCopy(b.Frame());
  s.pictureFiles = std::move(filesRead);
  return Screen::VideoModeMenu;
}

// The picture trap from here to the video-mode menu: a failure shows the reader's refusal (or an
// empty box) and goes back to the chooser.
Screen ReadGif(Session& s, const std::string& name) {
  ShowDecoding(s);
  InstallTrap(s, Trap::Picture);
  s.errorMessage.clear();
  platform::InputFile file(s.currentPath + name);
  const input::GifHeader header = input::ReadGifHeader(file, s.buffers->Palette());
  s.errorMessage = header.refusal;
  if (!s.errorMessage.empty()) platform::RaiseError(platform::kBadFileMode);
  const input::GifScreen& screen = header.screen;

  const bool otherSize = screen.width != 320 || screen.height != 200;
  if (screen.colours < 256 && otherSize) {
    ui::AlertTones(s.pc);
    const std::string question = SizeText(screen) + " GIF found.  " +
                                 std::string(AdviceFor(screen.colours)) + "  Continue [Y/n]";
    ui::ShowMessageBox(s.pc, question, ui::kMessageRow, ui::kYellow);
    if (ui::ReadUpperKey(s.pc) == 'N') return Screen::MainMenu;
    ShowDecoding(s);
  }
  if (screen.colours == 256 && otherSize) {
    ui::AlertTones(s.pc);
    ui::ShowMessageBox(s.pc, SizeText(screen) + " GIF found.  NIPPER recommended.  Continue [Y/n]",
                       ui::kMessageRow, ui::kYellow);
    if (ui::ReadUpperKey(s.pc) == 'N') return Screen::MainMenu;
  }
  ShowDecoding(s);
  InstallTrap(s, Trap::Picture);
  if (!DecodeToWorkFrame(s, file, screen)) {
    InstallTrap(s, Trap::Fatal);
    platform::RaiseError(platform::kBadFileMode);
  }
  return FinishInput(s, {file.Identity()});
}

// Keeps the trap installed last: a failing pair ends the program at the first picture of a run,
// goes back to the chooser after a GIF was opened, and to the menu once the menu was shown.
Screen LoadPair(Session& s, const std::string& name) {
  const std::string base = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  if (FindPalettePartner(s.currentPath, base).empty()) {
    ui::Beep(s.pc);
    ui::ClearWorkArea(s.pc, 9, 23);
    ui::ShowMessageBox(s.pc, "Matching .PLT file NOT FOUND !", ui::kMessageRow, ui::kWhite);
    ui::WaitKey(s.pc);
    return Screen::SelectPicture;
  }
  s.pc.display.Locate(1, 1);
  s.pc.display.SetCursorVisible(false);
  return FinishInput(
      s, LoadWorkFiles(s.currentPath, base, s.buffers->paletteBuffer, s.buffers->Frame()));
}

// The GIF file's name the set-up screen offers: the picture's name without its extension, cut
// to six characters and followed by "16" (its colours), so that the result never takes the
// name of the picture it comes from and still fits eight characters. A picture whose name
// already is just that gets "17".
std::string DefaultOutputName(const std::string& chosen) {
  const std::string base = platform::WithoutExtension(chosen);
  std::size_t cut = std::min<std::size_t>(base.size(), 6);
  while (cut > 0 && (static_cast<std::uint8_t>(base[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  std::string name = base.substr(0, cut) + "16";
  if (::strcasecmp(name.c_str(), base.c_str()) == 0) name.back() = '7';
  return name;
}

// The files a choice would read: the GIF, or the .BLD and its .PLT partner.
std::vector<std::string> FilesOfChoice(const Session& s, const std::string& name) {
  if (s.inputKind == InputKind::Gif) return {s.currentPath + name};
  const std::string base = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  std::vector<std::string> paths = {s.currentPath + name};
  if (const std::string partner = FindPalettePartner(s.currentPath, base); !partner.empty()) {
    paths.push_back(s.currentPath + partner);
  }
  return paths;
}

// A picture read from "temp.bld" of the current directory itself (that name with a .PLT, TEMP.BLD
// on a disk that ignores case, or a link to it) would be replaced by its own working copy: it is
// refused before it is read, as a save over the picture is.
bool RefuseWorkingCopyAsPicture(Session& s, const std::string& name) {
  const auto paths = FilesOfChoice(s, name);
  if (std::none_of(paths.begin(), paths.end(), IsWorkingCopy)) return false;
  ui::ClearWorkArea(s.pc, 9, 23);
  ui::AlertTones(s.pc);
  ui::ShowMessageBox(s.pc, platform::FileErrorMessage(platform::kWouldReplaceInput),
                     ui::kMessageRow, ui::kWhite);
  ui::WaitKey(s.pc);
  return true;
}

}  // namespace

// Keeps the trap installed last while the user chooses (see ReadGif and LoadPair).
Screen RunSelectPicture(Session& s) {
  const bool gif = s.inputKind == InputKind::Gif;
  for (;;) {
    ui::ClearWorkArea(s.pc, 9, 23);
    const ui::ChooserResult chosen = ui::ChooseFile(s.pc, s.currentPath, gif ? "*.gif" : "*.bld");
    if (chosen.outcome == ui::ChooserOutcome::Escaped) return Screen::MainMenu;
    if (chosen.outcome == ui::ChooserOutcome::ChangePath) {
      AskForPath(s);
      continue;
    }
    if (RefuseWorkingCopyAsPicture(s, chosen.name)) continue;
    if (gif) {
      s.outputName = DefaultOutputName(chosen.name);
      return ReadGif(s, chosen.name);
    }
    return LoadPair(s, chosen.name);
  }
}

}  // namespace huemill::shell

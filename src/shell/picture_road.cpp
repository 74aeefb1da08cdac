// The road of one picture: the chooser, the GIF's warnings and decoding (or a .BLD/.PLT
// pair), the 256-colour preview and the working copy "temp.bld".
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
bool DecodeToWorkFrame(Session& s, platform::ByteSource& file, const input::GifScreen& screen,
                       bool directPlacement) {
  RunBuffers& b = *s.buffers;
  input::LzwDecoder decoder;
  if (!directPlacement) {
    input::BuildResampleMaps(screen.width, screen.height, b.columnMap, b.rowMap);
    decoder.LoadColumnMap(b.columnMap, screen.width);
    decoder.LoadRowMap(b.rowMap, screen.height);
  }
  const bool onScreen = !s.mode13Unavailable;
  input::FrameSpan target = b.Frame();
  ui::Pc* const pc = &s.pc;
  if (onScreen) {
    s.pc.display.SetVideoMode(display::kModeVga320x200x256);
    s.pc.display.LoadDacTable(b.Palette());
    target = s.pc.display.LinearMemory();
    decoder.SetHooks({pc, [](void* c, int) { static_cast<ui::Pc*>(c)->console.Refresh(); },
                      [](void* c, input::ConstPaletteSpan palette) {
                        static_cast<ui::Pc*>(c)->display.LoadDacTable(palette);
                      }});
  } else {
    // The screen path starts from a cleared screen; start the memory path from a cleared frame
    // too, so no earlier picture shows through where this one writes nothing.
    std::fill(target.begin(), target.end(), std::uint8_t{0});
  }
  decoder.SetDecodeTarget(target, directPlacement, b.stringTable, b.readBuffer);
  s.errorMessage = input::ReadImageBlock(file, decoder, b.Palette());
  if (!s.errorMessage.empty()) return false;
  if (onScreen) {
    const auto screenMemory = s.pc.display.LinearMemory();
    std::copy(screenMemory.begin(), screenMemory.end(), b.workFrame.begin());
  }
  return true;
}

// Shows the fresh WorkFrame on the 256-colour screen, saves "temp.bld", and on to the menu.
Screen FinishInput(Session& s) {
  RunBuffers& b = *s.buffers;
  if (!s.mode13Unavailable) {
    s.pc.display.SetVideoMode(display::kModeVga320x200x256);
    s.pc.display.LoadDacTable(b.Palette());
    const auto frame = b.Frame();
    std::copy(frame.begin(), frame.end(), s.pc.display.LinearMemory().begin());
    s.pc.console.Refresh();
  }
  SaveWorkingCopy(b.Frame());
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

  bool directPlacement = true;
  const bool otherSize = screen.width != 320 || screen.height != 200;
  if (screen.colours < 256 && otherSize) {
    ui::AlertTones(s.pc);
    directPlacement = false;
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
    directPlacement = false;
  }
  ShowDecoding(s);
  InstallTrap(s, Trap::Picture);
  if (!DecodeToWorkFrame(s, file, screen, directPlacement)) {
    InstallTrap(s, Trap::Fatal);
    platform::RaiseError(platform::kBadFileMode);
  }
  return FinishInput(s);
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
  LoadWorkFiles(s.currentPath, base, s.buffers->paletteBuffer, s.buffers->Frame());
  return FinishInput(s);
}

// The name without its extension: what the set-up screen offers as the GIF file's name.
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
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
    if (gif) {
      s.outputName = WithoutExtension(chosen.name);
      return ReadGif(s, chosen.name);
    }
    return LoadPair(s, chosen.name);
  }
}

}  // namespace huemill::shell

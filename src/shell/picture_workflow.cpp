// The road of one picture: the chooser, the GIF's warnings and decoding (or a .BLD/.PLT
// pair), the 256-colour preview and the working copy "temp.bld".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display_adapter.h"
#include "input/gif_reader.h"
#include "input/lzw_decoder.h"
#include "input/work_files.h"
#include "platform/errors.h"
#include "platform/files.h"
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

struct DacAndScreen {
  display::DisplayAdapter* display;
  platform::Console* console;
};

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
  DacAndScreen context{&s.pc.display, &s.pc.console};
  if (onScreen) {
    s.pc.display.SetVideoMode(display::kModeVga320x200x256);
    s.pc.display.LoadDacTable(b.Palette());
    target = s.pc.display.LinearMemory();
    decoder.SetHooks({&context,
                      [](void* c, int) { static_cast<DacAndScreen*>(c)->console->Refresh(); },
                      [](void* c, input::ConstPaletteSpan palette) {
                        static_cast<DacAndScreen*>(c)->display->LoadDacTable(palette);
                      }});
  } else {
    // The screen path starts from a cleared screen; start the memory path from a cleared frame
    // too, so no earlier picture shows through where this one writes nothing.
    std::fill(target.begin(), target.end(), std::uint8_t{0});
  }
  decoder.SetDecodeTarget(target, directPlacement, b.stringTable, b.readBuffer);
  s.errorMessage.clear();
  input::ReadImageBlock(file, decoder, b.Palette(), s.errorMessage);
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
  input::SaveWorkingCopy(b.Frame());
  return Screen::VideoModeMenu;
}

Screen ReadGif(Session& s, const std::string& name) {
  ShowDecoding(s);
  InstallTrap(s, Trap::Picture);
  s.errorMessage.clear();
  platform::InputFile file(s.currentPath + name);
  const input::GifScreen screen = input::ReadGifHeader(file, s.buffers->Palette(), s.errorMessage);
  if (!s.errorMessage.empty()) platform::RaiseError(platform::kBadFileMode);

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

Screen LoadPair(Session& s, const std::string& name) {
  const std::string base = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  const std::string partner = platform::FindNameIgnoringCase(s.currentPath, base + ".PLT");
  if (partner.empty() || !platform::FileExists(s.currentPath + partner)) {
    ui::Beep(s.pc);
    ui::ClearWorkArea(s.pc, 9, 23);
    ui::ShowMessageBox(s.pc, "Matching .PLT file NOT FOUND !", ui::kMessageRow, ui::kWhite);
    ui::WaitKey(s.pc);
    return Screen::SelectPicture;
  }
  s.pc.display.Locate(1, 1);
  s.pc.display.SetCursorVisible(false);
  input::LoadWorkFiles(s.currentPath, base, s.buffers->paletteBuffer, s.buffers->Frame());
  return FinishInput(s);
}

// The name without its extension: what the set-up screen offers as the GIF file's name.
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

Screen RunSelectPicture(Session& s) {
  for (;;) {
    ui::ClearWorkArea(s.pc, 9, 23);
    const auto chosen =
        ui::ChooseFile(s.pc, s.currentPath, s.inputKind == 'G' ? "*.gif" : "*.bld", s.chooser);
    if (chosen.result == ui::kChooserEscaped) return Screen::MainMenu;
    if (chosen.name.empty()) {
      AskForPath(s);
      continue;
    }
    if (s.inputKind == 'G') {
      s.outputName = WithoutExtension(chosen.name);
      return ReadGif(s, chosen.name);
    }
    return LoadPair(s, chosen.name);
  }
}

}  // namespace huemill::shell

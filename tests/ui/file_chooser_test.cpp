#include "ui/file_chooser.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "hosts/screen_dump.h"
#include "platform/files.h"
#include "support/recording_console.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace huemill::ui {
namespace {

using huemill::testing::RecordingConsole;
using huemill::testing::TempDir;

class ChooserTest : public ::testing::Test {
 protected:
  // Files NAME001.GIF … in the order the chooser lists them.
  void MakeFiles(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.GIF", i);
      dir.Write(name, "x");
    }
  }
  ChooserResult Choose(std::string_view keys, const std::string& path) {
    console.Queue(keys);
    return ChooseFile(pc, path, "*.gif");
  }
  std::string Slot(int slot) const {  // the 8 name cells of a slot
    const int row = 10 + (slot - 1) / 5;
    const int column = 1 + ((slot - 1) % 5) * 16;
    std::string cells;
    for (int i = 0; i < 8; ++i)
      cells += static_cast<char>(display.CellAt(row, column + i).character);
    return cells;
  }
  std::uint8_t SlotAttribute(int slot) const {
    return display.CellAt(10 + (slot - 1) / 5, 1 + ((slot - 1) % 5) * 16).attribute;
  }

  TempDir dir;
  display::DisplayAdapter display;
  RecordingConsole console;
  Pc pc{display, console};
};

TEST_F(ChooserTest, ShowsNamesWithoutExtensionsAndPicksByPosition) {
  dir.Write("A.GIF", "x");
  dir.Write("b.gif", "x");
  dir.Write("notes.txt", "x");
  std::string seen;
  console.beforeKey = [&] { seen = hosts::TextDump(display); };
  const auto chosen = Choose("{Right}{Enter}", dir.Path());
  EXPECT_EQ(chosen.outcome, ChooserOutcome::Picked);
  EXPECT_EQ(chosen.name, "b.gif");
  EXPECT_EQ(Slot(1), "A       ");
  EXPECT_EQ(Slot(2), "b       ");
  EXPECT_EQ(Slot(3), "\xAE\xAEMORE\xAF\xAF");
  EXPECT_EQ(SlotAttribute(1), 0x02);
  EXPECT_EQ(SlotAttribute(2), 0x4E);  // the highlight moved right
  EXPECT_NE(seen.find("PATH :" + huemill::testing::Capitals(dir.Path())), std::string::npos);
  EXPECT_NE(
      seen.find(" <-↑↓-> to select.  <Return> to accept.  <Spc> to change path.  <Esc> to exit."),
      std::string::npos);
}

TEST_F(ChooserTest, ArrowKeysWrapAroundTheGrid) {
  struct Case {
    std::string keys;
    int slot;  // where the highlight ends
  };
  const Case cases[] = {
      {"{Left}", 5},                                    // from slot 1 to column 65 of row 10
      {"{Up}", 56},                                     // from row 10 to row 21
      {"{Up}{Down}", 1},                                // and back
      {"{Up}{Right}{Right}{Right}{Right}{Right}", 56},  // last slot of the last row → column 1
      {"{Right}{Right}{Right}{Right}{Right}", 6},       // past column 65 → next row
      {"MMKPH", 2},                                     // capital letters move like the arrows
      {"mkph+-", 1},                                    // lower case and other keys do not move
  };
  for (const auto& c : cases) {
    const auto chosen = Choose(c.keys + "{Esc}", dir.Path());
    EXPECT_EQ(chosen.outcome, ChooserOutcome::Escaped);
    for (int slot = 1; slot <= 60; ++slot) {
      EXPECT_EQ(SlotAttribute(slot) == 0x4E, slot == c.slot) << c.keys << " slot " << slot;
    }
  }
}

TEST_F(ChooserTest, FiftyNineFilesFillOnePageAndTheMarkerLeadsOnAndBack) {
  MakeFiles(59);
  std::vector<std::string> markerSlots;
  console.beforeKey = [&] {
    for (int slot = 1; slot <= 60; ++slot) {
      if (Slot(slot) == "\xAE\xAEMORE\xAF\xAF") markerSlots.push_back(std::to_string(slot));
    }
  };
  // To slot 60 (row 21, column 65), Return; then Return on the empty page; then pick slot 2.
  const auto chosen = Choose("{Left}{Up}{Enter}{Enter}{Right}{Enter}", dir.Path());
  EXPECT_EQ(markerSlots, (std::vector<std::string>{"60", "60", "60", "1", "60", "60"}));
  EXPECT_EQ(chosen.name, "F002.GIF");
}

TEST_F(ChooserTest, SixtiethFileAndBeyondAreOnTheSecondPage) {
  MakeFiles(70);
  const auto chosen = Choose("{Left}{Up}{Enter}{Right}{Right}{Enter}", dir.Path());
  EXPECT_EQ(chosen.name, "F062.GIF");  // slot 3 of page 1 is file 59 + 3
  EXPECT_EQ(Slot(1), "F060    ");
  EXPECT_EQ(Slot(12), "\xAE\xAEMORE\xAF\xAF");  // 11 names on the second page
  // A blank slot on the partial page starts again from the first page.
  const auto again = Choose("{Left}{Up}{Enter}{Down}{Down}{Down}{Enter}{Enter}", dir.Path());
  EXPECT_EQ(again.name, "F001.GIF");
  EXPECT_EQ(Slot(1), "F001    ");
}

TEST_F(ChooserTest, EmptyOrMissingDirectoriesShowOnlyTheMarker) {
  for (const std::string& path : {dir.Path(), dir.Path() + "missing/"}) {
    const auto chosen = Choose("{Enter}{Enter}{Space}", path);
    EXPECT_EQ(chosen.outcome, ChooserOutcome::ChangePath);
    EXPECT_EQ(chosen.name, "");
    EXPECT_EQ(Slot(1), "\xAE\xAEMORE\xAF\xAF") << path;
  }
}

TEST_F(ChooserTest, LongNamesAreShortenedInTheirSlotButPickedInFull) {
  dir.Write("a-rather-long-name.gif", "x");
  const auto chosen = Choose("{Enter}", dir.Path());
  EXPECT_EQ(Slot(1), "a-rathe~");
  EXPECT_EQ(chosen.name, "a-rather-long-name.gif");
}

TEST_F(ChooserTest, EveryCallStartsOnTheFirstPageWithTheFirstSlot) {
  MakeFiles(59);
  Choose("{Down}{Enter}", dir.Path());
  std::string firstSlot;
  std::uint8_t firstAttribute = 0;
  console.beforeKey = [&] {
    if (firstSlot.empty()) {
      firstSlot = Slot(1);
      firstAttribute = SlotAttribute(1);
    }
  };
  const auto chosen = Choose("{Enter}", dir.Path());
  EXPECT_EQ(firstSlot, "F001    ");
  EXPECT_EQ(firstAttribute, 0x4E);
  EXPECT_EQ(chosen.name, "F001.GIF");
}

}  // namespace
}  // namespace huemill::ui

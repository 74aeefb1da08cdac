/*
 * Shows one page of at most 59 matching names in a grid of 12 rows by 5 columns, with 16-column
 * slots and a marker printed after the last name. The arrow keys move a highlight over the slots.
 * Return on a name returns it. Return on any other slot fetches a page with ListMatchingFilesAfter
 * and redraws everything. Space and Esc return at once. The highlight is only a change of cell
 * attributes: moving it repaints the old slot plain and the new one highlighted, and no names are
 * reprinted.
 */
#include "ui/file_chooser.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/keys.h"
#include "ui/text_screen.h"

namespace huemill::ui {
namespace {

constexpr int kFirstListRow = 10;
constexpr int kGridRows = 12;
constexpr int kGridColumns = 5;
constexpr int kSlotColumns = 16;
// This is slot 60, the last of the 12 × 5 grid, where a full page of 59 names puts the marker.
constexpr int kMarkerSlot = 60;
constexpr std::uint8_t kUnhighlighted = 0x02;
constexpr std::size_t kPathRoom = 73;  // columns 7 … 79

// The hint on row 22: "<-", up and down arrows, "->", then the keys.
const std::string kHint = std::string("<-") + '\x18' + '\x19' +
                          "-> to select.  <Return> to accept.  <Spc> to change path.  <Esc> to "
                          "exit.";
const std::string kMoreMarker = "\xAE\xAEMORE\xAF\xAF";

// Repaints only the 8 name cells of a slot on page 0. Slot (2, 3) starts at row 12, column 1 + 3 ×
// 16 = 49.
void SetSlotAttribute(Pc& pc, int rowIndex, int columnIndex, std::uint8_t attribute) {
  const int row = kFirstListRow + rowIndex;
  const int column = 1 + columnIndex * kSlotColumns;
  for (int i = 0; i < kSlotWidth; ++i) pc.display.SetCellAttribute(0, row, column + i, attribute);
}

// Lists the page's names from row 10, then the marker.
void ListFilePage(Pc& pc, std::span<const std::string> page) {
  pc.display.SetTextColour(kGreen);
  pc.display.Locate(kFirstListRow, 1);
  for (const std::string& name : page) {
    // The 8 blanks make each slot 16 columns wide, so five slots fill a line and the sixth name
    // wraps onto the next row of the grid.
    pc.display.PrintString(SlotLabel(name) + std::string(kSlotColumns - kSlotWidth, ' '));
  }
  pc.display.PrintString(kMoreMarker);
  pc.display.NewLine();
}

}  // namespace

// A name of four characters or fewer gives an all-blank label. "LANDSCAPES.GIF" gives
// "LANDSCAPES", which is ten cells and is cut to "LANDSCA~".
std::string SlotLabel(const std::string& name) {
  std::string label = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  if (label.size() > kSlotWidth) label = label.substr(0, kSlotWidth - 1) + "~";
  label.resize(kSlotWidth, ' ');
  return label;
}

ChooserResult ChooseFile(Pc& pc, const std::string& directory, std::string_view pattern) {
  const std::uint8_t highlight = pc.display.IsMonochromeDisplay() ? 0x70 : 0x4E;
  std::vector<std::string> page =
      platform::ListMatchingFilesAfter(directory, pattern, nullptr, kNamesPerPage);

  for (;;) {
    ClearWorkArea(pc, 9, 23);
    pc.display.Locate(8, 1);
    pc.display.SetTextColour(kWhite);
    pc.display.PrintString("PATH :" + FitTail(UpperCased(directory), kPathRoom));
    pc.display.NewLine();
    PrintCentred(pc, kHint, 22, kWhite);
    ListFilePage(pc, page);

    const int total = static_cast<int>(page.size());
    // Every redraw puts the highlight back on the first slot.
    int rowIndex = 0;
    int columnIndex = 0;
    SetSlotAttribute(pc, rowIndex, columnIndex, highlight);
    for (;;) {
      pc.console.Refresh();
      const platform::Key key = WaitKey(pc);
      if (!key.IsExtended() && key.character == platform::kReturn) {
        // Slots count from 1 across each row: row 11, column 4 is 11 × 5 + 4 + 1 = 60, the
        // marker's slot.
        const int slot = rowIndex * kGridColumns + columnIndex + 1;
        if (slot <= total && slot != kMarkerSlot) return {ChooserOutcome::Picked, page[slot - 1]};
        // The marker of a full page shows the next one; any other empty slot the first page.
        const std::string last = total == kNamesPerPage ? page.back() : std::string();
        page = platform::ListMatchingFilesAfter(directory, pattern, last.empty() ? nullptr : &last,
                                                kNamesPerPage);
        break;
      }
      if (!key.IsExtended() && key.character == platform::kSpace) {
        return {ChooserOutcome::ChangePath, {}};
      }
      if (!key.IsExtended() && key.character == platform::kEscape) {
        return {ChooserOutcome::Escaped, {}};
      }
      SetSlotAttribute(pc, rowIndex, columnIndex, kUnhighlighted);
      switch (key.LastCharacter()) {
        case 'M':  // right arrow
          // Moving right from column 4 goes to column 0 of the next row, or of the same row when
          // already on the last row. Moving left mirrors this.
          if (++columnIndex > kGridColumns - 1) {
            columnIndex = 0;
            if (rowIndex < kGridRows - 1) ++rowIndex;
          }
          break;
        case 'K':  // left arrow
          if (--columnIndex < 0) {
            columnIndex = kGridColumns - 1;
            if (rowIndex > 0) --rowIndex;
          }
          break;
        case 'P':  // down arrow
          if (++rowIndex > kGridRows - 1) rowIndex = 0;
          break;
        case 'H':  // up arrow
          if (--rowIndex < 0) rowIndex = kGridRows - 1;
          break;
        default:
          break;
      }
      SetSlotAttribute(pc, rowIndex, columnIndex, highlight);
    }
  }
}

}  // namespace huemill::ui

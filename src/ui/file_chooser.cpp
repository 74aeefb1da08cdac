#include "ui/file_chooser.h"

#include <algorithm>

#include "platform/keys.h"
#include "ui/text_screen.h"

namespace huemill::ui {
namespace {

constexpr int kFirstListRow = 10;
constexpr int kGridRows = 12;
constexpr int kGridColumns = 5;
constexpr int kSlotColumns = 16;
constexpr int kMarkerSlot = 60;
constexpr std::uint8_t kUnhighlighted = 0x02;

// The hint on row 22: "<-", up and down arrows, "->", then the keys.
const std::string kHint = std::string("<-") + '\x18' + '\x19' +
                          "-> to select.  <Return> to accept.  <Spc> to change path.  <Esc> to "
                          "exit.";
const std::string kMoreMarker = "\xAE\xAEMORE\xAF\xAF";

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(platform::UpperCase(static_cast<std::uint8_t>(c)));
  return text;
}

// The directory as row 8 shows it: in capitals, its tail when it would not fit on the row.
std::string PathLine(const std::string& directory) {
  constexpr std::size_t kRoom = 73;  // columns 7 … 79
  std::string shown = UpperCased(directory);
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  return "PATH :" + shown;
}

void SetSlotAttribute(Pc& pc, int rowIndex, int columnIndex, std::uint8_t attribute) {
  const int row = kFirstListRow + rowIndex;
  const int column = 1 + columnIndex * kSlotColumns;
  for (int i = 0; i < kSlotWidth; ++i) {
    pc.display.PokeText(((row - 1) * pc.display.TextColumns() + column - 1 + i) * 2 + 1, attribute);
  }
}

// Lists one page of names from row 10, continuing the search after a full page.
void ListFilePage(Pc& pc, const std::string& directory, const std::string& pattern,
                  ChooserPaging& paging, platform::DirectorySearch& search, int& lastStep,
                  std::vector<std::string>& pageNames) {
  if (paging.namesOnPage != 0) {
    ++paging.page;
    paging.namesOnPage = 0;
  } else {
    paging.page = 0;
    lastStep = search.FindFirst(directory + pattern);
  }
  pageNames.clear();
  pc.display.Locate(kFirstListRow, 1);
  while (lastStep == platform::DirectorySearch::kFound && paging.namesOnPage < kNamesPerPage) {
    const std::string& name = search.FoundName();
    if (name.empty()) break;
    pc.display.PrintString(SlotLabel(name) + std::string(kSlotColumns - kSlotWidth, ' '));
    pageNames.push_back(name);
    ++paging.namesOnPage;
    lastStep = search.FindNext();
  }
}

}  // namespace

std::string SlotLabel(const std::string& name) {
  std::string label = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  if (label.size() > kSlotWidth) label = label.substr(0, kSlotWidth - 1) + "~";
  label.resize(kSlotWidth, ' ');
  return label;
}

ChooserResult ChooseFile(Pc& pc, const std::string& directory, const std::string& pattern,
                         ChooserPaging& paging) {
  ChooserResult chosen;
  paging = ChooserPaging{};
  const std::uint8_t highlight = pc.display.IsMonochromeDisplay() ? 0x70 : 0x4E;
  platform::DirectorySearch search;
  int lastStep = platform::DirectorySearch::kNoMoreEntries;
  std::vector<std::string> pageNames;

  for (;;) {
    ClearWorkArea(pc, 9, 23);
    pc.display.Locate(8, 1);
    pc.display.SetTextColour(kWhite);
    pc.display.PrintString(PathLine(directory));
    pc.display.NewLine();
    PrintCentred(pc, kHint, 22, kWhite);
    pc.display.SetTextColour(kGreen);
    if (paging.namesOnPage != kNamesPerPage) paging = ChooserPaging{};
    ListFilePage(pc, directory, pattern, paging, search, lastStep, pageNames);
    pc.display.PrintString(kMoreMarker);
    pc.display.NewLine();

    const int total = paging.namesOnPage;
    int rowIndex = 0;
    int columnIndex = 0;
    SetSlotAttribute(pc, rowIndex, columnIndex, highlight);
    for (;;) {
      pc.console.Refresh();
      const platform::Key key = WaitKey(pc);
      if (!key.IsExtended() && key.character == platform::kReturn) {
        const int slot = rowIndex * kGridColumns + columnIndex + 1;
        if (slot == kMarkerSlot || slot > total) break;  // the next page, or the first again
        chosen.name = pageNames[slot - 1];
        return chosen;
      }
      if (!key.IsExtended() && key.character == platform::kSpace) return chosen;
      if (!key.IsExtended() && key.character == platform::kEscape) {
        chosen.result = kChooserEscaped;
        return chosen;
      }
      SetSlotAttribute(pc, rowIndex, columnIndex, kUnhighlighted);
      switch (key.LastCharacter()) {
        case 'M':  // right arrow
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

/*
 * Draws on the text screen through Pc: framed windows, which can have a title and a shadow and can
 * open from the centre, and on them centred text, message boxes, the banner and bar gauges.
 * DrawWindow turns a WindowSpec into a WindowLook and draws it with DrawWindowOnce, either once or
 * step by step. ReadLine edits one line in place. ReadSettingField passes that line through
 * ParseNumber and RoundClamped to get a value from 0 to 200. The other helpers read keys, fit
 * strings to a width and sound tones.
 */
#include "ui/text_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display_adapter.h"

namespace huemill::ui {
namespace {

// One explosion step stays this long on the screen.
constexpr int kExplodeStepMs = 12;

struct FrameChars {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// By FrameStyle.
constexpr std::array<FrameChars, 5> kFrames = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
}};

const FrameChars& FrameFor(FrameStyle style) {
  return kFrames[static_cast<std::size_t>(style)];
}

struct WindowLook {
  const FrameChars& frame;
  std::string_view title;
  std::uint8_t attribute;
  std::uint8_t shadowAttribute;
  bool shadow;
  int page;
};

// One drawing of the window with interior (l, t)–(r, b).
void DrawWindowOnce(Pc& pc, const WindowLook& look, int l, int t, int r, int b) {
  const int w = r - l + 1;
  // The title is shown as "[title]" only when the brackets leave room: with w = 10, a title of 7
  // characters fits, but one of 8 does not.
  const bool withTitle = !look.title.empty() && static_cast<int>(look.title.size()) + 2 < w;
  auto line = [&](int row, std::uint8_t left, std::uint8_t fill, std::uint8_t right, bool title) {
    pc.display.PutCell(look.page, row, l - 1, left, look.attribute);
    for (int i = 0; i < w; ++i) {
      std::uint8_t c = fill;
      if (title) {
        if (i == 0) {
          c = '[';
        } else if (i <= static_cast<int>(look.title.size())) {
          c = static_cast<std::uint8_t>(look.title[i - 1]);
        } else if (i == static_cast<int>(look.title.size()) + 1) {
          c = ']';
        }
      }
      pc.display.PutCell(look.page, row, l + i, c, look.attribute);
    }
    pc.display.PutCell(look.page, row, r + 1, right, look.attribute);
  };
  // The shadow is two blank cells at l - 3 and l - 2 on each interior row and on the bottom frame
  // row. Below it is a blank row at b + 2, w + 2 cells long, so the shadow lies left of and below
  // the window.
  auto shadowPair = [&](int row) {
    pc.display.PutCell(look.page, row, l - 3, ' ', look.shadowAttribute);
    pc.display.PutCell(look.page, row, l - 2, ' ', look.shadowAttribute);
  };
  const FrameChars& f = look.frame;
  line(t - 1, f.topLeft, f.horizontal, f.topRight, withTitle);
  for (int row = t; row <= b; ++row) {
    if (look.shadow) shadowPair(row);
    line(row, f.vertical, ' ', f.vertical, false);
  }
  if (look.shadow) shadowPair(b + 1);
  line(b + 1, f.bottomLeft, f.horizontal, f.bottomRight, false);
  if (look.shadow) {
    for (int i = 0; i < w + 2; ++i)
      pc.display.PutCell(look.page, b + 2, l - 3 + i, ' ', look.shadowAttribute);
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void PrintCentred(Pc& pc, std::string_view text, int row, int colour) {
  pc.display.SetTextColour(colour);
  // A 20-character text starts at column 30. A text of 78 characters or more starts at column 1.
  const int column = std::max(1, 40 - static_cast<int>(text.size()) / 2);
  pc.display.Locate(row, column);
  pc.display.PrintString(text);
  pc.display.NewLine();
  pc.console.Refresh();
}

void ShowMessageBox(Pc& pc, std::string_view text, int row, int colour) {
  // The frame must fit between columns 1 and 80.
  constexpr std::size_t kLongest = 75;
  pc.display.SetTextColour(colour);
  std::string padded = " ";
  padded += text.substr(0, kLongest);
  padded += ' ';
  const int length = static_cast<int>(padded.size());
  // With its padding the text takes at most 77 cells, so column = 40 - 38 = 2, the right edge is
  // 78 and the frame lands on columns 1 and 79.
  const int column = 40 - length / 2;
  DrawWindow(pc, {.left = column,
                  .top = row,
                  .right = column + length - 1,
                  .bottom = row,
                  .style = FrameStyle::Single,
                  .explode = true,
                  .foreground = kGrey});
  pc.display.Locate(row, column);
  pc.display.PrintString(padded);
  pc.display.NewLine();
  pc.console.Refresh();
}

void ClearWorkArea(Pc& pc, int top, int bottom) {
  // Interior columns 2 to 79 put the frame on columns 1 and 80. The call ClearWorkArea(pc, 9, 23)
  // frames rows 8 and 24.
  DrawWindow(pc, {.left = 2,
                  .top = top,
                  .right = 79,
                  .bottom = bottom,
                  .style = FrameStyle::Double,
                  .foreground = 0});
}

void DrawWindow(Pc& pc, const WindowSpec& window) {
  const int foreground = window.foreground;
  // Packs background & 7 into bits 4–6, foreground's bit 16 into bit 7 and foreground & 15 into
  // bits 0–3. Background 1 with foreground 31 gives 16 + 128 + 15 = 159.
  const WindowLook look{
      FrameFor(window.style),
      window.title,
      static_cast<std::uint8_t>((window.background & 7) * 16 + (foreground & 16) * 8 +
                                (foreground & 15)),
      static_cast<std::uint8_t>(foreground & 15),
      window.shadow,
      window.page,
  };
  const int left = window.left, top = window.top, right = window.right, bottom = window.bottom;
  if (!window.explode) {
    DrawWindowOnce(pc, look, left, top, right, bottom);
    pc.console.Refresh();
    return;
  }
  // For the banner (left 2, right 78, top 2, bottom 6) the window starts at the centre, with hl =
  // hr = 40 and vt = vb = 4.
  int hl = left + (right - left) / 2;
  int hr = right - (right - left) / 2;
  int vt = top + (bottom - top) / 2;
  int vb = bottom - (bottom - top) / 2;
  // Each step widens by three columns on each side, clamped to the bounds, and by one row on each
  // side. The banner takes 13 steps. A window that is already full size is still drawn once.
  do {
    if (hl != left) hl = std::max(hl - 3, left);
    if (hr != right) hr = std::min(hr + 3, right);
    if (vt != top) vt -= 1;
    if (vb != bottom) vb += 1;
    DrawWindowOnce(pc, look, hl, vt, hr, vb);
    pc.console.Pause(kExplodeStepMs);
  } while (hl != left || hr != right || vt != top || vb != bottom);
}

void DrawGauge(Pc& pc, std::string_view label, int filled, int row, int column, int colour) {
  // The bar is always padded to 20 cells, so a shorter bar overwrites the tail of a longer one.
  filled = std::clamp(filled, 0, 20);
  pc.display.SetTextColour(colour);
  pc.display.Locate(row, column);
  std::string text(label);
  text.append(static_cast<std::size_t>(filled), static_cast<char>(0xFE));
  text.append(static_cast<std::size_t>(20 - filled), ' ');
  pc.display.PrintString(text);
  pc.display.NewLine();
}

void ShowBanner(Pc& pc) {
  DrawWindow(pc, {.left = 2,
                  .top = 2,
                  .right = 78,
                  .bottom = 6,
                  .style = FrameStyle::Double,
                  .explode = true,
                  .foreground = kWhite});
  PrintCentred(pc, "HUEMILL v3.0", 2, kLightGreen);
  PrintCentred(pc, std::string(73, static_cast<char>(0xCD)), 3, kGrey);
  PrintCentred(pc, "Interactive 16-colour picture converter for EGA and VGA screens", 4, kGrey);
  PrintCentred(pc, "GIF87a and .BLD/.PLT pictures in, 16-colour GIF and RGBI PCX planes out", 5,
               kGrey);
  PrintCentred(pc, "Free software: see the README for the manual and the licences", 6, kGrey);
}

platform::Key WaitKey(Pc& pc) {
  return pc.console.ReadKey();
}

std::uint8_t ReadUpperKey(Pc& pc) {
  return platform::UpperCase(WaitKey(pc).LastCharacter());
}

std::string ReadLine(Pc& pc, std::size_t maxLength) {
  auto& d = pc.display;
  const int row = d.CursorRow();
  const int start = d.CursorColumn();
  // Never write into the last column: the cursor would wrap, and on the last row scroll.
  const int fieldWidth = std::max(1, d.TextColumns() - start);
  std::string text;
  auto visibleLength = [&] { return std::min<int>(static_cast<int>(text.size()), fieldWidth); };
  auto redrawField = [&] {
    // Only the last fieldWidth characters are shown, so a long line scrolls. In a 5-cell field,
    // "ABCDEFG" shows "CDEFG" and the cursor rests after it.
    const std::string_view tail = std::string_view(text).substr(text.size() - visibleLength());
    d.Locate(row, start);
    d.PrintString(tail);
    d.PrintString(std::string(static_cast<std::size_t>(fieldWidth - visibleLength()), ' '));
    d.Locate(row, start + visibleLength());
  };
  // What the field showed (an old value) stays until the first key that edits the line, which
  // blanks the rest of the field: a shorter answer must not seem to end in the old value's
  // tail. Emptied again, the line shows the old value again, as Return would then keep it.
  std::vector<display::TextCell> before;
  for (int i = 0; i < fieldWidth; ++i) before.push_back(d.CellAt(row, start + i));
  bool showsBefore = true;
  auto showBefore = [&] {
    // Outside text mode the saved cells are not put back. Instead the field is redrawn, which is
    // blank because the line is empty here.
    if (d.IsTextMode()) {
      for (int i = 0; i < fieldWidth; ++i) {
        d.PutCell(0, row, start + i, before[static_cast<std::size_t>(i)].character,
                  before[static_cast<std::size_t>(i)].attribute);
      }
    } else {
      redrawField();
    }
    d.Locate(row, start);
    showsBefore = true;
  };
  d.SetCursorVisible(true);
  d.Locate(row, start);
  for (;;) {
    pc.console.Refresh();
    const platform::Key key = pc.console.ReadKey();
    if (key.IsExtended()) continue;
    const std::uint8_t c = key.character;
    if (c == platform::kReturn) break;
    if (c == platform::kBackspace) {
      if (text.empty()) continue;
      // This is measured before pop_back: a line that overflowed the field must shift its shown
      // tail, which needs a full redraw.
      const bool scrolled = static_cast<int>(text.size()) > fieldWidth;
      text.pop_back();
      if (text.empty()) {
        showBefore();
      } else if (scrolled) {
        redrawField();
      } else {
        d.Locate(row, start + static_cast<int>(text.size()));
        d.PrintString(" ");
        d.Locate(row, start + static_cast<int>(text.size()));
      }
    } else if (c == platform::kEscape) {
      text.clear();
      showBefore();
    } else if (c >= 32 && text.size() < maxLength) {
      text += static_cast<char>(c);
      if (showsBefore || static_cast<int>(text.size()) > fieldWidth) {
        redrawField();
        showsBefore = false;
      } else {
        d.PrintString(std::string_view(&text.back(), 1));
      }
    }
  }
  d.SetCursorVisible(false);
  d.Locate(row, start + visibleLength());
  d.NewLine();
  pc.console.Refresh();
  return text;
}

void ReadSettingField(Pc& pc, int row, int& value) {
  pc.display.Locate(row, 47);
  const std::string line = ReadLine(pc);
  // A line of blanks, or an empty line, leaves value unchanged. "150.6" gives 151, and "&HFF"
  // gives 255, which is clamped to 200.
  if (std::all_of(line.begin(), line.end(), IsBlank)) return;
  value = RoundClamped(ParseNumber(line), 0, 200);
}

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(platform::UpperCase(static_cast<std::uint8_t>(c)));
  return text;
}

std::string FitTail(const std::string& text, std::size_t room) {
  if (text.size() <= room) return text;
  // Keeps the last room - 3 characters after "...", so room must be at least 3. An 80-character
  // path with room 73 keeps its last 70.
  return "..." + text.substr(text.size() - (room - 3));
}

std::string FitHead(const std::string& text, std::size_t room) {
  if (text.size() <= room) return text;
  return text.substr(0, room - 3) + "...";
}

// Blanks are skipped even between digits, so "1 2 3" reads as 123. Input with no digits gives 0.
double ParseNumber(std::string_view text) {
  std::string cleaned;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  auto digitValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
  };
  skipBlanks();
  // After "&", the number is unsigned and octal, or hexadecimal after "H". Reading stops at the
  // first character that is not a digit of the base, which is what digitValue's 99 ensures. For
  // example, "&H1F" gives 31 and "&18" gives 1.
  if (i < text.size() && text[i] == '&') {
    ++i;
    int base = 8;
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
      ++i;
    }
    double value = 0;
    for (; i < text.size(); ++i) {
      if (IsBlank(text[i])) continue;
      const int digit = digitValue(text[i]);
      if (digit >= base) break;
      value = value * base + digit;
    }
    return value;
  }
  auto take = [&](auto accept) {
    for (; i < text.size(); ++i) {
      if (IsBlank(text[i])) continue;
      if (!accept(text[i])) break;
      cleaned += text[i];
    }
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) cleaned += text[i++];
  take(isDigit);
  skipBlanks();
  if (i < text.size() && text[i] == '.') {
    cleaned += text[i++];
    take(isDigit);
  }
  skipBlanks();
  // D marks an exponent just as E does, and is passed to strtod as "e". An exponent without digits
  // is dropped, so "2E" gives 2 and "1.5D2" gives 150.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool anyDigit = false;
    for (; j < text.size(); ++j) {
      if (IsBlank(text[j])) continue;
      if (!isDigit(text[j])) break;
      exponent += text[j];
      anyDigit = true;
    }
    if (anyDigit) cleaned += exponent;
  }
  if (cleaned.empty()) return 0.0;
  return std::strtod(cleaned.c_str(), nullptr);
}

int RoundClamped(double value, int low, int high) {
  // NaN gives low. nearbyint uses the current rounding mode, which by default rounds halves to
  // even: 100.5 gives 100 and 101.5 gives 102.
  if (std::isnan(value) || value < low) return low;
  if (value > high) return high;
  return static_cast<int>(std::nearbyint(value));
}

void AlertTones(Pc& pc) {
  pc.console.Sound(200, 4);
  pc.console.Sound(100, 5);
}

void KeyTone(Pc& pc) {
  pc.console.Sound(1000, 1);
}

void Beep(Pc& pc) {
  pc.console.Beep();
}

}  // namespace huemill::ui

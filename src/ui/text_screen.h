// The operations every text screen is drawn with: centred lines, exploding boxes, the banner,
// gauges, echoed line input, numeric fields and the three sounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "ui/pc.h"

namespace huemill::ui {

// Text colours the screens use (16 + c blinks).
inline constexpr int kGreen = 2;
inline constexpr int kGrey = 7;
inline constexpr int kLightGreen = 10;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlinkingYellow = 30;

inline constexpr int kMessageRow = 14;

enum class FrameStyle : std::uint8_t {
  None,         // blanks
  Single,       // ┌─┐
  Double,       // ╔═╗
  DoubleSides,  // ╓─╖
  DoubleTops,   // ╒═╕
};

// A framed window of DrawWindow.
struct WindowSpec {
  int left = 0;              // first interior column; the frame is one column further out
  int top = 0;               // first interior row; the frame is one row above
  int right = 0;             // last interior column
  int bottom = 0;            // last interior row
  std::string_view title{};  // in brackets at the start of the top edge, when it fits
  FrameStyle style = FrameStyle::Single;
  bool explode = false;    // grows from the centre, a step at a time
  bool shadow = false;     // two columns left of it and the row below, in the foreground colour
  int foreground = kGrey;  // frame colour 0–15, + 16 to blink
  int background = 0;      // 0–7
  int page = 0;            // the text page written
};

// The text at row, centred on column 40, in colour; then a new line.
void PrintCentred(Pc& pc, std::string_view text, int row, int colour);
// The text with a blank either side, in an exploding grey single frame centred on the row.
void ShowMessageBox(Pc& pc, std::string_view text, int row, int colour);
// Blanks rows top − 1 … bottom + 1 across the full width.
void ClearWorkArea(Pc& pc, int top, int bottom);
// A framed window written straight into the cells of its page. The cursor does not move and
// nothing is clipped (cells outside the text memory are dropped).
void DrawWindow(Pc& pc, const WindowSpec& window);
// The label followed by filled squares and 20 − filled blanks, then a new line.
void DrawGauge(Pc& pc, std::string_view label, int filled, int row, int column, int colour);
// The title banner on rows 1–7.
void ShowBanner(Pc& pc);

// Waits for one key.
platform::Key WaitKey(Pc& pc);
// Waits for one key and returns the last character of its code, upper-cased.
std::uint8_t ReadUpperKey(Pc& pc);
// Reads a line at the cursor with echo and Backspace (Esc empties it); Return ends it and the
// cursor goes to the next line. The field runs to the row's last column but one: what stands
// there (an old value) stays until the first typed key blanks it, and shows again when the line
// is emptied (Backspace, Esc). Text wider than the field scrolls within it.
std::string ReadLine(Pc& pc, std::size_t maxLength = 255);
// Reads a number typed at row, column 47: an empty line keeps value; otherwise the number the
// line begins with (0 for none), rounded half to even, limited to 0–200.
void ReadSettingField(Pc& pc, int row, int& value);

// Text in capitals (a–z only, as the program compares keys and shows paths).
std::string UpperCased(std::string text);
// Text that must fit in room columns: its tail after "..." when too long (paths).
std::string FitTail(const std::string& text, std::size_t room);
// Text that must fit in room columns: its head before "..." when too long (names).
std::string FitHead(const std::string& text, std::size_t room);

// The number a text begins with, read as the PC's BASIC reads it: blanks ignored, an optional
// sign, digits, a decimal point, an exponent (E or D), or &H/&O prefixed hex/octal. 0 if none.
double ParseNumber(std::string_view text);
// Rounds half to even and limits to low … high (NaN gives low).
int RoundClamped(double value, int low, int high);

// 200 Hz for 4 ticks, then 100 Hz for 5 ticks: every error message and picture warning.
void AlertTones(Pc& pc);
// 1000 Hz for 1 tick.
void KeyTone(Pc& pc);
// The plain beep of a refused key.
void Beep(Pc& pc);

}  // namespace huemill::ui

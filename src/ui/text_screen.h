// The operations every text screen is drawn with: centred lines, exploding boxes, the banner,
// gauges, echoed line input, numeric fields and the three sounds.
#pragma once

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

// Frame styles of DrawWindow.
inline constexpr int kFrameNone = 0;
inline constexpr int kFrameSingle = 1;
inline constexpr int kFrameDouble = 2;
inline constexpr int kFrameDoubleSides = 3;
inline constexpr int kFrameDoubleTops = 4;

// DrawWindow effects: bit 0 explodes from the centre; 2 or more casts a shadow.
inline constexpr int kEffectExplode = 1;
inline constexpr int kEffectShadow = 2;

// The text at row, centred on column 40, in colour; then a new line.
void PrintCentred(Pc& pc, std::string_view text, int row, int colour);
// The text with a blank either side, in an exploding grey single frame centred on the row.
void ShowMessageBox(Pc& pc, std::string_view text, int row, int colour);
// Blanks rows top − 1 … bottom + 1 across the full width.
void ClearWorkArea(Pc& pc, int top, int bottom);
// A framed window written straight into the cells of page; left/right and top/bottom are the
// first and last interior columns and rows. The cursor does not move and nothing is clipped
// (cells outside the text memory are dropped).
void DrawWindow(Pc& pc, int left, int top, int right, int bottom, std::string_view title,
                int style, int effects, int foreground, int background, int page);
// The label followed by filled squares and 20 − filled blanks, then a new line.
void DrawGauge(Pc& pc, std::string_view label, int filled, int row, int column, int colour);
// The title banner on rows 1–7.
void ShowBanner(Pc& pc);

// Waits for one key.
platform::Key WaitKey(Pc& pc);
// Waits for one key and returns the last character of its code, upper-cased.
std::uint8_t ReadUpperKey(Pc& pc);
// Reads a line at the cursor with echo and Backspace (Esc empties it); Return ends it and the
// cursor goes to the next line. Text wider than the rest of the row scrolls within it.
std::string ReadLine(Pc& pc, std::size_t maxLength = 255);
// Reads a number typed at row, column 47: an empty line keeps value; otherwise the number the
// line begins with (0 for none), rounded half to even, limited to 0–200.
void ReadSettingField(Pc& pc, int row, int& value);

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

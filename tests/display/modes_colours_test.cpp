/*
 * Tests how DisplayAdapter sets video modes and works out colours. The mode tests check which
 * adapter kinds refuse which standard modes, and that a refused set leaves the mode, memory and
 * serial as they were. They also check that an accepted set resets size, plane access, cursor and
 * memory, and that extended sets clamp their size and keep the palette. The colour tests compare
 * the adapter's readings against kExpectedStandard: the two ways of reading a 6-bit palette code,
 * the per-mode meaning of a palette register, the mode 13h DAC and loading a DAC table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>

#include "display/display_adapter.h"
#include "platform/errors.h"

namespace huemill::display {

// Lets gtest print an Rgb6 in failure messages. Each level goes through int{} so it shows as a
// number.
std::ostream& operator<<(std::ostream& out, const Rgb6& c) {
  return out << "(" << int{c.red} << "," << int{c.green} << "," << int{c.blue} << ")";
}

namespace {

// The PC's sixteen default colours, written out independently of the code's tables.
constexpr std::array<Rgb6, 16> kExpectedStandard = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},  // 6 is brown
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// Returns true only when SetVideoMode throws a NumberedError, and then also expects that error's
// code to be kIllegalFunctionCall. Any other exception type passes through to the test.
bool Refuses(DisplayAdapter& display, int mode) {
  try {
    display.SetVideoMode(mode);
  } catch (const platform::NumberedError& error) {
    EXPECT_EQ(error.code(), platform::kIllegalFunctionCall) << "mode " << mode;
    return true;
  }
  return false;
}

// Each row lists, in kModes order, which of the six standard modes that adapter kind must refuse.
// For example, EGA accepts 03h to 10h but refuses 12h and 13h.
TEST(Modes, EachCardRefusesTheModesItLacks) {
  struct Case {
    AdapterKind kind;
    std::array<bool, 6> refused;  // modes 03h, 0Dh, 0Eh, 10h, 12h, 13h
  };
  constexpr std::array<int, 6> kModes = {0x03, 0x0D, 0x0E, 0x10, 0x12, 0x13};
  const Case cases[] = {
      {AdapterKind::Vga, {false, false, false, false, false, false}},
      {AdapterKind::Ega, {false, false, false, false, true, true}},
      {AdapterKind::Cga, {false, true, true, true, true, true}},
      {AdapterKind::Mono, {false, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    for (std::size_t m = 0; m < kModes.size(); ++m) {
      // A fresh adapter for every mode, so each attempt starts from the adapter's starting mode.
      // The refused branch expects that starting mode to be kModeText80.
      DisplayAdapter display(c.kind);
      // Marks the first text byte, so a refused set can be shown to leave text memory untouched.
      display.PokeText(0, 'Q');
      const std::uint32_t serial = display.ModeSerial();
      const bool refused = Refuses(display, kModes[m]);
      EXPECT_EQ(refused, c.refused[m]) << "card " << int(c.kind) << " mode " << kModes[m];
      if (refused) {  // a refused mode set changes nothing
        EXPECT_EQ(display.ModeNumber(), kModeText80);
        // The serial counts successful mode sets, one each. An unchanged serial is how a caller
        // can tell that nothing was redone.
        EXPECT_EQ(display.ModeSerial(), serial);
        EXPECT_EQ(display.PeekText(0), 'Q');
      } else {
        EXPECT_EQ(display.ModeNumber(), kModes[m]);
        EXPECT_EQ(display.ModeSerial(), serial + 1);
      }
    }
  }
  EXPECT_TRUE(DisplayAdapter(AdapterKind::Mono).IsMonochromeDisplay());
  EXPECT_FALSE(DisplayAdapter(AdapterKind::Ega).IsMonochromeDisplay());
}

// Dirties every piece of state a mode set should reset, then sets the same mode again. Re-entering
// the current mode must still reset everything, and the serial still rises by one.
TEST(Modes, ModeSetResetsSizeMemoryAndPlaneState) {
  struct Case {
    int mode;
    ModeKind kind;
    int width;
    int height;
    int bytesPerRow;
  };
  const Case cases[] = {
      {0x0D, ModeKind::Planar200Lines, 320, 200, 40},
      {0x0E, ModeKind::Planar200Lines, 640, 200, 80},
      {0x10, ModeKind::Planar350Lines, 640, 350, 80},
      {0x12, ModeKind::PlanarDac, 640, 480, 80},
  };
  for (const Case& c : cases) {
    DisplayAdapter display;
    display.SetVideoMode(c.mode);
    display.FillRectangle(0, 0, 10, 10, 15);
    display.SelectPlanes(3, 2);
    display.WritePixel(1, 1, 0);
    display.SetBytesPerRow(7);
    display.Locate(5, 9);
    display.PrintString("X");
    const std::uint32_t serial = display.ModeSerial();

    display.SetVideoMode(c.mode);
    EXPECT_EQ(display.CurrentModeKind(), c.kind) << "mode " << c.mode;
    EXPECT_TRUE(display.IsPlanarMode()) << "mode " << c.mode;
    EXPECT_EQ(display.Width(), c.width) << "mode " << c.mode;
    EXPECT_EQ(display.Height(), c.height) << "mode " << c.mode;
    // Bytes per row is the width in 8-pixel bytes, for example 320 ÷ 8 = 40. The SetBytesPerRow(7)
    // made before the second set does not survive it.
    EXPECT_EQ(display.BytesPerRow(), c.bytesPerRow) << "mode " << c.mode;
    EXPECT_EQ(display.WriteMask(), 15) << "mode " << c.mode;
    EXPECT_EQ(display.ReadPlane(), 0) << "mode " << c.mode;
    EXPECT_EQ(display.WriteMode(), 0) << "mode " << c.mode;
    EXPECT_EQ(display.BitMask(), 0xFF) << "mode " << c.mode;
    // The cursor returns to row 1, column 1, and the cell at (5, 9) that PrintString wrote is
    // blank again with attribute 0.
    EXPECT_EQ(display.CursorRow(), 1) << "mode " << c.mode;
    EXPECT_EQ(display.CursorColumn(), 1) << "mode " << c.mode;
    EXPECT_EQ(display.ModeSerial(), serial + 1) << "mode " << c.mode;
    EXPECT_EQ(display.CellAt(5, 9), (TextCell{' ', 0})) << "mode " << c.mode;
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(std::ranges::count(display.Plane(n), 0), kPlaneBytes)
          << "mode " << c.mode << " plane " << n;
    }
  }
}

// Entering text mode rewrites all of text memory as blank cells: a space at each even offset and
// attribute 07h at each odd one. This wipes the pokes made while in the graphics mode.
TEST(Modes, TextModeFillsItsMemoryWithGreyBlanks) {
  DisplayAdapter display;
  display.SetVideoMode(kModeVga640x480);
  display.PokeText(100, 'Z');
  display.PokeText(32767, 0x4F);
  display.SetVideoMode(kModeText80);
  EXPECT_TRUE(display.IsTextMode());
  EXPECT_EQ(display.TextColumns(), 80);
  EXPECT_EQ(display.TextRows(), 25);
  for (int offset = 0; offset < kTextMemoryBytes; ++offset) {
    ASSERT_EQ(display.PeekText(offset), offset % 2 == 0 ? ' ' : 0x07) << "offset " << offset;
  }
}

// Linear memory is cleared on entering mode 13h, not only on leaving it. Bytes filled before a
// detour through text mode are all 0 again after returning.
TEST(Modes, EnteringModeThirteenClearsLinearMemory) {
  DisplayAdapter display;
  display.SetVideoMode(kModeVga320x200x256);
  std::ranges::fill(display.LinearMemory(), 0xAB);
  display.SetVideoMode(kModeText80);
  display.SetVideoMode(kModeVga320x200x256);
  EXPECT_EQ(display.CurrentModeKind(), ModeKind::Linear256);
  EXPECT_EQ(std::ranges::count(display.LinearMemory(), 0), kLinearBytes);
}

// SetExtendedMode ignores the adapter kind and does not reset the palette registers. Its width and
// height are clamped, with 0 raised to 1 and 5000 lowered to 2048 in the second call. An 800-pixel
// width gives 800 ÷ 8 = 100 bytes per row.
TEST(Modes, ExtendedModesKeepThePaletteAndClampTheirSize) {
  DisplayAdapter display(AdapterKind::Cga);  // extended mode sets never fail
  display.SetPaletteRegister(3, 0x2A);
  display.SetExtendedMode(ExtendedEntry::Everex, 0x70, 800, 600);
  EXPECT_EQ(display.ModeNumber(), 0x70);
  EXPECT_EQ(display.CurrentModeKind(), ModeKind::Planar350Lines);
  EXPECT_EQ(display.Width(), 800);
  EXPECT_EQ(display.Height(), 600);
  EXPECT_EQ(display.BytesPerRow(), 100);
  EXPECT_EQ(display.PaletteRegister(3), 0x2A);

  display.SetExtendedMode(ExtendedEntry::Bios, 0x61, 0, 5000);
  EXPECT_EQ(display.Width(), 1);
  EXPECT_EQ(display.Height(), 2048);

  // A non-standard number through SetVideoMode: an extended mode of the current size.
  DisplayAdapter vga;
  vga.SetVideoMode(kModeVga640x480);
  // 29h is not one of the standard modes. SetVideoMode then keeps the current 640 × 480 size and
  // reports the extended mode kind Planar350Lines.
  vga.SetVideoMode(0x29);
  EXPECT_EQ(vga.ModeNumber(), 0x29);
  EXPECT_EQ(vga.CurrentModeKind(), ModeKind::Planar350Lines);
  EXPECT_EQ(vga.Width(), 640);
  EXPECT_EQ(vga.Height(), 480);
}

TEST(Modes, LaboratoryGridHasEightPixelCells) {
  DisplayAdapter display;
  display.SetVideoMode(kModeEga640x350);
  EXPECT_EQ(display.TextColumns(), 80);
  EXPECT_EQ(display.TextRows(), 25);
  // Forty-three rows of 8-pixel cells take 344 of the 350 lines. The column count stays at 80.
  display.SetTextGrid(80, 43);
  EXPECT_EQ(display.TextRows(), 43);
  EXPECT_EQ(display.CellHeight(), 8);
}

TEST(Colours, FreeColourRules) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(StandardColour(i), kExpectedStandard[i]) << "colour " << i;
  }
  struct Case {
    std::uint8_t code;
    Rgb6 ega;         // rgbRGB reading
    Rgb6 twoHundred;  // 200-line reading
  };
  // The code is read two ways. EgaCodeColour treats bits 0–2 as B, G, R worth 42 and bits 3–5 as
  // b, g, r worth 21. For 14h, bit 2 gives red 42 and bit 4 gives green 21, so (42, 21, 0).
  // TwoHundredLineColour takes bits 0–2 the same way and adds 21 to all three levels for bit 4.
  // The same 14h therefore becomes (63, 21, 21), and 20h, with only bit 5, becomes black.
  const Case cases[] = {
      {0x38, {21, 21, 21}, {21, 21, 21}},  // 200 lines: bits 3 and 5 ignored, bit 4 intensifies
      {0x3F, {63, 63, 63}, {63, 63, 63}}, {0x07, {42, 42, 42}, {42, 42, 42}},
      {0x14, {42, 21, 0}, {63, 21, 21}},  {0x20, {21, 0, 0}, {0, 0, 0}},
      {0x09, {0, 0, 63}, {0, 0, 42}},     {0x12, {0, 63, 0}, {21, 63, 21}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EgaCodeColour(c.code), c.ega) << "code " << int{c.code};
    EXPECT_EQ(TwoHundredLineColour(c.code), c.twoHundred) << "code " << int{c.code};
  }
}

TEST(Colours, AttributesShowTheModeReadingOfTheirRegister) {
  struct Case {
    int mode;
    std::uint8_t code;  // stored in palette register 9
    Rgb6 expected;
  };
  // The mode decides the reading of the register. Mode 10h and text mode 03h use the EGA reading,
  // 0Dh and 0Eh use the 200-line reading, and in 12h the low bits of the register pick a DAC entry
  // instead.
  const Case cases[] = {
      {0x10, 0x38, {21, 21, 21}}, {0x10, 0x3F, {63, 63, 63}}, {0x0D, 0x38, {21, 21, 21}},
      {0x0D, 0x07, {42, 42, 42}}, {0x0E, 0x14, {63, 21, 21}}, {0x03, 0x14, {42, 21, 0}},
      {0x12, 0x06, {42, 21, 0}},  // selects DAC 6
      {0x12, 0x10, {0, 0, 0}},    // selects DAC 16, the black border
  };
  for (const Case& c : cases) {
    DisplayAdapter display;
    display.SetVideoMode(c.mode);
    display.SetPaletteRegister(9, c.code);
    EXPECT_EQ(display.AttributeColour(9), c.expected)
        << "mode " << c.mode << " code " << int{c.code};
  }
}

TEST(Colours, ModeDefaultsShowTheStandardColours) {
  // In these three modes the default registers and DAC reproduce the sixteen standard colours
  // exactly.
  for (const int mode : {0x03, 0x10, 0x12}) {
    DisplayAdapter display;
    display.SetVideoMode(mode);
    for (int a = 0; a < 16; ++a) {
      EXPECT_EQ(display.AttributeColour(a), kExpectedStandard[a]) << "mode " << mode << " " << a;
    }
  }
  DisplayAdapter twoHundred;
  twoHundred.SetVideoMode(0x0D);
  for (int a = 0; a < 16; ++a) {
    Rgb6 want = kExpectedStandard[a];
    // Attribute 6 comes out brown (42, 21, 0) only under the EGA reading. Under the 200-line rule
    // the same default code has no green-halving bit, so it shows as (42, 42, 0).
    if (a == 6) want = {42, 42, 0};  // no brown in the 200-line rule
    EXPECT_EQ(twoHundred.AttributeColour(a), want) << "attribute " << a;
  }
  DisplayAdapter vga;
  vga.SetVideoMode(kModeVga640x480);
  // Mode 12h starts with each palette register pointing at the DAC entry of its own number. This
  // identity is what lets DacWriteInModeTwelveChangesOneAttribute change one attribute at a time.
  for (int a = 0; a < 16; ++a) EXPECT_EQ(vga.PaletteRegister(a), a);
  EXPECT_EQ(vga.DacRegister(16), (Rgb6{0, 0, 0}));
}

// After the sixteen standard colours, entries 16 to 31 form a grey ramp. It runs from black at 16
// to white at 31, with equal levels at each step and a strictly higher level than the step before.
TEST(Colours, ModeThirteenDacHasAGreyRamp) {
  DisplayAdapter display;
  display.SetVideoMode(kModeVga320x200x256);
  for (int v = 0; v < 16; ++v) {
    EXPECT_EQ(display.LinearColour(static_cast<std::uint8_t>(v)), kExpectedStandard[v]) << v;
  }
  EXPECT_EQ(display.LinearColour(16), (Rgb6{0, 0, 0}));
  EXPECT_EQ(display.LinearColour(31), (Rgb6{63, 63, 63}));
  for (int v = 17; v < 32; ++v) {
    const Rgb6 c = display.LinearColour(static_cast<std::uint8_t>(v));
    const Rgb6 previous = display.LinearColour(static_cast<std::uint8_t>(v - 1));
    EXPECT_TRUE(c.red == c.green && c.green == c.blue) << v;
    EXPECT_GT(c.red, previous.red) << v;
  }
}

TEST(Colours, DacWriteInModeTwelveChangesOneAttribute) {
  DisplayAdapter display;
  display.SetVideoMode(kModeVga640x480);
  std::array<Rgb6, 16> before{};
  for (int a = 0; a < 16; ++a) before[a] = display.AttributeColour(a);
  // With identity palette registers, DAC entry 5 feeds only attribute 5. The other fifteen
  // attributes must read exactly as they did before the write.
  display.SetDacRegister(5, 1, 2, 3);
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(display.AttributeColour(a), (a == 5 ? Rgb6{1, 2, 3} : before[a]))
        << "attribute " << a;
  }
}

TEST(Colours, LoadDacTableColoursTheLinearMemory) {
  DisplayAdapter display;
  display.SetVideoMode(kModeVga320x200x256);
  // The table holds 256 entries of three levels each, so entry n starts at byte 3n. Zero bytes
  // make every entry not set below black.
  std::array<std::uint8_t, 768> table{};
  table[3] = 63;    // entry 1 = (63, 0, 0)
  table[6] = 0xFF;  // entry 2 = (255, 64, 127): levels keep their low six bits
  table[7] = 0x40;
  table[8] = 0x7F;
  table[765] = 10;  // entry 255
  display.LoadDacTable(table);
  std::ranges::fill(display.LinearMemory(), 1);
  EXPECT_EQ(display.LinearColour(display.LinearMemory()[31999]), (Rgb6{63, 0, 0}));
  EXPECT_EQ(display.AttributeColour(1), (Rgb6{63, 0, 0}));
  // Entry 2 was written as FFh, 40h, 7Fh. Keeping the low six bits of each gives 63, 0 and 63.
  EXPECT_EQ(display.LinearColour(2), (Rgb6{63, 0, 63}));
  // Entry 255 is the last one, taken from bytes 765–767.
  EXPECT_EQ(display.LinearColour(255), (Rgb6{10, 0, 0}));
  EXPECT_EQ(display.LinearColour(0), (Rgb6{0, 0, 0}));
}

}  // namespace
}  // namespace huemill::display

// The emulated EGA/VGA display adapter: video modes, palette and DAC registers, the 256-colour
// memory, the four bit planes with their access state, and the text screen's cells and cursor.
// The program touches the display only through this class; a host presents its state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace huemill::display {

// The emulated card.
enum class AdapterKind : std::uint8_t {
  Vga,   // every mode
  Ega,   // no 640 × 480 (12h) and no 256-colour mode (13h)
  Mono,  // a monochrome display
  Cga,   // no 16- or 256-colour graphics mode at all
};

// Standard BIOS mode numbers.
inline constexpr int kModeText80 = 0x03;
inline constexpr int kModeEga320x200 = 0x0D;
inline constexpr int kModeEga640x200 = 0x0E;
inline constexpr int kModeEga640x350 = 0x10;
inline constexpr int kModeVga640x480 = 0x12;
inline constexpr int kModeVga320x200x256 = 0x13;

// How a mode keeps its picture and turns attributes into colours.
enum class ModeKind : std::uint8_t {
  Text,            // 80 × 25 cells of character and attribute
  Planar200Lines,  // 0Dh, 0Eh: palette codes read as the 200-line colours
  Planar350Lines,  // 10h and the extended modes: palette codes read as rgbRGB
  PlanarDac,       // 12h: palette registers select DAC registers
  Linear256,       // 13h: a byte selects a DAC register
};

// How an extended mode is entered on the PC (kept for the record; the emulation is the same).
enum class ExtendedEntry : std::uint8_t { Bios, Everex, Video7 };

// A colour as the adapter's registers hold it.
struct Rgb6 {
  std::uint8_t red = 0;    // 0–63
  std::uint8_t green = 0;  // 0–63
  std::uint8_t blue = 0;   // 0–63
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// One cell of a text screen.
struct TextCell {
  std::uint8_t character = ' ';  // code page 437
  std::uint8_t attribute = 0;    // bits 0–3 foreground, 4–6 background, 7 blink
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// RestoreRectangle's combine rule.
enum class Combine : std::uint8_t { Replace, And };

inline constexpr int kLinearBytes = 64000;
inline constexpr int kPlaneBytes = 65536;
inline constexpr int kTextMemoryBytes = 32768;  // eight pages of 4096 bytes
inline constexpr int kTextPageBytes = 4096;
inline constexpr int kMaxScreenSide = 2048;  // the largest user-defined screen side
inline constexpr int kMaxTextColumns = 256;
inline constexpr int kMaxTextRows = 256;

class DisplayAdapter {
 public:
  explicit DisplayAdapter(AdapterKind kind = AdapterKind::Vga);

  AdapterKind Kind() const { return kind_; }

  // ---- Modes and colour registers ----

  // Enters a standard mode and clears its memory; palette and DAC registers take the mode's
  // defaults. Raises error 5 for a standard graphics mode this card lacks, changing nothing.
  // Any other number is taken as an extended mode of the current size (no failure, as on the
  // PC). Every mode set also resets the plane-access state, clears the record of graphics text,
  // homes the cursor and counts in ModeSerial.
  void SetVideoMode(int modeNumber);
  // Enters a card-specific 16-colour mode of the given size (clamped to 1–2048 a side).
  // Never fails. Palette registers keep their values (the program enters 10h first).
  void SetExtendedMode(ExtendedEntry entry, int modeNumber, int width, int height);
  // The cell grid of the current mode (each side clamped to 1–256); in mode 10h 80 × 43 cells of
  // 8 × 8 pixels. A graphics cell is Height() ÷ rows pixels high. Memory is not cleared; the
  // cursor is kept inside the new grid.
  void SetTextGrid(int columns, int rows);
  bool IsMonochromeDisplay() const { return kind_ == AdapterKind::Mono; }

  int ModeNumber() const { return modeNumber_; }
  ModeKind CurrentModeKind() const { return modeKind_; }
  bool IsTextMode() const { return modeKind_ == ModeKind::Text; }
  bool IsPlanarMode() const;
  int Width() const { return width_; }    // pixels (text mode: 640)
  int Height() const { return height_; }  // pixels (text mode: 400)
  int TextColumns() const { return textColumns_; }
  int TextRows() const { return textRows_; }
  // Pixel height of one text cell in a graphics mode.
  int CellHeight() const { return cellHeight_; }

  // Registers hold 6 bits: codes and levels are masked to 0–63.
  void SetPaletteRegister(int attribute, std::uint8_t code);
  std::uint8_t PaletteRegister(int attribute) const { return paletteRegisters_[attribute & 15]; }
  void SetDacRegister(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  Rgb6 DacRegister(int index) const { return dac_[index & 255]; }
  // DAC registers 0–255 from 768 bytes of consecutive (red, green, blue) levels.
  void LoadDacTable(std::span<const std::uint8_t, 768> table);

  // The colour a pixel or text cell of the attribute shows in the current mode.
  Rgb6 AttributeColour(int attribute) const;
  // The colour a byte of the 256-colour memory shows.
  Rgb6 LinearColour(std::uint8_t value) const { return dac_[value]; }

  // The display memory of mode 13h: 320 × 200 bytes, row-major.
  std::span<std::uint8_t, kLinearBytes> LinearMemory() { return linear_; }
  std::span<const std::uint8_t, kLinearBytes> LinearMemory() const { return linear_; }

  // ---- The four bit planes ----

  // The row pitch in bytes (clamped to 0–65536); a mode set makes it Width() ÷ 8.
  void SetBytesPerRow(int count);
  int BytesPerRow() const { return bytesPerRow_; }
  // Sets the write mask and read plane; write mode 0, bit mask FFh.
  void SelectPlanes(int writeMask, int readPlane);
  int WriteMask() const { return writeMask_; }
  int ReadPlane() const { return readPlane_; }
  int WriteMode() const { return writeMode_; }
  std::uint8_t BitMask() const { return bitMask_; }
  // The byte at the offset (taken mod 65536) of the read plane.
  std::uint8_t ReadPlaneByte(int offset) const {
    return planes_[readPlane_][static_cast<unsigned>(offset) & kOffsetMask];
  }
  // Stores the byte at the offset (taken mod 65536) in every plane of the write mask.
  void WritePlaneByte(int offset, std::uint8_t value) {
    const unsigned at = static_cast<unsigned>(offset) & kOffsetMask;
    for (int n = 0; n < 4; ++n) {
      if (writeMask_ & (1 << n)) planes_[n][at] = value;
    }
  }
  // Zeroes offsets 0 … 65534 of every plane in the write mask; byte 65535 is kept.
  void ClearSelectedPlanes();
  // 8 × plane 3 + 4 × plane 2 + 2 × plane 1 + plane 0 at the pixel; read plane becomes 0.
  int ReadPixel(int x, int y) {
    readPlane_ = 0;
    return PixelAt(x, y);
  }
  // Sets the pixel's bit in every plane of the write mask to that bit of the attribute. Leaves
  // write mode 2 and the bit mask at the pixel's bit until the next SelectPlanes.
  void WritePixel(int x, int y, int attribute) {
    const int at = PixelOffset(x, y);
    const std::uint8_t bit = PixelBit(x);
    for (int n = 0; n < 4; ++n) {
      if (!(writeMask_ & (1 << n))) continue;
      std::uint8_t& byte = planes_[n][at];
      byte = (attribute & (1 << n)) ? (byte | bit) : (byte & ~bit);
    }
    writeMode_ = 2;
    bitMask_ = bit;
  }
  // The pixel's attribute without touching any state (for hosts and tests).
  int PixelAt(int x, int y) const {
    const int at = PixelOffset(x, y);
    const std::uint8_t bit = PixelBit(x);
    return ((planes_[3][at] & bit) ? 8 : 0) | ((planes_[2][at] & bit) ? 4 : 0) |
           ((planes_[1][at] & bit) ? 2 : 0) | ((planes_[0][at] & bit) ? 1 : 0);
  }
  // The operations below write all four planes whatever SelectPlanes left, clip to the mode's
  // Width() × Height() and leave the plane-access state as it was.
  //
  // Every pixel of the rectangle, corners included, takes the attribute; corners in any order.
  void FillRectangle(int x1, int y1, int x2, int y2, int attribute);
  // Fills the 4-connected area around (x, y) up to pixels of the attribute (the attribute is its
  // own border). Terminates on any screen, also where a wrapping user mode aliases rows.
  void FloodFill(int x, int y, int attribute);
  // Copies the rectangle (corners in any order, all four planes; pixels off the screen read as 0)
  // into block; returns the bytes used, or 0 when the block is too small. Layout:
  //   bytes 0–1  width, 16-bit little-endian
  //   bytes 2–3  height, 16-bit little-endian
  //   then per row, top first: plane 0's packed bytes, then planes 1, 2 and 3; each plane row is
  //   ⌈width ÷ 8⌉ bytes, the row's leftmost pixel in bit 7 of its first byte, unused bits 0.
  std::size_t SaveRectangle(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block) const;
  // The block size for a rectangle; 0 when a side is outside 1–65535.
  static std::size_t RectangleBlockBytes(int width, int height);
  // Puts a saved block back with its top-left corner at (x, y). A block shorter than its header
  // announces is ignored as a whole.
  void RestoreRectangle(int x, int y, std::span<const std::uint8_t> block, Combine combine);
  // Direct plane storage for the renderer, the writers and the hosts (offsets wrap at 65536).
  std::span<std::uint8_t, kPlaneBytes> Plane(int n) { return planes_[n & 3]; }
  std::span<const std::uint8_t, kPlaneBytes> Plane(int n) const { return planes_[n & 3]; }
  // The byte offset of a pixel within a plane: (y × bytesPerRow + x ÷ 8) mod 65536. Unsigned
  // arithmetic wraps modulo 2^32, a multiple of 65536, so any coordinates give the right offset.
  int PixelOffset(int x, int y) const {
    return static_cast<int>((static_cast<unsigned>(y) * static_cast<unsigned>(bytesPerRow_) +
                             static_cast<unsigned>(x >> 3)) &
                            kOffsetMask);
  }
  // The pixel's bit within its byte: the leftmost pixel is bit 7.
  static std::uint8_t PixelBit(int x) { return static_cast<std::uint8_t>(0x80u >> (x & 7)); }

  // ---- Text ----

  // Foreground colour for later text: 0–15, or 16–31 for blinking (text mode).
  void SetTextColour(int foreground);
  void SetTextBackground(int background);
  int TextForeground() const { return foreground_; }
  int TextBackground() const { return background_; }
  // The attribute byte text is written in (text mode).
  std::uint8_t TextAttribute() const;
  // Moves the cursor (1-based row and column of the current grid, clamped into it).
  void Locate(int row, int column);
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }
  // Writes code-page-437 text at the cursor in the text colours (every byte is a glyph; there
  // are no control characters); the cursor moves on and, after the last column, goes to column 1
  // of the next row. In text mode page 0 scrolls up a row when the cursor leaves the last row. In
  // a graphics mode each character is drawn into all four planes (mode 13h: into the linear
  // memory) as foreground on attribute 0, clipped to the screen, and recorded for CellAt; there
  // the picture never scrolls and the cursor stays on the last row.
  void PrintString(std::string_view text);
  // Moves the cursor to column 1 of the next row (scrolling at the bottom in text mode).
  void NewLine();
  // PrintString at a cell.
  void PrintText(int row, int column, std::string_view text);

  // Direct access to the colour text memory (B800h): cell (row, column) of page p is the byte
  // pair at p × 4096 + ((row − 1) × columns + (column − 1)) × 2. Writes outside are dropped.
  void PokeText(int offset, std::uint8_t value);
  std::uint8_t PeekText(int offset) const;
  // Writes one cell of a page directly (character, then attribute), the cursor untouched. A
  // cell outside the text memory is dropped.
  void PutCell(int page, int row, int column, std::uint8_t character, std::uint8_t attribute);
  // Writes only the attribute of a cell, as PutCell places it.
  void SetCellAttribute(int page, int row, int column, std::uint8_t attribute);

  // What the screen shows at a cell: the text memory in text mode, or the text drawn with
  // PrintString/PrintText since the last mode set in a graphics mode (attribute = foreground).
  TextCell CellAt(int row, int column) const;

  // Font for text drawn into graphics modes: 256 glyphs of 8 rows, bit 7 the leftmost pixel.
  void SetGraphicsFont(std::span<const std::uint8_t, 2048> glyphs);

  // Counts every change of mode (and of the grid in text mode), so a host knows when to resize.
  std::uint32_t ModeSerial() const { return modeSerial_; }

 private:
  static constexpr unsigned kOffsetMask = kPlaneBytes - 1;

  void EnterMode(int number, ModeKind kind, int width, int height, int columns, int rows);
  // The text-memory offset of a cell of a page in the current grid; -1 outside the memory.
  int CellOffset(int page, int row, int column) const;
  void ScrollUp();
  void AdvanceCursor();
  void DrawGlyph(int row, int column, std::uint8_t character, int foreground);
  // Sets the pixels x1 … x2 (inside the screen, x1 ≤ x2) of row y to the attribute.
  void FillSpan(int y, int x1, int x2, int attribute);
  void SetPixelAllPlanes(int x, int y, int attribute) {
    const int at = PixelOffset(x, y);
    const std::uint8_t bit = PixelBit(x);
    for (int n = 0; n < 4; ++n) {
      std::uint8_t& byte = planes_[n][at];
      byte = (attribute & (1 << n)) ? (byte | bit) : (byte & ~bit);
    }
  }

  AdapterKind kind_;
  int modeNumber_ = kModeText80;
  ModeKind modeKind_ = ModeKind::Text;
  int width_ = 640;
  int height_ = 400;
  int textColumns_ = 80;
  int textRows_ = 25;
  int cellHeight_ = 16;
  ExtendedEntry extendedEntry_ = ExtendedEntry::Bios;
  std::uint32_t modeSerial_ = 0;

  std::array<std::uint8_t, 16> paletteRegisters_{};
  std::array<Rgb6, 256> dac_{};
  std::array<std::uint8_t, kLinearBytes> linear_{};

  std::array<std::array<std::uint8_t, kPlaneBytes>, 4> planes_{};
  int bytesPerRow_ = 80;
  int writeMask_ = 15;
  int readPlane_ = 0;
  int writeMode_ = 0;
  std::uint8_t bitMask_ = 0xFF;

  std::array<std::uint8_t, kTextMemoryBytes> textMemory_{};
  // Cells drawn in graphics modes, row-major with kMaxTextColumns cells a row.
  std::array<TextCell, kMaxTextColumns * kMaxTextRows> graphicsText_{};
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  std::array<std::uint8_t, 2048> graphicsFont_{};
};

// The standard 16 colours (levels 0, 21, 42, 63) as a PC shows attributes 0–15 by default.
Rgb6 StandardColour(int index);
// The colour of a 6-bit rgbRGB palette code (350-line and extended modes, text mode).
Rgb6 EgaCodeColour(std::uint8_t code);
// The colour of a palette code in the 200-line modes (bits 0–2 at 42, bit 4 adds 21).
Rgb6 TwoHundredLineColour(std::uint8_t code);

}  // namespace huemill::display

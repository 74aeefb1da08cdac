/*
 * Emulates a PC display adapter's memory and colour registers: a text buffer of character and
 * attribute byte pairs, four bit planes, one byte-per-pixel buffer, 16 palette registers and a
 * 256-entry DAC of 6-bit RGB. SetVideoMode finds a mode in the standard table, checks that the
 * card kind can show it, and resets the palette registers and DAC. EnterMode then clears only the
 * memory of the new mode's kind, resets plane selection, text grid and cursor, and bumps
 * modeSerial_. AttributeColour turns an attribute into RGB by the rule of the current mode kind.
 * Drawing works on the planes through PixelAt and PixelOffset, and text goes either into text
 * memory or, in graphics modes, into drawn glyphs recorded in the graphicsText_ shadow.
 */
#include "display/display_adapter.h"

#include <algorithm>
#include <vector>

#include "platform/errors.h"

namespace huemill::display {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kBlankAttribute = 0x07;  // grey on black: what a cleared text screen holds

// Palette register defaults: attribute n shows standard colour n under each mode's colour rule.
constexpr std::array<std::uint8_t, 16> kEgaCodePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// Used by the 200-line modes, where bit 4 (10h) means intensity: attribute 9 holds 11h, which
// TwoHundredLineColour turns into (21, 21, 63).
constexpr std::array<std::uint8_t, 16> kTwoHundredLinePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// In PlanarDac and Linear256 modes an attribute selects DAC entry n directly through this palette.
constexpr std::array<std::uint8_t, 16> kIdentityPalette = {0, 1, 2,  3,  4,  5,  6,  7,
                                                           8, 9, 10, 11, 12, 13, 14, 15};
// DAC 16–31 after a mode set: black to white in 16 steps (16 is also mode 12h's black border).
constexpr std::array<std::uint8_t, 16> kGreyRamp = {0,  5,  8,  11, 14, 17, 20, 24,
                                                    28, 32, 36, 40, 45, 50, 56, 63};

// One bit for each AdapterKind value; SetVideoMode tests a mode's cards field against 1 << kind_.
enum CardMask : std::uint8_t {
  kOnVga = 1 << static_cast<int>(AdapterKind::Vga),
  kOnEga = 1 << static_cast<int>(AdapterKind::Ega),
  kOnMono = 1 << static_cast<int>(AdapterKind::Mono),
  kOnCga = 1 << static_cast<int>(AdapterKind::Cga),
};

struct StandardMode {
  int number;
  ModeKind kind;
  int width;                                    // pixels
  int height;                                   // pixels
  int columns;                                  // text cells
  int rows;                                     // text cells
  std::uint8_t cards;                           // CardMask bits of the cards that show it
  const std::array<std::uint8_t, 16>* palette;  // palette register defaults
};

constexpr std::uint8_t kEveryCard = kOnVga | kOnEga | kOnMono | kOnCga;
// Mode numbers missing from this table still succeed in SetVideoMode, as a planar 350-line mode at
// the current size.
constexpr std::array<StandardMode, 6> kStandardModes = {{
    {kModeText80, ModeKind::Text, 640, 400, 80, 25, kEveryCard, &kEgaCodePalette},
    {kModeEga320x200, ModeKind::Planar200Lines, 320, 200, 40, 25, kOnVga | kOnEga,
     &kTwoHundredLinePalette},
    {kModeEga640x200, ModeKind::Planar200Lines, 640, 200, 80, 25, kOnVga | kOnEga,
     &kTwoHundredLinePalette},
    {kModeEga640x350, ModeKind::Planar350Lines, 640, 350, 80, 25, kOnVga | kOnEga,
     &kEgaCodePalette},
    {kModeVga640x480, ModeKind::PlanarDac, 640, 480, 80, 30, kOnVga, &kIdentityPalette},
    {kModeVga320x200x256, ModeKind::Linear256, 320, 200, 40, 25, kOnVga, &kIdentityPalette},
}};

// Cells of the extended modes are 8 × 16 pixels, as on the cards' BIOS text in those modes.
constexpr int kExtendedCellHeight = 16;
// Each glyph is 8 bytes, one per pixel row, bit 7 being the leftmost pixel; graphicsFont_ holds
// 256 such glyphs.
constexpr int kGlyphRows = 8;

std::uint8_t Level6(int bitSet, int level) {
  return static_cast<std::uint8_t>(bitSet ? level : 0);
}

}  // namespace

// The index wraps at 16, so 17 gives the colour of 1.
Rgb6 StandardColour(int index) {
  return EgaCodeColour(kEgaCodePalette[index & 15]);
}

// Bits 0–2 add 42 to blue, green and red, and bits 3–5 add 21, so each channel is 0, 21, 42 or 63.
// Code 14h gives (42, 21, 0), and 38h gives (21, 21, 21).
Rgb6 EgaCodeColour(std::uint8_t code) {
  return {static_cast<std::uint8_t>(Level6(code & 0x04, 42) + Level6(code & 0x20, 21)),
          static_cast<std::uint8_t>(Level6(code & 0x02, 42) + Level6(code & 0x10, 21)),
          static_cast<std::uint8_t>(Level6(code & 0x01, 42) + Level6(code & 0x08, 21))};
}

// Bit 4 adds 21 to all three channels at once, and bits 3 and 5 are ignored: 11h gives (21, 21,
// 63).
Rgb6 TwoHundredLineColour(std::uint8_t code) {
  const int intensity = (code & 0x10) ? 21 : 0;
  return {static_cast<std::uint8_t>(Level6(code & 0x04, 42) + intensity),
          static_cast<std::uint8_t>(Level6(code & 0x02, 42) + intensity),
          static_cast<std::uint8_t>(Level6(code & 0x01, 42) + intensity)};
}

// The text mode is on every card's mask, so this never raises an error, whatever the kind.
// EnterMode leaves modeSerial_ at 1, and it is set back to 0.
DisplayAdapter::DisplayAdapter(AdapterKind kind) : kind_(kind) {
  SetVideoMode(kModeText80);
  modeSerial_ = 0;  // the start-up state is not a change
}

// ---- Modes and colour registers ----

void DisplayAdapter::SetVideoMode(int modeNumber) {
  const auto mode = std::find_if(kStandardModes.begin(), kStandardModes.end(),
                                 [&](const StandardMode& m) { return m.number == modeNumber; });
  // The current width and height are kept, and the palette registers and DAC are left as they
  // were.
  if (mode == kStandardModes.end()) {
    EnterMode(modeNumber, ModeKind::Planar350Lines, width_, height_, 0, 0);
    return;
  }
  // A mode that the card kind cannot show raises kIllegalFunctionCall.
  if (!(mode->cards & (1 << static_cast<int>(kind_)))) {
    platform::RaiseError(platform::kIllegalFunctionCall);
  }
  paletteRegisters_ = *mode->palette;
  // DAC entries 0–15 get the standard colours, 16–31 the grey ramp, and 32–255 stay black.
  dac_ = {};
  for (int i = 0; i < 16; ++i) {
    dac_[i] = StandardColour(i);
    dac_[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
  }
  EnterMode(mode->number, mode->kind, mode->width, mode->height, mode->columns, mode->rows);
}

// Sizes are clamped to 1 … kMaxScreenSide. Palette registers and DAC keep their values, because
// only EnterMode runs.
void DisplayAdapter::SetExtendedMode(ExtendedEntry entry, int modeNumber, int width, int height) {
  extendedEntry_ = entry;
  EnterMode(modeNumber, ModeKind::Planar350Lines, std::clamp(width, 1, kMaxScreenSide),
            std::clamp(height, 1, kMaxScreenSide), 0, 0);
}

// columns and rows of 0 derive the grid from the size (extended modes).
void DisplayAdapter::EnterMode(int number, ModeKind kind, int width, int height, int columns,
                               int rows) {
  // Only the memory that the new kind uses is cleared, so for example text memory survives a
  // switch to a planar mode.
  modeNumber_ = number;
  modeKind_ = kind;
  width_ = width;
  height_ = height;
  switch (kind) {
    case ModeKind::Text:
      for (int i = 0; i < kTextMemoryBytes; i += 2) {
        textMemory_[i] = kBlank;
        textMemory_[i + 1] = kBlankAttribute;
      }
      break;
    case ModeKind::Linear256:
      linear_.fill(0);
      break;
    case ModeKind::Planar200Lines:
    case ModeKind::Planar350Lines:
    case ModeKind::PlanarDac:
      for (auto& plane : planes_) plane.fill(0);
      break;
  }
  // This truncates: a width of 644 gives 80 bytes per row.
  bytesPerRow_ = width / 8;
  // These are the same defaults that SelectPlanes sets: write all four planes, read plane 0.
  writeMask_ = 15;
  readPlane_ = 0;
  writeMode_ = 0;
  bitMask_ = 0xFF;
  graphicsText_.fill(TextCell{kBlank, 0});
  // Derived grid: 800 × 600 gives 100 columns and 600 / 16 = 37 rows before clamping. cellHeight_
  // is then 600 / 37 = 16, and 640 × 350 with 25 rows gives 14.
  if (columns == 0) {
    columns = width / 8;
    rows = height / kExtendedCellHeight;
  }
  textColumns_ = std::clamp(columns, 1, kMaxTextColumns);
  textRows_ = std::clamp(rows, 1, kMaxTextRows);
  cellHeight_ = std::max(1, height_ / textRows_);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  // Every entry counts as a change, including one into the mode already set.
  ++modeSerial_;
}

// Memory is not cleared. The cursor is pulled into the new grid, and the serial changes only in
// text mode.
void DisplayAdapter::SetTextGrid(int columns, int rows) {
  textColumns_ = std::clamp(columns, 1, kMaxTextColumns);
  textRows_ = std::clamp(rows, 1, kMaxTextRows);
  cellHeight_ = std::max(1, height_ / textRows_);
  cursorRow_ = std::min(cursorRow_, textRows_);
  cursorColumn_ = std::min(cursorColumn_, textColumns_);
  if (IsTextMode()) ++modeSerial_;
}

bool DisplayAdapter::IsPlanarMode() const {
  return modeKind_ == ModeKind::Planar200Lines || modeKind_ == ModeKind::Planar350Lines ||
         modeKind_ == ModeKind::PlanarDac;
}

void DisplayAdapter::SetPaletteRegister(int attribute, std::uint8_t code) {
  // Registers hold 6-bit codes, so in PlanarDac mode only DAC entries 0–63 are reachable through
  // them.
  paletteRegisters_[attribute & 15] = code & 63;
}

void DisplayAdapter::SetDacRegister(int index, std::uint8_t red, std::uint8_t green,
                                    std::uint8_t blue) {
  // The index wraps at 256 and each component keeps its low 6 bits: 255 becomes 63 and 64 becomes
  // 0.
  dac_[index & 255] = {static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
                       static_cast<std::uint8_t>(blue & 63)};
}

void DisplayAdapter::LoadDacTable(std::span<const std::uint8_t, 768> table) {
  // The table is read as 256 consecutive red, green, blue triples.
  for (int i = 0; i < 256; ++i) SetDacRegister(i, table[3 * i], table[3 * i + 1], table[3 * i + 2]);
}

// PlanarDac takes two steps, attribute to palette register to DAC entry, while Linear256 indexes
// the DAC directly and bypasses the registers.
Rgb6 DisplayAdapter::AttributeColour(int attribute) const {
  switch (modeKind_) {
    case ModeKind::Text:
    case ModeKind::Planar350Lines:
      return EgaCodeColour(paletteRegisters_[attribute & 15]);
    case ModeKind::Planar200Lines:
      return TwoHundredLineColour(paletteRegisters_[attribute & 15]);
    case ModeKind::PlanarDac:
      return dac_[paletteRegisters_[attribute & 15]];
    case ModeKind::Linear256:
      return dac_[attribute & 255];
  }
  return {};
}

// ---- The four bit planes ----

void DisplayAdapter::SetBytesPerRow(int count) {
  // This changes only the addressing stride; width_ and the text grid stay as they are.
  bytesPerRow_ = std::clamp(count, 0, kPlaneBytes);
}

void DisplayAdapter::SelectPlanes(int writeMask, int readPlane) {
  writeMask_ = writeMask & 15;
  readPlane_ = readPlane & 3;
  writeMode_ = 0;
  bitMask_ = 0xFF;
}

void DisplayAdapter::ClearSelectedPlanes() {
  for (int n = 0; n < 4; ++n) {
    if (writeMask_ & (1 << n)) std::fill(planes_[n].begin(), planes_[n].end() - 1, 0);
  }
}

// x1 … x2 are inclusive. For x1 = 3 and x2 = 12 the first byte gets mask 1Fh and the last byte
// (FFh << 3) cut to 8 bits, F8h. When both fall in one byte the masks combine: 2 … 5 gives 3Ch.
// All four planes are written, bit n of the attribute setting or clearing plane n, whatever
// writeMask_ holds. The offset wraps through kOffsetMask.
void DisplayAdapter::FillSpan(int y, int x1, int x2, int attribute) {
  const int firstByte = x1 >> 3;
  const int lastByte = x2 >> 3;
  const unsigned rowStart = static_cast<unsigned>(y) * static_cast<unsigned>(bytesPerRow_);
  for (int b = firstByte; b <= lastByte; ++b) {
    std::uint8_t mask = 0xFF;
    if (b == firstByte) mask &= static_cast<std::uint8_t>(0xFF >> (x1 & 7));
    if (b == lastByte) mask &= static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
    const unsigned at = (rowStart + static_cast<unsigned>(b)) & kOffsetMask;
    for (int n = 0; n < 4; ++n) {
      std::uint8_t& byte = planes_[n][at];
      byte = (attribute & (1 << n)) ? (byte | mask) : (byte & ~mask);
    }
  }
}

void DisplayAdapter::FillRectangle(int x1, int y1, int x2, int y2, int attribute) {
  // Corners may come in any order and are clipped to the screen. If top > bottom the loop simply
  // does not run.
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), height_ - 1);
  if (left > right) return;
  for (int y = top; y <= bottom; ++y) FillSpan(y, left, right, attribute);
}

// Scanline fill with an explicit stack of seeds. Each span filled turns at least one pixel of
// display memory into the attribute, and a filled pixel never changes back, so the number of
// spans is bounded by the memory's pixels even when rows alias one another: the fill ends.
void DisplayAdapter::FloodFill(int x, int y, int attribute) {
  // FillSpan writes only bits 0–3, so without this mask a value of 16 or more could never match a
  // filled pixel, and the termination argument above would not hold.
  attribute &= 15;
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  struct Seed {
    int x;
    int y;
  };
  std::vector<Seed> seeds;
  seeds.reserve(256);
  seeds.push_back({x, y});
  // Pushes one seed for every run of pixels not yet of the attribute in row sy, left … right.
  auto pushRuns = [&](int sy, int left, int right) {
    if (sy < 0 || sy >= height_) return;
    bool inRun = false;
    for (int sx = left; sx <= right; ++sx) {
      const bool open = PixelAt(sx, sy) != attribute;
      if (open && !inRun) seeds.push_back({sx, sy});
      inRun = open;
    }
  };
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    // An earlier span may already have covered this seed.
    if (PixelAt(seed.x, seed.y) == attribute) continue;
    int left = seed.x;
    while (left > 0 && PixelAt(left - 1, seed.y) != attribute) --left;
    int right = seed.x;
    while (right < width_ - 1 && PixelAt(right + 1, seed.y) != attribute) ++right;
    FillSpan(seed.y, left, right, attribute);
    // A gap in the run along the neighbouring row yields a separate seed, so regions that split
    // below or above the span are all reached.
    pushRuns(seed.y - 1, left, right);
    pushRuns(seed.y + 1, left, right);
  }
}

// The block is a 4-byte header, then for each row four planes of ceil(width / 8) bytes each. A
// width of 10 and a height of 3 give 4 + 3 × 8 = 28 bytes. A side outside 1 … 65535 yields 0.
std::size_t DisplayAdapter::RectangleBlockBytes(int width, int height) {
  if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF) return 0;
  const std::size_t rowBytes = 4 * ((static_cast<std::size_t>(width) + 7) / 8);
  return 4 + rowBytes * static_cast<std::size_t>(height);
}

std::size_t DisplayAdapter::SaveRectangle(int x1, int y1, int x2, int y2,
                                          std::span<std::uint8_t> block) const {
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  // The sides are computed in long long, so extreme corner values cannot overflow int before the
  // 65535 check.
  const long long wideWidth = static_cast<long long>(std::max(x1, x2)) - left + 1;
  const long long wideHeight = static_cast<long long>(std::max(y1, y2)) - top + 1;
  if (wideWidth > 0xFFFF || wideHeight > 0xFFFF) return 0;
  const int width = static_cast<int>(wideWidth);
  const int height = static_cast<int>(wideHeight);
  const std::size_t bytes = RectangleBlockBytes(width, height);
  // Returns 0 and writes nothing when the rectangle is too large or the block too short.
  if (bytes == 0 || block.size() < bytes) return 0;

  block[0] = static_cast<std::uint8_t>(width & 0xFF);
  block[1] = static_cast<std::uint8_t>(width >> 8);
  block[2] = static_cast<std::uint8_t>(height & 0xFF);
  block[3] = static_cast<std::uint8_t>(height >> 8);
  const std::size_t planeRowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  // Zeroing first means pixels outside the screen are saved as attribute 0.
  std::fill(block.begin() + 4, block.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  std::uint8_t* row = block.data() + 4;
  for (int r = 0; r < height; ++r, row += 4 * planeRowBytes) {
    const int y = top + r;
    if (y < 0 || y >= height_) continue;
    for (int i = 0; i < width; ++i) {
      const int x = left + i;
      if (x < 0 || x >= width_) continue;
      const int attribute = PixelAt(x, y);
      const std::uint8_t bit = PixelBit(i);
      for (int n = 0; n < 4; ++n) {
        // Within a row, plane n's bytes start at n × planeRowBytes.
        if (attribute & (1 << n)) row[n * planeRowBytes + (i >> 3)] |= bit;
      }
    }
  }
  return bytes;
}

void DisplayAdapter::RestoreRectangle(int x, int y, std::span<const std::uint8_t> block,
                                      Combine combine) {
  // The block must hold at least the size its own header states. Placement may start off screen;
  // each pixel is clipped, and the sums are formed in long long.
  if (block.size() < 4) return;
  const int width = block[0] | (block[1] << 8);
  const int height = block[2] | (block[3] << 8);
  const std::size_t bytes = RectangleBlockBytes(width, height);
  if (bytes == 0 || block.size() < bytes) return;

  const std::size_t planeRowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::uint8_t* row = block.data() + 4;
  for (int r = 0; r < height; ++r, row += 4 * planeRowBytes) {
    const long long ty = static_cast<long long>(y) + r;
    if (ty < 0 || ty >= height_) continue;
    for (int i = 0; i < width; ++i) {
      const long long tx = static_cast<long long>(x) + i;
      if (tx < 0 || tx >= width_) continue;
      const std::uint8_t bit = PixelBit(i);
      int attribute = 0;
      for (int n = 0; n < 4; ++n) {
        if (row[n * planeRowBytes + (i >> 3)] & bit) attribute |= 1 << n;
      }
      const int px = static_cast<int>(tx);
      const int py = static_cast<int>(ty);
      // Only Combine::And is special; any other value writes the saved attribute as it is.
      if (combine == Combine::And) attribute &= PixelAt(px, py);
      SetPixelAllPlanes(px, py, attribute);
    }
  }
}

// ---- Text ----

void DisplayAdapter::SetTextColour(int foreground) {
  // The 0 … 31 range keeps bit 4, which TextAttribute turns into the 80h bit: foreground 20 on
  // background 1 gives 94h.
  foreground_ = foreground & 31;
}

void DisplayAdapter::SetTextBackground(int background) {
  background_ = background & 7;
}

std::uint8_t DisplayAdapter::TextAttribute() const {
  return static_cast<std::uint8_t>(((background_ & 7) << 4) | ((foreground_ & 16) ? 0x80 : 0) |
                                   (foreground_ & 15));
}

void DisplayAdapter::Locate(int row, int column) {
  // Rows and columns are 1-based and clamped into the current grid.
  cursorRow_ = std::clamp(row, 1, textRows_);
  cursorColumn_ = std::clamp(column, 1, textColumns_);
}

void DisplayAdapter::PrintString(std::string_view text) {
  // Every byte is printed as a cell, including 10 and 13; line breaks come only from running past
  // the last column.
  for (const char c : text) {
    const auto character = static_cast<std::uint8_t>(c);
    if (IsTextMode()) {
      PutCell(0, cursorRow_, cursorColumn_, character, TextAttribute());
    } else {
      DrawGlyph(cursorRow_, cursorColumn_, character, foreground_ & 15);
    }
    AdvanceCursor();
  }
}

void DisplayAdapter::AdvanceCursor() {
  if (++cursorColumn_ > textColumns_) NewLine();
}

// At the bottom row of a graphics mode the cursor stays put, so later text overwrites that row.
void DisplayAdapter::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < textRows_) {
    ++cursorRow_;
  } else if (IsTextMode()) {
    ScrollUp();
  }
}

void DisplayAdapter::PrintText(int row, int column, std::string_view text) {
  Locate(row, column);
  PrintString(text);
}

// Page 0's grid moves up one row; the new bottom row is blank. Cells beyond the text memory
// (only with a grid larger than it) are left out.
void DisplayAdapter::ScrollUp() {
  // For 80 × 25: rowBytes 160, gridBytes 4000, moved 3840, and bytes 3840 … 3999 are blanked.
  const int rowBytes = textColumns_ * 2;
  const int gridBytes = std::min(rowBytes * textRows_, kTextMemoryBytes);
  const int moved = std::max(gridBytes - rowBytes, 0);
  std::copy(textMemory_.begin() + rowBytes, textMemory_.begin() + rowBytes + moved,
            textMemory_.begin());
  for (int i = moved; i + 1 < gridBytes; i += 2) {
    textMemory_[i] = kBlank;
    textMemory_[i + 1] = kBlankAttribute;
  }
}

void DisplayAdapter::DrawGlyph(int row, int column, std::uint8_t character, int foreground) {
  // The shadow is laid out kMaxTextColumns wide regardless of the grid, so CellAt can read back
  // what graphics modes printed.
  graphicsText_[(row - 1) * kMaxTextColumns + (column - 1)] = {
      character, static_cast<std::uint8_t>(foreground)};
  const int x0 = 8 * (column - 1);
  const int y0 = cellHeight_ * (row - 1);
  if (x0 >= width_ || y0 >= height_) return;
  const int visibleRows = std::min(kGlyphRows, height_ - y0);
  // Pixels right of the screen edge are kept: in a mode of odd width they alias the next row.
  const std::uint8_t visible = static_cast<std::uint8_t>(0xFF << std::max(0, 8 - (width_ - x0)));
  const std::uint8_t* glyph = &graphicsFont_[character * kGlyphRows];
  // Only 8 rows are drawn, even when cellHeight_ is larger; the rest of the cell keeps its pixels.
  for (int r = 0; r < visibleRows; ++r) {
    const int y = y0 + r;
    if (modeKind_ == ModeKind::Linear256) {
      for (int i = 0; i < 8 && x0 + i < width_; ++i) {
        linear_[y * width_ + x0 + i] =
            static_cast<std::uint8_t>((glyph[r] & (0x80 >> i)) ? foreground : 0);
      }
      continue;
    }
    const int at = PixelOffset(x0, y);
    for (int n = 0; n < 4; ++n) {
      const std::uint8_t ink = (foreground & (1 << n)) ? glyph[r] : 0;
      // Glyph bits take the foreground's planes, and every other visible bit is cleared, so the
      // background becomes attribute 0.
      planes_[n][at] = static_cast<std::uint8_t>((planes_[n][at] & ~visible) | (ink & visible));
    }
  }
}

void DisplayAdapter::PokeText(int offset, std::uint8_t value) {
  if (offset >= 0 && offset < kTextMemoryBytes) textMemory_[offset] = value;
}

std::uint8_t DisplayAdapter::PeekText(int offset) const {
  return (offset >= 0 && offset < kTextMemoryBytes) ? textMemory_[offset] : 0;
}

int DisplayAdapter::CellOffset(int page, int row, int column) const {
  // Page 0, row 2, column 3 on an 80-column grid gives (80 + 2) × 2 = 164. Column is not checked
  // against textColumns_, so a larger column lands in a later row. Offsets outside memory yield
  // -1.
  const long long offset =
      static_cast<long long>(page) * kTextPageBytes +
      ((static_cast<long long>(row) - 1) * textColumns_ + (static_cast<long long>(column) - 1)) * 2;
  return (offset < 0 || offset + 1 >= kTextMemoryBytes) ? -1 : static_cast<int>(offset);
}

void DisplayAdapter::PutCell(int page, int row, int column, std::uint8_t character,
                             std::uint8_t attribute) {
  const int offset = CellOffset(page, row, column);
  if (offset < 0) return;
  textMemory_[offset] = character;
  textMemory_[offset + 1] = attribute;
}

// Only the attribute byte changes; the character stays.
void DisplayAdapter::SetCellAttribute(int page, int row, int column, std::uint8_t attribute) {
  const int offset = CellOffset(page, row, column);
  if (offset >= 0) textMemory_[offset + 1] = attribute;
}

// Positions outside the grid read as blank. Text modes read page 0, and graphics modes read the
// glyph shadow.
TextCell DisplayAdapter::CellAt(int row, int column) const {
  if (row < 1 || row > textRows_ || column < 1 || column > textColumns_) return {kBlank, 0};
  if (!IsTextMode()) return graphicsText_[(row - 1) * kMaxTextColumns + (column - 1)];
  const int offset = ((row - 1) * textColumns_ + (column - 1)) * 2;
  if (offset + 1 >= kTextMemoryBytes) return {kBlank, 0};
  return {textMemory_[offset], textMemory_[offset + 1]};
}

void DisplayAdapter::SetGraphicsFont(std::span<const std::uint8_t, 2048> glyphs) {
  std::copy(glyphs.begin(), glyphs.end(), graphicsFont_.begin());
}

}  // namespace huemill::display

// The LZW decoder of GIF image data and the pixel writer that places its output into a
// 320 × 200 target area, pixel for pixel or through the resample maps. It knows nothing of GIF
// files beyond the data sub-blocks that follow an image's code-size byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/picture.h"
#include "platform/byte_streams.h"

namespace huemill::input {

inline constexpr std::size_t kColumnMapEntries = 2049;  // source columns 0 … 2048
inline constexpr std::size_t kRowMapEntries = 1025;     // source rows 0 … 1024
inline constexpr int kMapCopyEntries = 1024;            // what the decoder keeps of each map
inline constexpr std::size_t kReadBufferUsed = 61440;   // bytes of one fill from the file
inline constexpr int kMaxCodes = 4096;                  // 12-bit codes
inline constexpr int kMaxImageWidth = 65535;            // a 16-bit field

// The string table inside its storage. Every string is kept as its last 1–8 pixels (the tail)
// and the code of the string before them, whose length is a multiple of 8, so a string is
// written 8 pixels per step. A string is at most 4091 pixels long.
inline constexpr std::size_t kTailOffset = 0;  // 8 bytes per code, the tail's pixels first
// 32 bits per code: length in bits 0–11, the code before the tail in bits 12–23, the first
// pixel in bits 24–31.
inline constexpr std::size_t kShapeOffset = kTailOffset + 8 * kMaxCodes;
inline constexpr std::size_t kStringTableBytes = kShapeOffset + 4 * kMaxCodes;  // 49152

// Fills columnMap[i] = ⌊(i ÷ screenWidth) × 319⌋ for i = 0 … screenWidth and
// rowMap[i] = ⌊(i ÷ screenHeight) × 199⌋ for i = 0 … screenHeight (double precision, dividing
// first), as far as each map reaches. A side of 0 sets only entry 0, to 0. Other entries keep
// their values.
void BuildResampleMaps(int screenWidth, int screenHeight,
                       std::span<std::uint16_t, kColumnMapEntries> columnMap,
                       std::span<std::uint16_t, kRowMapEntries> rowMap);

// What the shell hears while a picture is read. Plain function pointers: the row hook runs
// inside the decoding loop and must stay cheap. Unset hooks are skipped.
struct DecodeHooks {
  void* context = nullptr;
  // A source row is complete and stored; targetRow (0–199) is the target row it went to.
  // Called at most once per source row, and only for rows that land in the target area.
  void (*rowDone)(void* context, int targetRow) = nullptr;
  // An image's local colour table has just been stored into the palette.
  void (*paletteChanged)(void* context, ConstPaletteSpan palette) = nullptr;
};

// Decodes one GIF image into the target area. Set up once per picture (target, and for
// resampling the maps), then DecodeImage. Writes nothing outside the target area, the string
// table and read buffer storage, and its own buffers, whatever the stream holds. An object
// holds about 80 KB of buffers: make one and keep it (static or on the heap); it never
// allocates.
class LzwDecoder {
 public:
  // Take entries 0 … 1023 of a map; source columns at or beyond screenWidth (rows at or beyond
  // screenHeight) lie outside the logical screen and are dropped when resampling.
  void LoadColumnMap(std::span<const std::uint16_t, kColumnMapEntries> columnMap, int screenWidth);
  void LoadRowMap(std::span<const std::uint16_t, kRowMapEntries> rowMap, int screenHeight);

  // Where DecodeImage works. directPlacement: the logical screen is exactly 320 × 200 and pixel
  // (x, y) goes to byte 320 × y + x; otherwise through the maps. stringTable needs at least
  // kStringTableBytes and readBuffer at least kReadBufferUsed bytes (error 5 otherwise).
  void SetDecodeTarget(FrameSpan target, bool directPlacement, std::span<std::uint8_t> stringTable,
                       std::span<std::uint8_t> readBuffer);

  void SetHooks(const DecodeHooks& hooks) { hooks_ = hooks; }
  const DecodeHooks& Hooks() const { return hooks_; }

  // Reads the data sub-blocks from source (positioned right after the code-size byte) and
  // writes the image's pixels into the target area, which is not cleared first. Reports
  // nothing: a code size outside 2 … 8 decodes nothing, and the end of the data, a corrupt code
  // or a failing read ends decoding with what was written kept. Decoding ends once the
  // image's width × height pixels are placed; the file is read in fills of kReadBufferUsed.
  void DecodeImage(platform::ByteSource& source, int codeSize, int left, int top, int width,
                   int height, bool interlaced);

 private:
  // Row walk: which source row comes next and where it lands.
  struct RowWalk {
    int left = 0;    // image left column on the logical screen
    int top = 0;     // image top row
    int bottom = 0;  // top + height
    bool interlaced = false;
    int y = 0;           // current source row (logical screen)
    int pass = 0;        // interlace pass 0–3
    int targetRow = -1;  // target row of y, -1 when its pixels are dropped
    int useful = 0;      // leading pixels of a row that can land in the target area
  };

  // Prepares the placement of the image's rows: which pixels of a row are stored where.
  void PlanColumns(int left, int width);
  int TargetRow(int y) const;
  // Stores the first count pixels of the row buffer in the current target row.
  void PlaceRow(int count);
  // The row is complete: store it, report it, and move to the next row. False when the image
  // is complete.
  bool FinishRow();
  // Refills the read buffer and strips the sub-block lengths from it, so the codes can be read
  // from contiguous data. Returns the data bytes now in the buffer; 0 at the end of the data.
  std::size_t FillData(platform::ByteSource& source);

  std::array<std::uint16_t, kMapCopyEntries> columnMap_{};
  std::array<std::uint16_t, kMapCopyEntries> rowMap_{};
  int mapColumns_ = 0;  // source columns the column map covers (0 … 1024)
  int mapRows_ = 0;     // source rows the row map covers (0 … 1024)

  std::uint8_t* target_ = nullptr;
  bool directPlacement_ = false;
  std::uint8_t* stringTable_ = nullptr;
  std::uint8_t* readBuffer_ = nullptr;
  DecodeHooks hooks_;

  // Sub-block state of the data in the read buffer.
  int blockLeft_ = 0;       // data bytes left in the current sub-block
  bool dataEnded_ = false;  // the zero-length block or the end of the file was met

  RowWalk walk_;
  // Resampled rows: the row-buffer index and target column of every pixel that is stored, in
  // increasing order (the first pixel that lands on each column).
  std::array<std::uint16_t, kMapCopyEntries> keptSource_{};
  std::array<std::uint16_t, kMapCopyEntries> keptColumn_{};
  int keptCount_ = 0;

  // Slack past the longest string: strings are written in 8-byte steps.
  static constexpr std::size_t kSlack = 16;
  // The current row's pixels from the image's left column on, and room for the string that
  // ends it. Every pixel is collected, useful or not: a branch per string costs more.
  std::array<std::uint8_t, kMaxImageWidth + kMaxCodes + kSlack> rowBuffer_{};
  // A string that runs past the end of its row is written here first.
  std::array<std::uint8_t, kMaxCodes + kSlack> pixelStack_{};
};

}  // namespace huemill::input

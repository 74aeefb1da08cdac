#include "separation/plane_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/display_adapter.h"
#include "separation/separation_tables.h"

namespace huemill::separation {
namespace {

constexpr int kLastSourceColumn = input::kFrameWidth - 1;
constexpr int kLastSourceRow = input::kFrameHeight - 1;
constexpr std::uint32_t kPlaneOffsetMask = display::kPlaneBytes - 1;

// The dither runs on bands of eight output rows at once, one row per lane of a 16-bit vector,
// each row eight pixels behind the row above. A pixel needs the errors of the three pixels
// above it (left, middle, right) and of the pixel on its left; with that lag they are all
// known, and the eight serial chains of error-to-the-right advance together. The lag of a
// whole byte keeps every lane's pixels byte-aligned: after eight steps each lane holds one
// complete plane byte of its row. Values are 16-bit as in the algorithm; with table values
// 0–255 and a threshold of 1–200 they stay within −252 … 451, so nothing overflows.
constexpr int kLanes = 8;
constexpr int kLag = 8;

using Lanes = std::int16_t __attribute__((vector_size(16)));
using UnsignedLanes = std::uint16_t __attribute__((vector_size(16)));
using ByteLanes = std::uint8_t __attribute__((vector_size(8)));

Lanes Splat(int value) {
  const auto v = static_cast<std::int16_t>(value);
  return Lanes{v, v, v, v, v, v, v, v};
}

// e ÷ 2^kShift truncated toward zero (the shares e × 8/16, e × 4/16 and e × 2/16 are e ÷ 2,
// e ÷ 4 and e ÷ 8): a negative e is raised by 2^kShift − 1, its top bits read as unsigned,
// before the arithmetic shift.
template <int kShift>
Lanes DivideTruncating(Lanes e) {
  const Lanes roundUp =
      reinterpret_cast<Lanes>(reinterpret_cast<UnsignedLanes>(e) >> (16 - kShift));
  return (e + roundUp) >> kShift;
}

// Each lane takes the value of the lane before it (the row above); lane 0 gets 0.
Lanes ShiftDownOneRow(Lanes v) {
  return __builtin_shufflevector(v, Lanes{}, 8, 0, 1, 2, 3, 4, 5, 6);
}

// The 8 × 8 transpose: rows[r][j] becomes the result's [j][r]. Interleaving 16-, 32- and 64-bit
// halves in three rounds.
std::array<Lanes, kLanes> Transpose(const std::array<Lanes, kLanes>& rows) {
  const auto low16 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  };
  const auto high16 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
  };
  const auto low32 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
  };
  const auto high32 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
  };
  const auto low64 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
  };
  const auto high64 = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
  };
  // Pairs of rows, then quadruples, each lane group holding one column.
  const Lanes a0 = low16(rows[0], rows[1]), a1 = high16(rows[0], rows[1]);
  const Lanes a2 = low16(rows[2], rows[3]), a3 = high16(rows[2], rows[3]);
  const Lanes a4 = low16(rows[4], rows[5]), a5 = high16(rows[4], rows[5]);
  const Lanes a6 = low16(rows[6], rows[7]), a7 = high16(rows[6], rows[7]);
  const Lanes b0 = low32(a0, a2), b1 = high32(a0, a2), b2 = low32(a1, a3), b3 = high32(a1, a3);
  const Lanes b4 = low32(a4, a6), b5 = high32(a4, a6), b6 = low32(a5, a7), b7 = high32(a5, a7);
  return {low64(b0, b4), high64(b0, b4), low64(b1, b5), high64(b1, b5),
          low64(b2, b6), high64(b2, b6), low64(b3, b7), high64(b3, b7)};
}

// Source rows sampled through the column map, so a source row that several output rows share
// is gathered once. A band needs at most eight rows plus the last one of the band before.
class SampledRows {
 public:
  static constexpr int kSlots = kLanes + 1;

  // columns: the column map for 8 × chunks entries.
  SampledRows(const std::uint8_t* frame, const std::uint16_t* columns, int chunks)
      : frame_(frame), columns_(columns), count_(8 * chunks) {}

  // The samples of a source row; rows are asked for in order, top to bottom.
  const std::uint8_t* Row(int sourceRow) {
    if (sourceRow == rows_[last_]) return slots_[last_].data();
    last_ = (last_ + 1) % kSlots;
    rows_[last_] = sourceRow;
    const std::uint8_t* source = frame_ + sourceRow * input::kFrameWidth;
    std::uint8_t* samples = slots_[last_].data();
    for (int x = 0; x < count_; ++x) samples[x] = source[columns_[x]];
    return samples;
  }

 private:
  const std::uint8_t* frame_;
  const std::uint16_t* columns_;
  int count_;
  int last_ = 0;
  std::array<int, kSlots> rows_{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<std::array<std::uint8_t, kMaxRenderSide>, kSlots> slots_;
};

// One band's fixed inputs.
struct Band {
  std::array<const std::uint8_t*, kLanes> samples;  // each lane's sampled source row
  std::array<std::uint32_t, kLanes> rowOffset;      // each lane's first byte in the plane
  Lanes rowValid;                                   // −1 for lanes whose row is below H
};

// Everything of one pass that does not change from band to band.
struct Pass {
  std::uint8_t* plane;
  int last;         // the last pixel dithered in a row, W − 3
  int lastChunk;    // the byte of that pixel
  Lanes threshold;  // T − 1 in every lane, so that "v ≥ T" is "v > T − 1"
};

// Rows of errors carried from one band to the next, indexed by column + kRowMargin: writes run
// up to a few chunks either side of the row.
constexpr int kRowMargin = 8 * kLanes;
using ErrorRow = std::array<std::int16_t, kMaxRenderSide + 2 * kRowMargin + kLanes>;

// Dithers the band's rows. `carried` holds the errors the row above the band pushed down; it
// comes back holding the errors of the band's last row. Writes into the plane OR whole bytes:
// rows may wrap onto bytes already drawn, and lanes that are not dithering give zero bytes.
void DitherBand(const Pass& pass, const Band& band, ErrorRow& carried) {
  Lanes carry{};      // the share for the pixel on the right, by lane
  Lanes bits{};       // the pixels of the current byte, by lane
  Lanes diagonal1{};  // e × 2/16 of the step before
  Lanes diagonal2{};  // e × 2/16 of two steps before
  Lanes straight1{};  // e × 4/16 of the step before
  // The errors each lane pushes down, already moved to the lane below, by the step that uses
  // them: kLag − 1 steps after they are complete.
  std::array<Lanes, 16> fromAbove{};
  const Lanes lag{0, 8, 16, 24, 32, 40, 48, 56};
  const Lanes lastPixel = Splat(pass.last);
  std::int16_t* carriedAt = carried.data() + kRowMargin;

  std::array<Lanes, kLanes> rows;
  // One chunk more than the last lane needs: its errors for the next band come two steps late.
  const int chunks = pass.lastChunk + kLanes + 1;
  for (int k = 0; k < chunks; ++k) {
    // Lane r dithers byte k − r of its row in these eight steps.
#pragma GCC unroll 8
    for (int r = 0; r < kLanes; ++r) {
      const int chunk = std::clamp(k - r, 0, pass.lastChunk);  // outside: masked below
      ByteLanes bytes;
      std::memcpy(&bytes, band.samples[r] + 8 * chunk, sizeof(bytes));
      rows[r] = __builtin_convertvector(bytes, Lanes);
    }
    Lanes fromBandAbove;
    std::memcpy(&fromBandAbove, carriedAt + 8 * std::clamp(k, 0, pass.lastChunk), sizeof(Lanes));
    rows[0] += fromBandAbove;
    const std::array<Lanes, kLanes> steps = Transpose(rows);

#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) {
      const int t = 8 * k + j;
      const Lanes x = Splat(t) - lag;
      const Lanes active = (x > 0) & (x <= lastPixel) & band.rowValid;
      const Lanes v = steps[j] + fromAbove[t & 15] + carry;
      const Lanes set = (v > pass.threshold) & active;
      const Lanes e = (v - (set & 255)) & active;
      carry = DivideTruncating<1>(e);
      bits = (bits << 1) - set;
      const Lanes diagonal = DivideTruncating<3>(e);
      const Lanes straight = DivideTruncating<2>(e);
      // What the pixel under the one dithered a step ago receives from its three neighbours
      // above, dithered two, one and zero steps ago. The lane below reaches that column
      // kLag − 1 steps from now; for the last lane it is column t − 1 − 56 of the next band's
      // first row.
      const Lanes pushed = diagonal2 + straight1 + diagonal;
      fromAbove[(t + kLag - 1) & 15] = ShiftDownOneRow(pushed);
      carriedAt[t - 1 - kLag * (kLanes - 1)] = pushed[kLanes - 1];
      diagonal2 = diagonal1;
      diagonal1 = diagonal;
      straight1 = straight;
    }

    for (int r = 0; r < kLanes; ++r) {
      const int byteIndex = k - r;
      if (byteIndex < 0 || byteIndex > pass.lastChunk) continue;
      pass.plane[(band.rowOffset[r] + static_cast<std::uint32_t>(byteIndex)) & kPlaneOffsetMask] |=
          static_cast<std::uint8_t>(bits[r]);
    }
    bits = Lanes{};
  }
}

bool IsRenderableSize(int width, int height, std::size_t mapSize) {
  return width >= kMinRenderWidth && width <= kMaxRenderSide && height >= kMinRenderHeight &&
         height <= kMaxRenderSide && mapSize >= static_cast<std::size_t>(width);
}

}  // namespace

void BuildScreenColumnMap(int width, std::span<std::uint16_t, 2049> map) {
  const int count = std::clamp(width, 0, kMaxRenderSide);
  for (int x = 0; x < count; ++x) {
    map[x] = static_cast<std::uint16_t>(x * kLastSourceColumn / width);
  }
}

int SourceRow(int y, int height) {
  if (height < 2) return 0;
  return std::min(y * kLastSourceRow / (height - 1), kLastSourceRow);
}

void RenderPlane(display::DisplayAdapter& adapter, Plane plane, input::FrameSpan workingCopy,
                 input::ConstPaletteSpan palette, const PlaneSettings& settings,
                 std::span<const std::uint16_t> screenColumnMap, int width, int height) {
  if (!IsRenderableSize(width, height, screenColumnMap.size())) return;

  ApplyIntensityTable(BuildIntensityTable(plane, palette, settings), workingCopy);
  adapter.SelectPlanes(PlaneMask(plane), PlaneIndex(plane));
  adapter.ClearSelectedPlanes();

  const int last = width - 3;
  const Pass pass{adapter.Plane(PlaneIndex(plane)).data(), last, last >> 3,
                  Splat(std::clamp<int>(settings.ditherDensity, 1, 200) - 1)};
  // Whole chunks are sampled; a damaged map must not read past the picture.
  std::array<std::uint16_t, kMaxRenderSide> columns{};
  for (int x = 0; x < width; ++x) {
    columns[x] = std::min<std::uint16_t>(screenColumnMap[x], kLastSourceColumn);
  }
  SampledRows sampled(workingCopy.data(), columns.data(), pass.lastChunk + 1);
  ErrorRow carried{};
  const std::uint32_t bytesPerRow = static_cast<std::uint32_t>(adapter.BytesPerRow());

  for (int top = 0; top < height; top += kLanes) {
    Band band;
    for (int r = 0; r < kLanes; ++r) {
      const int y = std::min(top + r, height - 1);
      band.samples[r] = sampled.Row(SourceRow(y, height));
      band.rowOffset[r] = static_cast<std::uint32_t>(top + r) * bytesPerRow;
      band.rowValid[r] = static_cast<std::int16_t>(top + r < height ? -1 : 0);
    }
    DitherBand(pass, band, carried);
  }
}

std::span<const Plane> PictureRenderOrder(display::ModeKind mode) {
  static constexpr std::array<Plane, 4> kOrder = {Plane::Red, Plane::Wht, Plane::Grn, Plane::Blu};
  static constexpr std::array<Plane, 3> kWithoutIntensity = {Plane::Red, Plane::Grn, Plane::Blu};
  if (mode == display::ModeKind::Planar200Lines) return kWithoutIntensity;
  return kOrder;
}

}  // namespace huemill::separation

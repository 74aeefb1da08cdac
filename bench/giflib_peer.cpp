// The giflib side of bench/peers.sh, timed the same way as huemill_bench:
//   giflib_peer DIR [benchmark flags]
// DIR holds the inputs `huemill_bench --write-inputs DIR` wrote. Decoding: DGifGetLine row by row
// from the GIF in memory, each row placed into a 320 × 200 frame through the same resample maps
// (of the pixels of a row that land on one column the first is kept, found once per image; a
// later row that lands on the same frame row overwrites it). The peer is for 1024 × 768 inputs.
// Encoding: EGifPutLine of the 800 × 600 attributes, code size 4 (a 16-entry colour map), into
// memory.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string directory;

std::vector<std::uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(directory + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint16_t> ReadMap(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadBytes(name);
  std::vector<std::uint16_t> map(bytes.size() / 2);
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = bytes[2 * i] | bytes[2 * i + 1] << 8;
  return map;
}

struct MemoryInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(length, input->bytes->size() - input->at);
  std::memcpy(out, input->bytes->data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

struct MemoryOutput {
  std::vector<std::uint8_t> bytes;
  std::size_t used = 0;
};

int WriteToMemory(GifFileType* gif, const GifByteType* data, int length) {
  auto* output = static_cast<MemoryOutput*>(gif->UserData);
  if (output->used + length > output->bytes.size()) return 0;
  std::memcpy(output->bytes.data() + output->used, data, length);
  output->used += length;
  return length;
}

// Returns false when giflib refuses the file.
bool DecodeIntoFrame(const std::vector<std::uint8_t>& file,
                     const std::vector<std::uint16_t>& columns,
                     const std::vector<std::uint16_t>& rows, std::array<std::uint8_t, 64000>& frame,
                     std::vector<GifPixelType>& line) {
  MemoryInput input{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  if (gif == nullptr) return false;
  bool ok = false;
  GifRecordType type;
  while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type != IMAGE_DESC_RECORD_TYPE) break;
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    const int left = gif->Image.Left;
    const int width = gif->Image.Width;
    const int height = gif->Image.Height;
    line.resize(width);
    // The first pixel of a row that lands on each column, found once per image.
    std::array<std::uint16_t, 1024> keptPixel;
    std::array<std::uint16_t, 1024> keptColumn;
    int kept = 0;
    for (int i = 0; i < width; ++i) {
      if (i == 0 || columns[left + i] != columns[left + i - 1]) {
        keptPixel[kept] = static_cast<std::uint16_t>(i);
        keptColumn[kept++] = columns[left + i];
      }
    }
    ok = true;
    for (int y = gif->Image.Top; y < gif->Image.Top + height; ++y) {
      if (DGifGetLine(gif, line.data(), width) != GIF_OK) {
        ok = false;
        break;
      }
      std::uint8_t* out = frame.data() + 320 * rows[y];
      for (int k = 0; k < kept; ++k) out[keptColumn[k]] = line[keptPixel[k]];
    }
    break;  // the first image only
  }
  DGifCloseFile(gif, &error);
  return ok;
}

void BM_GiflibDecode_1024x768x256(benchmark::State& state) {
  const std::vector<std::uint8_t> file = ReadBytes("picture.gif");
  const std::vector<std::uint16_t> columns = ReadMap("columnmap.u16");
  const std::vector<std::uint16_t> rows = ReadMap("rowmap.u16");
  if (file.empty() || columns.size() < 1024 || rows.size() < 768) {
    state.SkipWithError("inputs missing");
    return;
  }
  static std::array<std::uint8_t, 64000> frame;
  std::vector<GifPixelType> line;
  for (auto _ : state) {
    if (!DecodeIntoFrame(file, columns, rows, frame, line)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GiflibDecode_1024x768x256)->Unit(benchmark::kMillisecond);

void BM_GiflibEncode_800x600(benchmark::State& state) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  std::vector<std::uint8_t> pixels = ReadBytes("screen.raw");
  const std::vector<std::uint8_t> palette = ReadBytes("palette16.gif");
  if (pixels.size() != static_cast<std::size_t>(kWidth) * kHeight || palette.size() < 61) {
    state.SkipWithError("inputs missing");
    return;
  }
  std::array<GifColorType, 16> colours;
  for (int i = 0; i < 16; ++i) {
    colours[i] = {palette[13 + 3 * i], palette[14 + 3 * i], palette[15 + 3 * i]};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  MemoryOutput output;
  output.bytes.resize(1 << 21);
  for (auto _ : state) {
    output.used = 0;
    int error = 0;
    GifFileType* gif = EGifOpen(&output, WriteToMemory, &error);
    bool ok = gif != nullptr;
    if (ok) {
      EGifSetGifVersion(gif, false);  // GIF87a
      ok = EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map) == GIF_OK &&
           EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
      for (int y = 0; ok && y < kHeight; ++y) {
        ok = EGifPutLine(gif, pixels.data() + static_cast<std::size_t>(y) * kWidth, kWidth) ==
             GIF_OK;
      }
      ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    if (!ok) state.SkipWithError("encode failed");
    benchmark::ClobberMemory();
  }
  state.counters["gif_bytes"] = static_cast<double>(output.used);
  GifFreeMapObject(map);
}
BENCHMARK(BM_GiflibEncode_800x600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: giflib_peer DIR [benchmark flags]\n");
    return 2;
  }
  directory = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

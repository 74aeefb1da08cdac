// The benchmarks of the picture road on inputs made by bench_inputs: decoding a 1024 × 768
// GIF, separating the work picture into an 800 × 600 screen, saving that screen as GIF and PCX,
// the floor of four table sweeps, the whole job, and drawing the screen in a terminal.
// `huemill_bench --write-inputs DIR` writes the inputs for bench/peers.sh instead of running
// benchmarks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef HUEMILL_HAVE_CHAFA
#include <chafa.h>
#endif

#include "bench_inputs.h"
#include "hosts/fonts.h"
#include "hosts/frame.h"
#include "hosts/letterbox.h"
#include "hosts/terminal_screen.h"
#include "separation/plane_renderer.h"
#include "separation/separation_tables.h"
#include "shell/run_files.h"

namespace huemill::bench {
namespace {

Job& SharedJob() {
  static const auto job = MakeJob();
  return *job;
}

// The job with its screen entered and rendered, whatever an earlier benchmark left.
Job& JobWithScreen() {
  Job& job = SharedJob();
  EnterScreen(job);
  RenderScreen(job);
  return job;
}

void DecodeOrFail(benchmark::State& state, Job& job) {
  const std::string refusal = DecodeSourceGif(job);
  if (!refusal.empty()) state.SkipWithError(("decode: " + refusal).c_str());
}

void BM_DecodeGif_1024x768x256(benchmark::State& state) {
  Job& job = SharedJob();
  for (auto _ : state) {
    DecodeOrFail(state, job);
    benchmark::DoNotOptimize(job.buffers.workFrame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(job.sourceGif.size()));
}
BENCHMARK(BM_DecodeGif_1024x768x256)->Unit(benchmark::kMillisecond);

void BM_RenderPicture_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  for (auto _ : state) {
    RenderScreen(job);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderPicture_800x600)->Unit(benchmark::kMillisecond);

void BM_EncodeGif_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  BufferSink sink(1 << 20);
  for (auto _ : state) {
    sink.Clear();
    EncodeScreenGif(job, sink);
    benchmark::ClobberMemory();
  }
  state.counters["gif_bytes"] = static_cast<double>(sink.Bytes().size());
}
BENCHMARK(BM_EncodeGif_800x600)->Unit(benchmark::kMillisecond);

void BM_WritePcxPlanes_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  std::array<std::array<std::uint8_t, display::kPlaneBytes>, 4> saved;
  for (int n = 0; n < 4; ++n) std::ranges::copy(job.adapter.Plane(n), saved[n].begin());
  std::array<BufferSink, 4> sinks = {BufferSink(1 << 20), BufferSink(1 << 20), BufferSink(1 << 20),
                                     BufferSink(1 << 20)};
  for (auto _ : state) {
    WriteScreenPlaneFiles(job, sinks);
    benchmark::ClobberMemory();
    state.PauseTiming();  // the files erase the screen; put it back
    for (int n = 0; n < 4; ++n) std::ranges::copy(saved[n], job.adapter.Plane(n).begin());
    state.ResumeTiming();
  }
  std::size_t bytes = 0;
  for (const BufferSink& sink : sinks) bytes += sink.Bytes().size();
  state.counters["pcx_bytes"] = static_cast<double>(bytes);
  job.adapter.SelectPlanes(15, 0);
}
BENCHMARK(BM_WritePcxPlanes_800x600)->Unit(benchmark::kMillisecond);

// Nothing but the table sweeps a pass cannot avoid: four passes of a 256-entry lookup over the
// 800 × 600 bytes of the screen.
void BM_TableFloor_800x600(benchmark::State& state) {
  constexpr std::size_t kBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  static std::array<std::uint8_t, kBytes> source;
  static std::array<std::uint8_t, kBytes> target;
  const std::vector<std::uint8_t> attributes = ScreenAttributes(JobWithScreen());
  std::ranges::copy(attributes, source.begin());
  std::array<std::array<std::uint8_t, 256>, 4> tables;
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 256; ++i) tables[t][i] = static_cast<std::uint8_t>((i * (37 + 2 * t)) >> 3);
  }
  for (auto _ : state) {
    for (const auto& table : tables) {
      benchmark::DoNotOptimize(table.data());
      for (std::size_t i = 0; i < kBytes; ++i) target[i] = table[source[i]];
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_TableFloor_800x600)->Unit(benchmark::kMillisecond);

void BM_WholeJob_800x600(benchmark::State& state) {
  Job& job = SharedJob();
  BufferSink gif(1 << 20);
  std::array<BufferSink, 4> sinks = {BufferSink(1 << 20), BufferSink(1 << 20), BufferSink(1 << 20),
                                     BufferSink(1 << 20)};
  for (auto _ : state) {
    DecodeOrFail(state, job);
    std::ranges::copy(job.buffers.Frame(), job.pristineFrame.begin());
    EnterScreen(job);
    RenderScreen(job);
    gif.Clear();
    EncodeScreenGif(job, gif);
    WriteScreenPlaneFiles(job, sinks);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeJob_800x600)->Unit(benchmark::kMillisecond);

// The Laboratory's "D" with all planes selected at 800 × 600: every pass reloads "temp.bld"
// from the disk, then the four planes are dithered. One 60 Hz frame is 16.7 ms.
void BM_RedrawFromTempBld_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  char name[] = "/tmp/hm-bench-XXXXXX";
  if (::mkdtemp(name) == nullptr) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(name);
  shell::SaveWorkingCopy(job.pristineFrame);
  const input::FrameSpan workingCopy = job.buffers.WorkingCopy();
  for (auto _ : state) {
    for (const separation::Plane plane :
         separation::SelectionOf(separation::PlaneGroup::All).redrawOrder) {
      shell::LoadWorkingCopy(workingCopy);
      separation::RenderPlane(job.adapter, plane, workingCopy, job.buffers.Palette(), job.settings,
                              job.buffers.columnMap, kScreenWidth, kScreenHeight);
    }
    benchmark::ClobberMemory();
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(name);
}
BENCHMARK(BM_RedrawFromTempBld_800x600)->Unit(benchmark::kMillisecond);

// The terminal drawn afresh from the 800 × 600 screen: the frame rendered, averaged into half
// cells and every cell written, at 80 × 25, 120 × 45 and 240 × 100 cells. One 60 Hz frame is
// 16.7 ms.
void BM_TerminalFullRedraw_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  const hosts::Fonts fonts;
  std::string out;
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    hosts::TerminalPainter painter;  // a fresh one: nothing shown, nothing averaged yet
    out.clear();
    painter.Paint(job.adapter, fonts, columns, rows, false, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_TerminalFullRedraw_800x600)
    ->Args({80, 25})
    ->Args({120, 45})
    ->Args({240, 100})
    ->Unit(benchmark::kMillisecond);

#ifdef HUEMILL_HAVE_CHAFA
// The same half cells made by libchafa, for the record of why the terminal host averages them
// itself: the frame rendered and handed to a chafa canvas of upper and lower half blocks in
// true colour (no dither, no preprocessing, so its colours are the same sRGB means), then its
// output built. Argument 3 is chafa's work factor in tenths.
void BM_ChafaHalfBlocks_800x600(benchmark::State& state) {
  Job& job = JobWithScreen();
  const hosts::Fonts fonts;
  hosts::RgbFrame frame;
  std::vector<std::uint8_t> rgba;
  const hosts::Area area =
      hosts::FitFourByThree(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)) * 2);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_VHALF);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, area.width, area.height / 2);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_AVERAGE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config, static_cast<float>(state.range(2)) / 10);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  std::size_t bytes = 0;
  for (auto _ : state) {
    hosts::RenderFrame(job.adapter, fonts, true, false, frame);
    rgba.resize(frame.pixels.size() * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      rgba[4 * i] = static_cast<std::uint8_t>(frame.pixels[i] >> 16);
      rgba[4 * i + 1] = static_cast<std::uint8_t>(frame.pixels[i] >> 8);
      rgba[4 * i + 2] = static_cast<std::uint8_t>(frame.pixels[i]);
      rgba[4 * i + 3] = 0xFF;
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), frame.width,
                                 frame.height, frame.width * 4);
    GString* out = chafa_canvas_print(canvas, nullptr);
    bytes = out->len;
    g_string_free(out, TRUE);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_symbol_map_unref(symbols);
}
BENCHMARK(BM_ChafaHalfBlocks_800x600)
    ->Args({80, 25, 5})
    ->Args({120, 45, 5})
    ->Args({240, 100, 5})
    ->Args({80, 25, 10})
    ->Args({120, 45, 10})
    ->Args({240, 100, 10})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace huemill::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) {
    if (huemill::bench::WritePeerInputs(argv[2])) return 0;
    std::fprintf(stderr, "huemill_bench: cannot write the inputs into %s\n", argv[2]);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The inputs of the benchmarks, made here deterministically, and the steps of one whole job on
// them: a landscape of sky, sun, clouds, hills, trees and a lake with a little grain, stored as a
// 1024 × 768 GIF87a of 256 colours; decoded into the work picture; separated into the four planes
// of an 800 × 600 screen; saved as a 16-colour GIF and as four PCX plane files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "input/lzw_decoder.h"
#include "platform/byte_streams.h"
#include "separation/attribute_palette.h"
#include "separation/plane_settings.h"
#include "shell/run_buffers.h"

namespace huemill::bench {

inline constexpr int kSourceWidth = 1024;
inline constexpr int kSourceHeight = 768;
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr char kScreenKey = 'E';  // an 800 × 600 card preset

// Red, green, blue bytes (0–255) of the landscape at (x, y) of a width × height picture.
struct Rgb {
  std::uint8_t red, green, blue;
};
Rgb Landscape(int x, int y, int width, int height);

// The landscape as a GIF87a file: a 256-colour global table (a 6 × 7 × 6 colour cube and four
// greys, each pixel the nearest entry) and one image coded with growing codes and clear codes
// as any GIF writer makes them.
std::vector<std::uint8_t> MakeSourceGif();

// GIF image data (from the code-size byte through the trailer) of pixels below 2^codeSize,
// coded the plain way: a dense table of every (string, pixel) pair, clear at 4096 codes.
std::vector<std::uint8_t> EncodeLzwPlainly(std::span<const std::uint8_t> pixels, int codeSize);

// Collects bytes into storage reserved once; writes beyond it raise error 61 (disk full).
class BufferSink final : public platform::ByteSink {
 public:
  explicit BufferSink(std::size_t capacity) : bytes_(capacity) {}
  void Write(std::span<const std::uint8_t> bytes) override;
  void Clear() { used_ = 0; }
  std::span<const std::uint8_t> Bytes() const { return {bytes_.data(), used_}; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// Everything one job works on, made once. Large: keep it on the heap.
struct Job {
  Job();

  std::vector<std::uint8_t> sourceGif;
  shell::RunBuffers buffers;
  input::LzwDecoder decoder;
  display::DisplayAdapter adapter;
  separation::AttributePalette attributePalette;
  separation::PlaneSettings settings;
  std::array<std::uint8_t, input::kFrameBytes> pristineFrame{};  // the decoded work picture
};

std::unique_ptr<Job> MakeJob();

// The decode step of a GIF picture: header and global table, resample maps, then the image
// into the work picture. Returns the reader's refusal, empty when the picture was decoded.
std::string DecodeSourceGif(Job& job);

// Enters the 800 × 600 mode with its palette, its pitch and the screen column map.
void EnterScreen(Job& job);

// The four planes of the screen, the working copy reloaded from the decoded picture per pass.
void RenderScreen(Job& job);

// The 16-colour GIF of the screen (header and image data).
void EncodeScreenGif(Job& job, platform::ByteSink& sink);

// The four PCX plane files of the screen, in the order the program writes them; the planes are
// erased as they are written, as in the program.
void WriteScreenPlaneFiles(Job& job, std::span<BufferSink, 4> sinks);

// The attributes of the screen's 800 × 600 pixels, row-major: what the peers encode.
std::vector<std::uint8_t> ScreenAttributes(const Job& job);

// Writes the peers' inputs into directory (which must exist): picture.gif (the 1024 × 768
// source), columnmap.u16 and rowmap.u16 (the decoder's resample maps, 1024 little-endian 16-bit
// entries each), screen.raw (the 800 × 600 attributes), palette16.gif (16 × 1 pixels, one per
// attribute, in the screen's colours), palette16.txt (the same colours as "#rrggbb" lines),
// blackwhite.gif (2 × 1 pixels: attributes 0 and 15, black and white) and screen.gif (our own
// GIF of the screen). Returns false when a file cannot be written.
bool WritePeerInputs(const std::string& directory);

}  // namespace huemill::bench

/*
 * Builds the benchmark inputs deterministically and runs one job's stages on them. A procedural
 * landscape (hashed value noise shaped into sky, sun, clouds, ground, trees and a lake, plus
 * grain) is quantised to a 252-entry colour cube plus four greys. A plain LZW coder wraps it as a
 * GIF87a. MakeJob decodes that GIF into the run buffers and snapshots the decoded frame as the
 * pristine copy. It then enters the 800 × 600 mode and renders each plane from a fresh copy of
 * that snapshot. WritePeerInputs reuses one job to dump files for the external peers.
 */
#include "bench_inputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "display/mode_presets.h"
#include "input/gif_reader.h"
#include "output/gif_encoder.h"
#include "output/gif_image.h"
#include "output/pcx_planes.h"
#include "platform/byte_streams.h"
#include "platform/errors.h"
#include "separation/plane_renderer.h"

namespace huemill::bench {
namespace {

// ---- The landscape ----

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  // Each coordinate is multiplied by its own odd constant and XORed with the seed; the shift-XOR
  // and multiply rounds then fold high bits into low ones and back.
  std::uint32_t h = seed ^ static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                    static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double Unit(std::uint32_t h) {
  // Keeps the top 24 bits and scales by 2^-24, giving [0, 1); h = 0xFFFFFFFF gives
  // 16777215/16777216.
  return (h >> 8) * (1.0 / 16777216.0);
}

// Smooth value noise in 0–1 at (u, v) in lattice units.
double ValueNoise(double u, double v, std::uint32_t seed) {
  // floor rather than truncation, so a negative coordinate still picks the cell below: u = -0.3
  // gives x0 = -1, fx = 0.7.
  const int x0 = static_cast<int>(std::floor(u));
  const int y0 = static_cast<int>(std::floor(v));
  const double fx = u - x0;
  const double fy = v - y0;
  // Smoothstep 3t² − 2t³ has zero slope at both cell edges, so the surface has no creases along
  // lattice lines; fx = 0.25 gives 0.15625.
  const double sx = fx * fx * (3 - 2 * fx);
  const double sy = fy * fy * (3 - 2 * fy);
  const double a = Unit(Hash(x0, y0, seed));
  const double b = Unit(Hash(x0 + 1, y0, seed));
  const double c = Unit(Hash(x0, y0 + 1, seed));
  const double d = Unit(Hash(x0 + 1, y0 + 1, seed));
  // Bilinear blend: lerp along x on the top and bottom edges, then between them by sy. The weights
  // lie in 0–1, so the result stays within the corner values.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Four octaves of value noise, 0–1.
double Fractal(double u, double v, std::uint32_t seed) {
  double sum = 0;
  // Amplitudes 0.5 + 0.25 + 0.125 + 0.0625 sum to 0.9375, which the final division undoes so the
  // result still spans 0–1.
  double amplitude = 0.5;
  double frequency = 1;
  for (int octave = 0; octave < 4; ++octave) {
    // seed + octave gives each octave its own lattice values.
    sum += amplitude * ValueNoise(u * frequency, v * frequency, seed + octave);
    amplitude *= 0.5;
    // A factor of 2.03 rather than 2 keeps each octave's lattice lines from coinciding with the
    // previous octave's.
    frequency *= 2.03;
  }
  return sum / 0.9375;
}

struct Colour {
  double red, green, blue;
};

Colour Mix(Colour a, Colour b, double t) {
  // The clamp lets callers pass overshooting weights such as depth * 2.5 or cloud * 4.0; they
  // saturate at b.
  t = std::clamp(t, 0.0, 1.0);
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t};
}

// No clamp here: factors above 1 can push channels past 255, which Byte clamps at the end.
Colour Scale(Colour c, double f) {
  return {c.red * f, c.green * f, c.blue * f};
}

constexpr double kPi = 3.14159265358979323846;

// Fraction of the height, from the top, where sky meets ground. The sine and noise terms add at
// most ±(0.06 + 0.025 + 0.015), so it stays within 0.38–0.58 and the divisions in Sky and Ground
// never hit zero.
double HorizonAt(double u) {
  return 0.48 + 0.06 * std::sin(u * 2 * kPi * 0.9 + 1.0) + 0.025 * std::sin(u * 2 * kPi * 3.1) +
         0.03 * (Fractal(u * 6, 0.5, 7) - 0.5);
}

Colour Sky(double u, double v, double horizon) {
  // v / horizon runs from 0 at the top to just under 1 at the horizon, fading deep blue to pale.
  Colour sky = Mix({38, 84, 178}, {196, 214, 236}, v / horizon);
  // The sun and its glow.
  const double du = (u - 0.74) * 4.0 / 3.0;
  const double dv = v - 0.17;
  const double distance = std::sqrt(du * du + dv * dv);
  if (distance < 0.045) return {255, 244, 200};
  // The glow weight falls off outside the disc: at distance 0.145 it is 0.55·e^-0.9 ≈ 0.22.
  sky = Mix(sky, {255, 228, 170}, 0.55 * std::exp(-(distance - 0.045) * 9.0));
  // Clouds: soft where the noise is above a threshold.
  const double cloud = Fractal(u * 5.0, v * 11.0, 21) - 0.52;
  // Clouds appear only where the noise exceeds 0.52; the weight reaches 1 at cloud = 0.25, where
  // the brightness factor is 0.995.
  if (cloud > 0) sky = Mix(sky, Scale({250, 250, 252}, 0.92 + 0.3 * cloud), cloud * 4.0);
  return sky;
}

Colour Ground(double u, double v, double horizon) {
  const double depth = (v - horizon) / (1 - horizon);  // 0 at the horizon, 1 at the bottom
  // Far hills bluish, near grass warmer; shading from the noise's slope.
  const double n = Fractal(u * 9.0, v * 14.0, 3);
  // Forward difference 0.05 to the right in u; a rising slope brightens and a falling one darkens,
  // with a gain of 3.
  const double slope = Fractal(u * 9.0 + 0.05, v * 14.0, 3) - n;
  // depth * 2.5 saturates at depth 0.4, so the lower 60 % of the ground is the warm green.
  Colour grass = Mix({92, 118, 120}, {70, 132, 46}, depth * 2.5);
  grass = Mix(grass, {150, 140, 70}, std::max(0.0, n - 0.55) * 2.5);
  grass = Scale(grass, 0.85 + 3.0 * slope + 0.3 * (n - 0.5));
  // Trees: dark blobs along a band above the lake.
  const double trees = Fractal(u * 26.0, v * 20.0, 11);
  // Trees appear only between depths 0.12 and 0.45; their weight grows from noise 0.6 and is full
  // by about 0.767.
  if (depth > 0.12 && depth < 0.45 && trees > 0.6) {
    grass = Mix(grass, Scale({28, 64, 30}, 0.7 + trees * 0.5), (trees - 0.6) * 6.0);
  }
  // The lake: an ellipse with ripples that mirror the sky.
  const double lu = (u - 0.36) / 0.24;
  const double lv = (depth - 0.72) / 0.2;
  const double lake = lu * lu + lv * lv;
  if (lake < 1.0) {
    // sin(v·420) gives horizontal bands whose phase the noise warps.
    const double ripple = 0.5 + 0.5 * std::sin(v * 420.0 + 6.0 * Fractal(u * 30, v * 8, 5));
    const Colour water = Mix({30, 66, 118}, {150, 180, 214}, 0.25 + 0.35 * ripple);
    // The weight (1 − lake)·8 is full inside lake < 0.875 and fades over the rim.
    grass = Mix(grass, water, (1.0 - lake) * 8.0);
  }
  return grass;
}

std::uint8_t Byte(double value) {
  // Rounds and then clamps: 262.4 becomes 255, and −3.6 rounds to −4 and becomes 0.
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// ---- The 256-colour table ----

constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
constexpr int kCubeEntries = kRedLevels * kGreenLevels * kBlueLevels;  // 252
// The four greys fill slots 252–255, so the cube and greys make exactly 256 entries.
constexpr std::array<int, 4> kGreys = {36, 100, 164, 228};

int LevelByte(int level, int levels) {
  // Rounded division spreads levels evenly over 0–255: with 7 levels, level 1 gives (255 + 3) / 6
  // = 43, and the top level gives 255.
  return (level * 255 + (levels - 1) / 2) / (levels - 1);
}

std::array<Rgb, 256> SourceColours() {
  std::array<Rgb, 256> colours{};
  for (int r = 0; r < kRedLevels; ++r) {
    for (int g = 0; g < kGreenLevels; ++g) {
      for (int b = 0; b < kBlueLevels; ++b) {
        // Red-major, blue-minor index: r = 1, g = 2, b = 3 gives (7 + 2)·6 + 3 = 57.
        colours[(r * kGreenLevels + g) * kBlueLevels + b] = {
            static_cast<std::uint8_t>(LevelByte(r, kRedLevels)),
            static_cast<std::uint8_t>(LevelByte(g, kGreenLevels)),
            static_cast<std::uint8_t>(LevelByte(b, kBlueLevels))};
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    const auto v = static_cast<std::uint8_t>(kGreys[i]);
    colours[kCubeEntries + i] = {v, v, v};
  }
  return colours;
}

int Distance(Rgb a, Rgb b) {
  const int dr = a.red - b.red;
  const int dg = a.green - b.green;
  const int db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

int NearestEntry(Rgb c, const std::array<Rgb, 256>& colours) {
  // Rounds each channel to its nearest level: green 200 with 7 levels gives (1200 + 127) / 255 =
  // 5, byte 213. Only the greys are then searched, and one replaces the cube entry only when
  // strictly closer.
  const auto level = [](int v, int levels) { return (v * (levels - 1) + 127) / 255; };
  int best =
      (level(c.red, kRedLevels) * kGreenLevels + level(c.green, kGreenLevels)) * kBlueLevels +
      level(c.blue, kBlueLevels);
  for (int i = kCubeEntries; i < 256; ++i) {
    if (Distance(c, colours[i]) < Distance(c, colours[best])) best = i;
  }
  return best;
}

void PutWord(std::vector<std::uint8_t>& out, int value) {
  // Low byte first, as GIF words are stored: 1024 gives 0x00, 0x04.
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // False if the file could not be opened or written.
  return static_cast<bool>(out);
}

}  // namespace

Rgb Landscape(int x, int y, int width, int height) {
  // Normalises to 0–1 inclusive; a width or height of 1 maps to 0 instead of dividing by zero.
  const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
  const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
  const double horizon = HorizonAt(u);
  Colour c = v < horizon ? Sky(u, v, horizon) : Ground(u, v, horizon);
  // Film grain: a few levels either way.
  const double grain = 14.0 * (Unit(Hash(x, y, 99)) - 0.5);
  return {Byte(c.red + grain), Byte(c.green + grain), Byte(c.blue + grain)};
}

std::vector<std::uint8_t> EncodeLzwPlainly(std::span<const std::uint8_t> pixels, int codeSize) {
  // For codeSize 8, clear is 256, end is 257 and the first free code is 258.
  const int clear = 1 << codeSize;
  const int end = clear + 1;
  const int alphabet = 1 << codeSize;
  // Dense table: slot prefix·alphabet + pixel holds the code of that string, or −1. For codeSize 8
  // this is 4096 × 256 int16 entries, 2 MiB.
  std::vector<std::int16_t> strings(static_cast<std::size_t>(4096) * alphabet, -1);
  int next = end + 1;
  int width = codeSize + 1;
  std::vector<std::uint8_t> data;
  std::uint64_t bits = 0;
  int bitCount = 0;
  // Packs codes LSB-first at the current width and flushes whole bytes; at most 7 bits stay
  // behind, so 12 more always fit.
  const auto put = [&](int code) {
    bits |= static_cast<std::uint64_t>(code) << bitCount;
    bitCount += width;
    for (; bitCount >= 8; bitCount -= 8, bits >>= 8) data.push_back(bits & 0xFF);
  };
  put(clear);
  if (!pixels.empty()) {
    int prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      const int pixel = pixels[i];
      std::int16_t& slot = strings[static_cast<std::size_t>(prefix) * alphabet + pixel];
      // A known string is extended silently; nothing is emitted until it breaks.
      if (slot >= 0) {
        prefix = slot;
        continue;
      }
      const int code = next;
      // code keeps the value before the increment, so the width check sees the code just assigned,
      // even when the table is full.
      if (code < 4096) slot = static_cast<std::int16_t>(next++);
      put(prefix);
      // Once an assigned code reaches 2^width, later codes need one more bit: with codeSize 8,
      // assigning 512 widens from 9 to 10.
      if (code >= (1 << width)) {
        if (width < 12) {
          ++width;
        } else {
          // A full table at width 12 emits a 12-bit clear, then resets the table, the next code
          // and the width together.
          put(clear);
          std::fill(strings.begin(), strings.end(), std::int16_t{-1});
          next = end + 1;
          width = codeSize + 1;
        }
      }
      prefix = pixel;
    }
    put(prefix);
    // A decoder adds one entry per code after the first, a step behind the encoder. This matches
    // the width it reaches after its entry for the last code, so end is read at that width.
    if (next == (1 << width) && width < 12) ++width;
  }
  put(end);
  // Leftover bits go out zero-padded in one last byte.
  if (bitCount > 0) data.push_back(bits & 0xFF);

  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(codeSize)};
  // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length: 600 bytes
  // give 255, 255, 90.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
  }
  // A zero-length block ends the image data, and the GIF trailer follows, so callers append
  // nothing more.
  out.push_back(0x00);
  out.push_back(0x3B);
  return out;
}

std::vector<std::uint8_t> MakeSourceGif() {
  const std::array<Rgb, 256> colours = SourceColours();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSourceWidth) * kSourceHeight);
  for (int y = 0; y < kSourceHeight; ++y) {
    for (int x = 0; x < kSourceWidth; ++x) {
      pixels[static_cast<std::size_t>(y) * kSourceWidth + x] = static_cast<std::uint8_t>(
          NearestEntry(Landscape(x, y, kSourceWidth, kSourceHeight), colours));
    }
  }
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a'};
  PutWord(gif, kSourceWidth);
  PutWord(gif, kSourceHeight);
  gif.push_back(0xF7);  // global table of 256 entries, 8 bits per primary
  gif.push_back(0);     // background
  gif.push_back(0);     // aspect
  // The table order matches SourceColours, so each pixel value indexes it directly.
  for (const Rgb& c : colours) gif.insert(gif.end(), {c.red, c.green, c.blue});
  // Image separator, then left and top 0 and the full size.
  gif.push_back(',');
  PutWord(gif, 0);
  PutWord(gif, 0);
  PutWord(gif, kSourceWidth);
  PutWord(gif, kSourceHeight);
  gif.push_back(0x00);  // no local table, not interlaced
  const std::vector<std::uint8_t> data = EncodeLzwPlainly(pixels, 8);
  gif.insert(gif.end(), data.begin(), data.end());
  return gif;
}

void BufferSink::Write(std::span<const std::uint8_t> bytes) {
  // Comparing against the space left, rather than adding to used_, keeps a huge size from wrapping
  // the sum.
  if (bytes.size() > bytes_.size() - used_) platform::RaiseError(platform::kDiskFull);
  std::memcpy(bytes_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

Job::Job() : sourceGif(MakeSourceGif()) {}

std::unique_ptr<Job> MakeJob() {
  auto job = std::make_unique<Job>();
  // Any refusal from decoding raises kBadFileMode.
  if (!DecodeSourceGif(*job).empty()) platform::RaiseError(platform::kBadFileMode);
  const auto frame = job->buffers.Frame();
  // Snapshot taken before the screen steps; RenderScreen restores the working copy from it for
  // each plane.
  std::copy(frame.begin(), frame.end(), job->pristineFrame.begin());
  // Must follow the decode: EnterScreen rebuilds buffers.columnMap for the screen, replacing the
  // source map the decoder was loaded from.
  EnterScreen(*job);
  RenderScreen(*job);
  return job;
}

std::string DecodeSourceGif(Job& job) {
  shell::RunBuffers& b = job.buffers;
  platform::MemorySource source(job.sourceGif);
  const input::GifHeader header = input::ReadGifHeader(source, b.Palette());
  // A refusal returns before the maps are built or the decoder is set up.
  if (!header.refusal.empty()) return header.refusal;
  const input::GifScreen& screen = header.screen;
  input::BuildResampleMaps(screen.width, screen.height, b.columnMap, b.rowMap);
  job.decoder.LoadColumnMap(b.columnMap, screen.width);
  job.decoder.LoadRowMap(b.rowMap, screen.height);
  job.decoder.SetDecodeTarget(b.Frame(), false, b.stringTable, b.readBuffer);
  return input::ReadImageBlock(source, job.decoder, b.Palette());
}

void EnterScreen(Job& job) {
  const auto preset = display::FindCardPreset(kScreenKey);
  job.adapter.SetVideoMode(display::kModeEga640x350);
  job.adapter.SetExtendedMode(preset->entry, preset->modeNumber, preset->screenWidth,
                              preset->screenHeight);
  // One bit per pixel in each plane: 800 / 8 = 100 bytes per row.
  job.adapter.SetBytesPerRow(preset->screenWidth / 8);
  separation::LoadStandardPalette(job.attributePalette, job.adapter);
  separation::BuildScreenColumnMap(kScreenWidth, job.buffers.columnMap);
}

void RenderScreen(Job& job) {
  const input::FrameSpan workingCopy = job.buffers.WorkingCopy();
  for (const separation::Plane plane :
       separation::PictureRenderOrder(job.adapter.CurrentModeKind())) {
    // Every plane starts from the same decoded picture rather than what the previous plane left
    // behind.
    std::copy(job.pristineFrame.begin(), job.pristineFrame.end(), workingCopy.begin());
    separation::RenderPlane(job.adapter, plane, workingCopy, job.buffers.Palette(), job.settings,
                            job.buffers.columnMap, kScreenWidth, kScreenHeight);
  }
  // Leaves all four planes enabled for writing (mask 15), with plane 0 for reading.
  job.adapter.SelectPlanes(15, 0);
}

void EncodeScreenGif(Job& job, platform::ByteSink& sink) {
  output::GifImageJob gif;
  gif.screenWidth = kScreenWidth;
  gif.screenHeight = kScreenHeight;
  // Output size equals screen size, so the GIF is not scaled.
  gif.outputWidth = kScreenWidth;
  gif.outputHeight = kScreenHeight;
  gif.palette = job.attributePalette;
  output::WriteGifImage(job.adapter, gif, sink);
}

void WriteScreenPlaneFiles(Job& job, std::span<BufferSink, 4> sinks) {
  for (std::size_t i = 0; i < 4; ++i) {
    const output::PlaneFile& plane = output::kPlaneFiles[i];
    // Cleared each time, so repeated benchmark runs reuse the same storage.
    sinks[i].Clear();
    job.adapter.SelectPlanes(plane.writeMask, plane.readPlane);
    output::WritePcxPlane(job.adapter, plane.attributeBit, kScreenWidth, kScreenHeight, sinks[i]);
  }
}

std::vector<std::uint8_t> ScreenAttributes(const Job& job) {
  // Row-major, index y·800 + x, one attribute per byte read through the adapter.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      pixels[static_cast<std::size_t>(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>(job.adapter.PixelAt(x, y));
    }
  }
  return pixels;
}

bool WritePeerInputs(const std::string& directory) {
  const auto job = MakeJob();
  // Adds a slash unless the path is empty or already ends in one; empty writes into the current
  // directory.
  const std::string dir =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";
  bool ok = WriteBytes(dir + "picture.gif", job->sourceGif);

  // The screen column map has replaced the source column map in the run buffers; build both
  // maps again as the decode step does.
  std::array<std::uint16_t, input::kColumnMapEntries> columnMap{};
  std::array<std::uint16_t, input::kRowMapEntries> rowMap{};
  input::BuildResampleMaps(kSourceWidth, kSourceHeight, columnMap, rowMap);
  std::vector<std::uint8_t> maps;
  for (int i = 0; i < input::kMapCopyEntries; ++i) PutWord(maps, columnMap[i]);
  // && ok after the write, so every later file is still attempted after a failure.
  ok = WriteBytes(dir + "columnmap.u16", maps) && ok;
  maps.clear();
  for (int i = 0; i < input::kMapCopyEntries; ++i) PutWord(maps, rowMap[i]);
  ok = WriteBytes(dir + "rowmap.u16", maps) && ok;

  ok = WriteBytes(dir + "screen.raw", ScreenAttributes(*job)) && ok;

  // The 16 attribute colours as a tiny picture and as text.
  std::array<std::uint8_t, 16> attributes{};
  // Pixel x of the 16 × 1 picture is attribute x.
  for (int i = 0; i < 16; ++i) attributes[i] = static_cast<std::uint8_t>(i);
  const auto header = output::BuildGifHeader(16, 1, 16, 1, job->attributePalette);
  platform::MemorySink paletteGif;
  paletteGif.Write(header);
  output::EncodeImageData([&](int x, int) { return attributes[x]; }, 16, 1, paletteGif);
  ok = WriteBytes(dir + "palette16.gif", paletteGif.Bytes()) && ok;
  platform::MemorySink blackWhiteGif;
  blackWhiteGif.Write(output::BuildGifHeader(2, 1, 2, 1, job->attributePalette));
  output::EncodeImageData([](int x, int) { return x == 0 ? 0 : 15; }, 2, 1, blackWhiteGif);
  ok = WriteBytes(dir + "blackwhite.gif", blackWhiteGif.Bytes()) && ok;
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char line[16];
    // The global table starts at byte 13, after the 6-byte signature and 7-byte screen descriptor,
    // so entry i is at 13 + 3i. "#rrggbb\n" plus NUL fits in 16.
    std::snprintf(line, sizeof line, "#%02x%02x%02x\n", header[13 + 3 * i], header[14 + 3 * i],
                  header[15 + 3 * i]);
    text += line;
  }
  ok = WriteBytes(dir + "palette16.txt",
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) &&
       ok;

  platform::MemorySink screenGif;
  EncodeScreenGif(*job, screenGif);
  ok = WriteBytes(dir + "screen.gif", screenGif.Bytes()) && ok;
  return ok;
}

}  // namespace huemill::bench

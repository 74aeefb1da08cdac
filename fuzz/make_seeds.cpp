// Writes the seed corpus of the fuzz targets: small valid and nearly valid inputs of every kind
// the targets read, made with the project's own memory-image writer, the test suite's GIF and
// LZW builders, and (for today's pictures) libpng, libjpeg and headers built by hand.
//   fuzz_seeds DIR  →  DIR/fuzz_gif_reader/…, DIR/fuzz_work_files/…, DIR/fuzz_key_script/…,
//                      DIR/fuzz_picture_import/…
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/memory_image.h"
#include "lzw_gif.h"
#include "platform/byte_streams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using huemill::fuzz::BuildLzwGif;
using huemill::fuzz::LzwGif;
using huemill::fuzz::Pixels;
using huemill::testing::GifPicture;

// Set by main from its argument before any seed function runs; every Write puts its target
// directory under it.
std::filesystem::path root;

// Creates root/target as needed and writes the bytes in binary, truncating any file of the same
// name.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto directory = root / target;
  std::filesystem::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string& target, const std::string& name, const std::string& text) {
  // The string's characters are copied as bytes, without a terminating zero.
  Write(target, name, Bytes(text.begin(), text.end()));
}

void GifSeeds() {
  const std::string target = "fuzz_gif_reader";
  // LzwGif fields in order: screen width and height, bits, image left, top, width, height, image
  // flags, global table, noise percent. For "local-table", flags 82h give 2 << 2 = 8 local
  // entries, so 24 table bytes. "no-global-table" places a 40 × 20 image at 300, 190, past the
  // right and bottom of its 320 × 200 screen, and "empty-screen" places a 16 × 16 image on a 0 × 0
  // screen.
  const struct {
    const char* name;
    LzwGif gif;
  } lzw[] = {
      {"direct-8bit", {320, 200, 8, 10, 10, 40, 24, 0x00, true, 5}},
      {"direct-2bit-interlaced", {320, 200, 2, 0, 0, 64, 37, 0x40, true, 10}},
      {"resampled-16-table-full", {640, 350, 4, 0, 0, 160, 100, 0x00, true, 60}},
      {"resampled-1bit", {100, 60, 1, 3, 2, 90, 50, 0x00, true, 20}},
      {"local-table", {320, 200, 3, 0, 0, 48, 20, 0x82, false, 10}},
      {"no-global-table", {320, 200, 5, 300, 190, 40, 20, 0x00, false, 10}},
      {"wide-screen", {2000, 1200, 6, 1000, 600, 60, 20, 0x40, true, 10}},
      {"huge-screen", {65535, 65535, 8, 0, 0, 20, 20, 0x00, true, 10}},
      {"empty-screen", {0, 0, 8, 0, 0, 16, 16, 0x00, true, 10}},
  };
  for (const auto& seed : lzw) Write(target, seed.name, BuildLzwGif(seed.gif));

  // Literal codes, extension blocks and bytes before the signature.
  GifPicture literal;
  literal.screenWidth = 48;
  literal.screenHeight = 30;
  literal.bits = 4;
  literal.pixels = Pixels(48, 30, 16, 30);
  // Two GIF89a extensions, each ending in a zero-length sub-block: a graphic control block whose
  // packed byte 01h sets the transparent flag with index 0, and a comment block with one 2-byte
  // sub-block.
  literal.beforeImage = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00,
                         0x00, 0x21, 0xFE, 0x02, 'h',  'i',  0x00};
  // Four bytes ahead of the signature make the reader deal with data before "GIF".
  Bytes withJunk = {'j', 'u', 'n', 'k'};
  // The cut-descriptor seed keeps 13 + 48 + 14 + 5 bytes of this file: header and screen
  // descriptor, a 16-colour table for 4 bits, the 14 extension bytes, then 5 bytes into the image
  // descriptor.
  const Bytes literalFile = huemill::testing::BuildGif(literal);
  withJunk.insert(withJunk.end(), literalFile.begin(), literalFile.end());
  Write(target, "literal-extensions-junk", withJunk);

  // Nearly valid: cut inside the image descriptor, and the wrong version.
  Write(target, "cut-descriptor",
        Bytes(literalFile.begin(), literalFile.begin() + 13 + 48 + 14 + 5));
  // The copy keeps every setting of literal, so the version is the only difference.
  GifPicture v89 = literal;
  v89.version = "89a";
  Write(target, "version-89a", huemill::testing::BuildGif(v89));
}

Bytes MemoryImage(const Bytes& block, std::uint16_t segment) {
  huemill::platform::MemorySink sink;
  // The block is framed with the given segment and a final argument of 0; the sink's bytes are the
  // whole file.
  huemill::input::SaveMemoryImage(sink, block, segment, 0);
  return sink.Bytes();
}

void WorkFileSeeds() {
  const std::string target = "fuzz_work_files";
  Bytes palette(768);
  // Values cycle 0 … 63. 768 bytes are 256 triples and 48 bytes are 16; 1000 bytes fit neither,
  // and "header-only" has an empty block.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  Write(target, "palette-768", MemoryImage(palette, 0x1000));
  Write(target, "palette-48", MemoryImage(Bytes(palette.begin(), palette.begin() + 48), 0x1000));
  Write(target, "palette-1000", MemoryImage(Bytes(1000, 7), 0x1000));
  Write(target, "header-only", MemoryImage({}, 0));
  Bytes frame(64000);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(i / 320 + i % 7);
  Write(target, "picture", MemoryImage(frame, 0xA000));
  Bytes shortFrame = MemoryImage(frame, 0xA000);
  // The cut applies to the framed file, so the header survives and the body ends early.
  shortFrame.resize(5000);
  Write(target, "picture-cut", shortFrame);
  Bytes longer = MemoryImage(Bytes(65535, 3), 0xA000);
  Write(target, "block-65535", longer);
}

void KeyScriptSeeds() {
  const std::string target = "fuzz_key_script";
  Write(target, "laboratory", "xG{Enter}LNC{shot lab.png}{Esc}QY");
  Write(target, "named-keys",
        "{Enter}{Esc}{Space}{Backspace}{Tab}{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}"
        "{Del}{F1}{F2}{F3}{F4}{F5}{F6}{F7}{F8}{F9}{F10}");
  // The line endings mix CR LF and a lone LF, and the braces include a doubled form, a lower-case
  // name and commands with file arguments.
  Write(target, "braces-and-lines", "a{{b}}c\r\nd{text out.txt}\n{attr a.txt}{ESC}");
  // «, », │, ║, é, ◙ and ♪ (the glyphs of the keys 10 and 13), two control bytes.
  Write(target, "code-page",
        "\xC2\xAB\xC2\xBB\xE2\x94\x82\xE2\x95\x91\xC3\xA9\xE2\x97\x99\xE2\x99\xAA\x01\x1B");
  // The last three seeds are malformed: an unknown name, a brace never closed, and lead byte C3h
  // followed by '(', which is not a UTF-8 continuation byte.
  Write(target, "unknown-word", "ab{Nope}");
  Write(target, "open-brace", "ab{Enter");
  Write(target, "not-utf8", "ab\xC3(");
}

// Writes the low size bytes, least significant first: 54 with size 4 gives 36h 00h 00h 00h.
void PutLe(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An 8 × 6 picture of red, green and blue ramps.
constexpr int kSeedWidth = 8;
constexpr int kSeedHeight = 6;
std::uint8_t Sample(int x, int y, int channel) {
  // Red is x × 32 and green y × 40, while blue falls from 255 by 16 per column; over 8 × 6 the
  // corner x = 7, y = 5 gives (224, 200, 143).
  return static_cast<std::uint8_t>(channel == 0 ? x * 32 : channel == 1 ? y * 40 : 255 - x * 16);
}

Bytes Bmp() {
  Bytes out = {'B', 'M'};
  // A 14-byte file header plus a 40-byte info header make 54 bytes, so the file is 54 + 8 × 6 × 3
  // = 198 bytes.
  PutLe(out, 54 + kSeedWidth * kSeedHeight * 3, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);  // where the pixels start
  PutLe(out, 40, 4);  // info header
  PutLe(out, kSeedWidth, 4);
  PutLe(out, kSeedHeight, 4);
  PutLe(out, 1, 2);   // planes
  PutLe(out, 24, 2);  // bits per pixel
  PutLe(out, 0, 4);   // no compression
  // Only 34 header bytes are written above; the rest of the info header (image size, resolutions,
  // colour counts) is padded with zeros.
  out.resize(54, 0);
  for (int y = kSeedHeight - 1; y >= 0; --y) {  // bottom row first; rows of 24 bytes need no pad
    for (int x = 0; x < kSeedWidth; ++x) {
      // BMP stores each pixel as blue, green, red.
      for (int c : {2, 1, 0}) out.push_back(Sample(x, y, c));
    }
  }
  return out;
}

Bytes Tga(bool runLength) {
  // Image type 10 is run-length true colour and 2 uncompressed true colour; the header is zero up
  // to byte 12.
  Bytes out = {0, 0, static_cast<std::uint8_t>(runLength ? 10 : 2)};
  out.resize(12, 0);
  PutLe(out, kSeedWidth, 2);
  PutLe(out, kSeedHeight, 2);
  // The header ends at byte 18: 24 bits per pixel, then the descriptor.
  out.push_back(24);
  out.push_back(0x20);  // top row first
  for (int y = 0; y < kSeedHeight; ++y) {
    for (int x = 0; x < kSeedWidth; ++x) {
      if (runLength) out.push_back(0);  // a raw packet of one pixel
      for (int c : {2, 1, 0}) out.push_back(Sample(x, y, c));
    }
  }
  return out;
}

Bytes Pnm() {
  // Binary RGB with a maximum of 255, rows from the top, channels in red, green, blue order.
  const std::string header = "P6\n8 6\n255\n";
  Bytes out(header.begin(), header.end());
  for (int y = 0; y < kSeedHeight; ++y) {
    for (int x = 0; x < kSeedWidth; ++x) {
      for (int c = 0; c < 3; ++c) out.push_back(Sample(x, y, c));
    }
  }
  return out;
}

Bytes Png(int colourType) {
  Bytes out;
  // Output goes to out through the callback below. The calls must run in order: IHDR and info, the
  // rows, the end, then destroy.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
  png_set_IHDR(png, info, kSeedWidth, kSeedHeight, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  Bytes row(static_cast<std::size_t>(kSeedWidth * channels));
  for (int y = 0; y < kSeedHeight; ++y) {
    for (int x = 0; x < kSeedWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        row[static_cast<std::size_t>(x * channels + c)] =
            c < 3 ? Sample(x, y, c) : static_cast<std::uint8_t>(x * 32);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes Jpeg(bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer, jpeg_mem_dest allocates the output itself, and after jpeg_finish_compress
  // buffer and size describe the finished stream, which std::free releases once copied.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Defaults must follow in_color_space, and progression must follow the defaults.
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(16 * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < 16; ++x) {
      for (int c = 0; c < 3; ++c) {
        row[static_cast<std::size_t>(x * 3 + c)] =
            Sample(x / 2, static_cast<int>(info.next_scanline) / 3, c);
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The target's first byte chooses the name (bit 0: a Targa) and the framing (above it).
void PictureSeeds() {
  const std::string target = "fuzz_picture_import";
  // The choice byte is prepended to each picture. The Targa seeds use the odd values 1 and 3, and
  // the other choices 0, 2 and 4 vary the bits above.
  const auto write = [&](const std::string& name, std::uint8_t choice, const Bytes& picture) {
    Bytes bytes = {choice};
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    Write(target, name, bytes);
  };
  GifPicture gif89;
  gif89.version = "89a";
  gif89.screenWidth = 24;
  gif89.screenHeight = 10;
  gif89.bits = 3;
  gif89.pixels = Pixels(24, 10, 8, 10);
  gif89.beforeImage = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00};  // colour 2 transparent
  write("png-rgb-fit", 0, Png(PNG_COLOR_TYPE_RGB));
  write("png-rgba-fill", 2, Png(PNG_COLOR_TYPE_RGB_ALPHA));
  write("jpeg-stretch", 4, Jpeg(false));
  write("jpeg-progressive", 0, Jpeg(true));
  write("gif89a-transparent", 2, huemill::testing::BuildGif(gif89));
  write("bmp", 0, Bmp());
  write("tga", 1, Tga(false));
  write("tga-run-length", 3, Tga(true));
  write("pnm", 4, Pnm());
}

// Key scripts for the whole program over the pictures fuzz_program puts in its directory
// (a320, b640, c2, d4, e400, f_local, g89 .gif in the chooser's order; PAIR.BLD and SOLO.BLD):
// together they reach every screen. A first byte 01h or 02h picks the EGA or the monochrome card.
void ProgramSeeds() {
  const std::string target = "fuzz_program";
  const struct {
    const char* name;
    const char* keys;
  } seeds[] = {
      {"gif-save", "xG{Enter}1NC{Enter}QY"},
      {"laboratory", "xG{Enter}LNCR+DG-D {Space}+DVAUCMYW+D9{Esc}QY"},
      {"question-planes", "xG{Right}{Enter}Y4NCP{Esc}QY"},
      {"two-colours-declined", "xG{Right}{Right}{Enter}NQY"},
      {"interlaced-palettes", "xG{Right}{Right}{Right}{Enter}Y2NC3{Esc}QY"},
      {"nipper", "xG{Left}{Enter}Y3NC{Enter}QY"},
      {"local-table-everex", "xG{Down}{Enter}5NC8{Enter}QY"},
      {"refused-89a", "xG{Down}{Right}{Enter}k{Esc}QY"},
      {"pair-fine-tuning",
       "xB{Enter}F150{Enter}50{Enter}{Enter}{Enter}200{Enter}0{Enter}{Enter}{Enter}7{Enter}6NC{Esc}"
       "QY"},
      {"bld-without-plt", "xB{Right}{Enter}k{Esc}QY"},
      {"user-mode-notes",
       "xG{Enter}XH{Space}Y&H25{Enter}640{Enter}480{Enter}50{Enter}{Enter}OUT{Enter}NC{Enter}QY"},
      {"presets", "xG{Enter}ANC{Esc}ENC{Esc}PNC{Esc}TNC{Esc}VNC{Esc}7NC{Esc}QY"},
      {"tiny-output",
       "xG{Enter}XY&H25{Enter}8{Enter}2{Enter}1{Enter}{Enter}{Enter}NkY&H25{Enter}640{Enter}480{"
       "Enter}"
       "100{Enter}{Enter}{Enter}N{Esc}QY"},
      {"overwrite", "xG{Enter}1NC{Enter}1NC{Enter}QY"},
      {"exit-declined", "xQNQY"},
      {"new-picture", "xG{Enter}NB{Enter}1NCP{Esc}QY"},
      {"captures", "xG{text t}{Enter}{attr a}1NC{shot s}{Esc}QY"},
      {"ega", "\x01xG{Enter}LNC{Esc}4NC{Esc}QY"},
      {"mono", "\x02x"},
  };
  // The key text is written as given, including the leading 01h or 02h of the last two seeds.
  for (const auto& seed : seeds) Write(target, seed.name, std::string(seed.keys));
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output directory, is required; otherwise the program exits with
  // status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  // root must be set before the seed functions, since every Write uses it.
  root = argv[1];
  GifSeeds();
  WorkFileSeeds();
  KeyScriptSeeds();
  PictureSeeds();
  ProgramSeeds();
  return 0;
}

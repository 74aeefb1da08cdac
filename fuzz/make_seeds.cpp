// Writes the seed corpus of the fuzz targets: small valid and nearly valid inputs of every kind
// the targets read, made with the project's own memory-image writer and the test suite's GIF
// and LZW builders.
//   fuzz_seeds DIR  →  DIR/fuzz_gif_reader/…, DIR/fuzz_work_files/…, DIR/fuzz_key_script/…
#include <cstdint>
#include <cstdio>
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

std::filesystem::path root;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const auto directory = root / target;
  std::filesystem::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string& target, const std::string& name, const std::string& text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

void GifSeeds() {
  const std::string target = "fuzz_gif_reader";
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
  literal.beforeImage = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00,
                         0x00, 0x21, 0xFE, 0x02, 'h',  'i',  0x00};
  Bytes withJunk = {'j', 'u', 'n', 'k'};
  const Bytes literalFile = huemill::testing::BuildGif(literal);
  withJunk.insert(withJunk.end(), literalFile.begin(), literalFile.end());
  Write(target, "literal-extensions-junk", withJunk);

  // Nearly valid: cut inside the image descriptor, and the wrong version.
  Write(target, "cut-descriptor",
        Bytes(literalFile.begin(), literalFile.begin() + 13 + 48 + 14 + 5));
  GifPicture v89 = literal;
  v89.version = "89a";
  Write(target, "version-89a", huemill::testing::BuildGif(v89));
}

Bytes MemoryImage(const Bytes& block, std::uint16_t segment) {
  huemill::platform::MemorySink sink;
  huemill::input::SaveMemoryImage(sink, block, segment, 0);
  return sink.Bytes();
}

void WorkFileSeeds() {
  const std::string target = "fuzz_work_files";
  Bytes palette(768);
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
  Write(target, "braces-and-lines", "a{{b}}c\r\nd{text out.txt}\n{attr a.txt}{ESC}");
  // «, », │, ║, é, ◙ and ♪ (the glyphs of the keys 10 and 13), two control bytes.
  Write(target, "code-page",
        "\xC2\xAB\xC2\xBB\xE2\x94\x82\xE2\x95\x91\xC3\xA9\xE2\x97\x99\xE2\x99\xAA\x01\x1B");
  Write(target, "unknown-word", "ab{Nope}");
  Write(target, "open-brace", "ab{Enter");
  Write(target, "not-utf8", "ab\xC3(");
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
  for (const auto& seed : seeds) Write(target, seed.name, std::string(seed.keys));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  root = argv[1];
  GifSeeds();
  WorkFileSeeds();
  KeyScriptSeeds();
  ProgramSeeds();
  return 0;
}

// Any bytes as a key script for the whole program: the real screens run headless, as
// `huemill --display=headless --keys=FILE` runs them, over a few pictures in a private
// directory, so every screen, prompt, mode, the Laboratory, Fine Tuning and both savers can be
// reached. What must hold: no crash, no hang, no sanitizer report, whatever the keys.
//
// The input's slashes, backslashes and tildes are dropped first, so no typed path (chooser,
// output directory, capture file) can lead out of the directory. A first byte 01h, 02h or 03h
// chooses the emulated card (EGA, monochrome, CGA; VGA otherwise) and is not a key. At most
// kMaxKeys keys of a script are used, which bounds the time an input may take.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "hosts/script_console.h"
#include "input/memory_image.h"
#include "lzw_gif.h"
#include "platform/byte_streams.h"
#include "platform/errors.h"
#include "platform/key_script.h"
#include "shell/screens.h"

namespace {

using namespace huemill;
using fuzz::Bytes;
using fuzz::LzwGif;

constexpr std::size_t kMaxKeys = 200;

struct Fixture {
  std::string name;
  Bytes bytes;
};

Bytes MemoryImage(const Bytes& block, std::uint16_t segment) {
  platform::MemorySink sink;
  input::SaveMemoryImage(sink, block, segment, 0);
  return sink.Bytes();
}

// The pictures of the directory, in the chooser's order: each kind of size question, a local
// colour table, interlacing, a refused version, and a .BLD/.PLT pair.
std::vector<Fixture> MakeFixtures() {
  std::vector<Fixture> fixtures = {
      // 320 × 200 × 256: placed directly, no question
      {"a320.gif", fuzz::BuildLzwGif({320, 200, 8, 0, 0, 320, 200, 0x00, true, 5})},
      // 640 × 480 × 16: "MIDLIFT recommended."
      {"b640.gif", fuzz::BuildLzwGif({640, 480, 4, 0, 0, 640, 480, 0x00, true, 20})},
      // two colours: "NOT RECOMMENDED!"
      {"c2.gif", fuzz::BuildLzwGif({160, 100, 1, 0, 0, 160, 100, 0x00, true, 20})},
      // four colours, interlaced, an image smaller than its screen: "LOWLIFT recommended."
      {"d4.gif", fuzz::BuildLzwGif({200, 150, 2, 20, 10, 120, 90, 0x40, true, 10})},
      // 400 × 300 × 256: "NIPPER recommended."
      {"e400.gif", fuzz::BuildLzwGif({400, 300, 8, 0, 0, 400, 300, 0x00, true, 30})},
      // a local colour table and no global one
      {"f_local.gif", fuzz::BuildLzwGif({320, 200, 3, 0, 0, 320, 200, 0x82, false, 10})},
  };
  fuzz::GifPicture v89;
  v89.version = "89a";
  v89.screenWidth = 16;
  v89.screenHeight = 8;
  v89.bits = 2;
  v89.pixels = fuzz::Pixels(16, 8, 4, 0);
  fixtures.push_back({"g89.gif", testing::BuildGif(v89)});
  Bytes frame(64000);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint8_t>(i / 320 + i % 7);
  Bytes palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
  fixtures.push_back({"PAIR.BLD", MemoryImage(frame, 0xA000)});
  fixtures.push_back({"pair.plt", MemoryImage(palette, 0x1000)});
  // A .BLD without its partner: "Matching .PLT file NOT FOUND !"
  fixtures.push_back({"SOLO.BLD", MemoryImage(frame, 0xA000)});
  return fixtures;
}

std::vector<Fixture> fixtures;
hosts::Fonts fonts;
std::string privateDirectory;

void RemovePrivateDirectory() {
  std::error_code error;
  std::filesystem::remove_all(privateDirectory, error);
}

// Puts the directory back as every run finds it: the pictures and nothing else.
void ResetDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
  for (const Fixture& fixture : fixtures) {
    std::ofstream(fixture.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(fixture.bytes.data()),
               static_cast<std::streamsize>(fixture.bytes.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // On a tmpfs where there is one: the saves flush every file to the disk, which a tmpfs skips.
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/huemill-fuzz-program-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("fuzz_program: no private directory");
    std::abort();
  }
  privateDirectory = pattern;
  std::atexit(RemovePrivateDirectory);
  std::string problems;
  fonts = hosts::LoadFonts(problems);
  fixtures = MakeFixtures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  display::AdapterKind adapterKind = display::AdapterKind::Vga;
  if (size > 0 && data[0] >= 1 && data[0] <= 3) {
    constexpr display::AdapterKind kCards[] = {
        display::AdapterKind::Ega, display::AdapterKind::Mono, display::AdapterKind::Cga};
    adapterKind = kCards[data[0] - 1];
    ++data;
    --size;
  }
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c != '/' && c != '\\' && c != '~') text += c;
  }
  platform::ScriptParseResult parsed = platform::ParseKeyScript(text);
  if (!parsed.error.empty()) return -1;
  std::size_t keys = 0;
  std::size_t end = 0;
  while (end < parsed.steps.size() && keys < kMaxKeys) {
    keys += parsed.steps[end++].action == platform::ScriptAction::PressKey;
  }
  parsed.steps.resize(end);

  ResetDirectory();
  display::DisplayAdapter adapter(adapterKind);
  adapter.SetGraphicsFont(std::span<const std::uint8_t, 2048>(fonts.graphics));
  hosts::HeadlessConsole host;
  hosts::ScriptConsole console(host, adapter, fonts, std::move(parsed.steps));
  shell::Session session(ui::Pc{adapter, console});
  try {
    shell::RunScreens(session);
  } catch (const platform::ScriptEnded&) {
  }
  return 0;
}

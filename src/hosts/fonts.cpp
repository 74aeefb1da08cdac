#include "hosts/fonts.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace huemill::hosts {
namespace {

// The console fonts of Debian's console-data package (GPL-2), read where the package puts them.
constexpr const char* kFontFolder = "/usr/share/consolefonts/";
constexpr const char* kTextFont = "default8x16.psf.gz";    // 8 × 16, in code-page-437 order
constexpr const char* kGraphicsFont = "cp865-8x8.psf.gz";  // 8 × 8, code page 437 but for three
constexpr const char* kPatchFont = "cp850-8x8.psf.gz";     // supplies those three glyphs

// Glyphs where code page 865 differs from 437, and where code page 850 keeps the 437 shape.
struct GlyphPatch {
  std::uint8_t cp437;  // glyph replaced in the graphics font
  std::uint8_t cp850;  // the same character in code page 850
};
constexpr std::array<GlyphPatch, 3> kGraphicsPatches{{
    {0x9B, 0xBD},  // cent sign
    {0x9D, 0xBE},  // yen sign
    {0xAF, 0xAF},  // right guillemet
}};

// PSF1 header: magic 36h 04h, mode (bit 0: 512 glyphs), glyph height in bytes.
constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;

struct GzCloser {
  void operator()(gzFile_s* file) const { gzclose(file); }
};

}  // namespace

bool LoadPsfFont(const std::string& path, int height, std::span<std::uint8_t> glyphs) {
  const std::size_t bytes = static_cast<std::size_t>(256) * static_cast<std::size_t>(height);
  if (height <= 0 || height > 32 || glyphs.size() < bytes) return false;
  // gzopen reads uncompressed files transparently.
  std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
  if (!file) return false;
  std::array<std::uint8_t, 4> header{};
  if (gzread(file.get(), header.data(), header.size()) != static_cast<int>(header.size())) {
    return false;
  }
  if (header[0] != kPsf1Magic0 || header[1] != kPsf1Magic1 || header[3] != height) return false;
  // Only the first 256 glyphs are code-page positions; a 512-glyph font's rest is ignored.
  std::array<std::uint8_t, 256 * 32> buffer{};
  if (gzread(file.get(), buffer.data(), static_cast<unsigned>(bytes)) != static_cast<int>(bytes)) {
    return false;
  }
  std::copy_n(buffer.begin(), bytes, glyphs.begin());
  return true;
}

Fonts LoadFonts(std::string& problems) {
  Fonts fonts;
  problems.clear();
  const std::string folder = kFontFolder;
  auto note = [&problems](const std::string& text) {
    if (!problems.empty()) problems += "; ";
    problems += text;
  };

  fonts.textLoaded = LoadPsfFont(folder + kTextFont, 16, fonts.text);
  if (!fonts.textLoaded) note("no 8x16 font at " + folder + kTextFont);

  fonts.graphicsLoaded = LoadPsfFont(folder + kGraphicsFont, 8, fonts.graphics);
  if (!fonts.graphicsLoaded) {
    note("no 8x8 font at " + folder + kGraphicsFont);
    return fonts;
  }
  std::array<std::uint8_t, 256 * 8> patch{};
  if (!LoadPsfFont(folder + kPatchFont, 8, patch)) {
    note("no 8x8 font at " + folder + kPatchFont + " (cent, yen and guillemet glyphs differ)");
    return fonts;
  }
  for (const GlyphPatch& p : kGraphicsPatches) {
    std::copy_n(patch.begin() + p.cp850 * 8, 8, fonts.graphics.begin() + p.cp437 * 8);
  }
  return fonts;
}

}  // namespace huemill::hosts

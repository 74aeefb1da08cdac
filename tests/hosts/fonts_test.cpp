#include "hosts/fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace huemill::hosts {
namespace {

namespace fs = std::filesystem;

bool ConsoleFontsInstalled() {
  return fs::exists("/usr/share/consolefonts/default8x16.psf.gz") &&
         fs::exists("/usr/share/consolefonts/cp865-8x8.psf.gz") &&
         fs::exists("/usr/share/consolefonts/cp850-8x8.psf.gz");
}

std::uint8_t Mirror(std::uint8_t row) {
  std::uint8_t mirrored = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (row & (1 << bit)) mirrored |= static_cast<std::uint8_t>(0x80 >> bit);
  }
  return mirrored;
}

// The rows of a glyph, height bytes from glyph index g.
template <std::size_t N>
std::vector<std::uint8_t> Glyph(const std::array<std::uint8_t, N>& glyphs, int g, int height) {
  return std::vector<std::uint8_t>(glyphs.begin() + g * height, glyphs.begin() + (g + 1) * height);
}

bool IsBlank(const std::vector<std::uint8_t>& rows) {
  for (std::uint8_t r : rows) {
    if (r != 0) return false;
  }
  return true;
}

// A double horizontal line (CDh): every row empty or full, exactly two full rows, not adjacent.
bool IsDoubleHorizontalLine(const std::vector<std::uint8_t>& rows) {
  std::vector<int> full;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i] == 0xFF) {
      full.push_back(i);
    } else if (rows[i] != 0) {
      return false;
    }
  }
  return full.size() == 2 && full[1] - full[0] == 2;
}

TEST(Fonts, SystemFontsLoadInCodePage437Order) {
  if (!ConsoleFontsInstalled()) GTEST_SKIP() << "console-data is not installed";
  std::string problems = "stale";
  const Fonts fonts = LoadFonts(problems);
  EXPECT_EQ(problems, "");
  ASSERT_TRUE(fonts.textLoaded);
  ASSERT_TRUE(fonts.graphicsLoaded);

  EXPECT_FALSE(IsBlank(Glyph(fonts.text, 'A', 16)));
  EXPECT_FALSE(IsBlank(Glyph(fonts.graphics, 'A', 8)));
  EXPECT_TRUE(IsBlank(Glyph(fonts.text, ' ', 16)));
  EXPECT_TRUE(IsDoubleHorizontalLine(Glyph(fonts.text, 0xCD, 16)));
  EXPECT_TRUE(IsDoubleHorizontalLine(Glyph(fonts.graphics, 0xCD, 8)));
  // Full block DBh: every pixel set.
  for (std::uint8_t row : Glyph(fonts.text, 0xDB, 16)) EXPECT_EQ(row, 0xFF);
}

TEST(Fonts, GraphicsFontHasTheCodePage437CentYenAndGuillemet) {
  if (!ConsoleFontsInstalled()) GTEST_SKIP() << "console-data is not installed";
  std::string problems;
  const Fonts fonts = LoadFonts(problems);
  ASSERT_TRUE(fonts.graphicsLoaded) << problems;

  // » (AFh) is « (AEh) mirrored; the unpatched font has ¤ there.
  const auto left = Glyph(fonts.graphics, 0xAE, 8);
  const auto right = Glyph(fonts.graphics, 0xAF, 8);
  ASSERT_FALSE(IsBlank(left));
  for (int row = 0; row < 8; ++row) EXPECT_EQ(right[row], Mirror(left[row])) << "row " << row;

  // ¢ (9Bh): the stem crosses the C above and below; the unpatched font has ø there.
  const auto cent = Glyph(fonts.graphics, 0x9B, 8);
  EXPECT_EQ(cent.front(), 0x18);
  EXPECT_EQ(cent.back(), 0x18);
  // ¥ (9Dh): a centred stem under the crossbars; the unpatched font has Ø there.
  const auto yen = Glyph(fonts.graphics, 0x9D, 8);
  EXPECT_EQ(yen[6], 0x18);
  EXPECT_EQ(yen[7], 0x18);
}

class PsfFile : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(path_); }

  // Writes a plain PSF1 file: header bytes, then glyph g's rows all equal to g.
  void Write(std::array<std::uint8_t, 4> header, int glyphCount, int height) {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    for (int g = 0; g < glyphCount; ++g) {
      for (int r = 0; r < height; ++r) out.put(static_cast<char>(g));
    }
  }

  std::string path_ =
      (fs::temp_directory_path() / ("huemill-font-" + std::to_string(getpid()) + ".psf")).string();
};

TEST_F(PsfFile, ReadsTheFirst256GlyphsOfAPlainFont) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> header;  // magic 36h 04h, mode, height
    int glyphs;                          // glyphs in the file
  };
  const Case cases[] = {
      {"256 glyphs", {0x36, 0x04, 0x00, 8}, 256},
      {"512 glyphs (mode bit 0)", {0x36, 0x04, 0x01, 8}, 512},
      {"with a Unicode table flag (mode bit 1)", {0x36, 0x04, 0x02, 8}, 256},
  };
  for (const Case& c : cases) {
    Write(c.header, c.glyphs, 8);
    std::array<std::uint8_t, 256 * 8> glyphs{};
    ASSERT_TRUE(LoadPsfFont(path_, 8, glyphs)) << c.what;
    EXPECT_EQ(glyphs[0x41 * 8 + 3], 0x41) << c.what;
    EXPECT_EQ(glyphs[255 * 8 + 7], 255) << c.what;
  }
}

TEST_F(PsfFile, RefusesWhatIsNotSuchAFont) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> header;
    int glyphs;
    int askedHeight;
  };
  const Case cases[] = {
      {"wrong magic", {0x72, 0xB5, 0x4A, 0x86}, 256, 8},
      {"other height than asked", {0x36, 0x04, 0x00, 16}, 256, 8},
      {"truncated glyph data", {0x36, 0x04, 0x00, 8}, 200, 8},
  };
  for (const Case& c : cases) {
    Write(c.header, c.glyphs, c.header[3]);
    std::array<std::uint8_t, 256 * 16> glyphs{};
    EXPECT_FALSE(LoadPsfFont(path_, c.askedHeight, glyphs)) << c.what;
  }
  std::array<std::uint8_t, 256 * 8> glyphs{};
  EXPECT_FALSE(LoadPsfFont(path_ + ".missing", 8, glyphs));
  Write({0x36, 0x04, 0x00, 8}, 256, 8);
  std::array<std::uint8_t, 100> tooSmall{};
  EXPECT_FALSE(LoadPsfFont(path_, 8, tooSmall)) << "a buffer smaller than 256 glyphs";
}

}  // namespace
}  // namespace huemill::hosts

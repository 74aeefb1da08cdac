// Bad GIF files through the whole program: what the user is shown, where the program goes on,
// what lands in "temp.bld", and that the file itself is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "hardening/bad_input_harness.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace huemill::testing {
namespace {

constexpr std::size_t kFrameBytes = 64000;

// Pixels 1–255, never 0, so what the decoder did not write (0) stands out.
Bytes Pattern(int width, int height) {
  Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % 255 + 1);
    }
  }
  return pixels;
}

GifPicture Picture(int screenWidth, int screenHeight, int imageWidth, int imageHeight) {
  GifPicture gif;
  gif.screenWidth = screenWidth;
  gif.screenHeight = screenHeight;
  gif.width = imageWidth;
  gif.height = imageHeight;
  gif.pixels = Pattern(imageWidth, imageHeight);
  return gif;
}

// Offset of the image separator of a built GIF.
std::size_t SeparatorAt(const GifPicture& gif) {
  return 13 + (gif.globalTable ? 3u << gif.bits : 0u) + gif.beforeImage.size();
}

// What "temp.bld" holds afterwards.
enum class Frame {
  None,     // not written
  Zero,     // every byte 0: nothing was decoded
  Partial,  // a leading run of the picture's bytes, 0 after it
  Whole,    // the expected frame exactly
};

struct Outcome {
  std::optional<std::string> message;  // the box shown before the last key
  Where where;
  Frame frame;
};

class BadGif : public ::testing::Test {
 protected:
  BadGif() : dir(true) {}

  // Runs G, Return on the only GIF, Y to a size warning when one is expected, and one more key
  // to take away a message.
  Outcome RunOn(const Bytes& file, bool warned, const Bytes& expectedFrame,
                std::string* asked = nullptr,
                display::AdapterKind adapter = display::AdapterKind::Vga) {
    std::filesystem::remove(dir.Path() + "temp.bld");
    WriteBytes(dir.Path() + "bad.gif", file);
    const auto before = StateOf(dir.Path() + "bad.gif");
    program = std::make_unique<BadInputRun>(adapter);
    const std::size_t lastKey = warned ? 4 : 3;
    program->Run(warned ? "xG{Enter}Yk" : "xG{Enter}k");
    Outcome outcome{MessageIn(program->Before(lastKey)), program->Now(), Frame::None};
    if (asked != nullptr && warned) *asked = MessageIn(program->Before(3)).value_or("");
    // Whatever is shown is shown on the text screen.
    EXPECT_TRUE(program->textMode.at(lastKey)) << program->Before(lastKey);
    EXPECT_EQ(StateOf(dir.Path() + "bad.gif"), before) << "the GIF was changed";
    EXPECT_TRUE(LeftoversIn(dir.Path()).empty());

    const auto copy = StateOf(dir.Path() + "temp.bld");
    if (!copy) return outcome;
    EXPECT_EQ(copy->bytes.size(), 7 + kFrameBytes);
    const Bytes frame(copy->bytes.begin() + 7, copy->bytes.end());
    const auto zeros = static_cast<std::size_t>(std::count(frame.begin(), frame.end(), 0));
    const auto written =
        static_cast<std::size_t>(std::find(frame.begin(), frame.end(), 0) - frame.begin());
    if (zeros == frame.size()) {
      outcome.frame = Frame::Zero;
    } else if (frame == expectedFrame) {
      outcome.frame = Frame::Whole;
    } else if (written + zeros == frame.size() &&
               std::equal(frame.begin(), frame.begin() + static_cast<long>(written),
                          expectedFrame.begin())) {
      outcome.frame = Frame::Partial;
    }
    return outcome;
  }

  TempDir dir;
  std::unique_ptr<BadInputRun> program;
};

constexpr const char* kNoMessage = nullptr;

struct Expected {
  const char* message;  // kNoMessage: none
  Where where;
  Frame frame;
};

void ExpectOutcome(const Outcome& got, const Expected& want, const std::string& label) {
  if (want.message == kNoMessage) {
    EXPECT_EQ(got.message, std::nullopt) << label;
  } else {
    EXPECT_EQ(got.message, std::optional<std::string>(want.message)) << label;
  }
  EXPECT_EQ(got.where, want.where) << label;
  EXPECT_EQ(static_cast<int>(got.frame), static_cast<int>(want.frame)) << label;
}

TEST_F(BadGif, CutShortAtEveryFieldBoundary) {
  const GifPicture gif = Picture(320, 200, 320, 200);
  const Bytes whole = BuildGif(gif);
  ASSERT_EQ(SeparatorAt(gif), 781u);
  struct Cut {
    std::size_t length;
    const char* field;  // what the file ends in front of
    Expected expected;
  };
  const Cut cuts[] = {
      {0, "everything (empty file)", {"Bad GIF siganture", Where::Chooser, Frame::None}},
      {1, "the two bytes after G", {"Bad GIF siganture", Where::Chooser, Frame::None}},
      {2, "the second byte after G", {"IBad GIF siganture", Where::Chooser, Frame::None}},
      {3, "the version", {"IFBad GIF siganture", Where::Chooser, Frame::None}},
      {5, "the version's last byte", {"IFBad GIF siganture", Where::Chooser, Frame::None}},
      {6, "the screen width", {"", Where::Chooser, Frame::None}},
      {7, "the screen width's high byte", {"", Where::Chooser, Frame::None}},
      {8, "the screen height", {"", Where::Chooser, Frame::None}},
      {10, "the screen flags", {"", Where::Chooser, Frame::None}},
      {11, "the background byte", {"", Where::Chooser, Frame::None}},
      {12, "the aspect byte", {"", Where::Chooser, Frame::None}},
      {13, "the global colour table", {"", Where::Chooser, Frame::None}},
      {14, "the first entry's green", {"", Where::Chooser, Frame::None}},
      {780, "the last table byte", {"", Where::Chooser, Frame::None}},
      {781, "the image separator", {"Bad Image Block Separator", Where::Ended, Frame::None}},
      {782, "the image left", {"", Where::Chooser, Frame::None}},
      {784, "the image top", {"", Where::Chooser, Frame::None}},
      {786, "the image width", {"", Where::Chooser, Frame::None}},
      {788, "the image height", {"", Where::Chooser, Frame::None}},
      {790, "the image flags", {"", Where::Chooser, Frame::None}},
      {791, "the code size", {"", Where::Chooser, Frame::None}},
      {792, "the first sub-block", {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
      {793, "the first sub-block's data", {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
      {792 + 30000, "the middle of the data", {kNoMessage, Where::VideoModeMenu, Frame::Partial}},
      {whole.size() - 2, "the block terminator", {kNoMessage, Where::VideoModeMenu, Frame::Whole}},
      {whole.size() - 1, "the trailer", {kNoMessage, Where::VideoModeMenu, Frame::Whole}},
  };
  // With the 256-colour mode the picture is decoded on the screen, without it in memory.
  for (const auto adapter : {display::AdapterKind::Vga, display::AdapterKind::Ega}) {
    for (const Cut& cut : cuts) {
      const Bytes file(whole.begin(), whole.begin() + static_cast<long>(cut.length));
      ExpectOutcome(RunOn(file, false, gif.pixels, nullptr, adapter), cut.expected,
                    "cut before " + std::string(cut.field) + " (" + std::to_string(cut.length) +
                        " bytes), adapter " + std::to_string(static_cast<int>(adapter)));
    }
  }
}

// Rewrites one byte of a built GIF.
Bytes WithByte(Bytes file, std::size_t at, std::uint8_t value) {
  file.at(at) = value;
  return file;
}

TEST_F(BadGif, MalformedHeadersAndData) {
  GifPicture plain = Picture(320, 200, 320, 200);
  GifPicture v89 = plain;
  v89.version = "89a";
  GifPicture noImage = plain;
  noImage.withImage = false;
  const std::size_t codeSizeAt = SeparatorAt(plain) + 10;

  // Code size 2: clear (4), the pixel 1, then 7, a code beyond the next free one (6).
  GifPicture corrupt = Picture(320, 200, 320, 200);
  corrupt.bits = 2;
  Bytes corruptFile = BuildGif(corrupt);
  const std::size_t dataAt = SeparatorAt(corrupt) + 11;
  corruptFile.resize(dataAt);
  // One 3-byte sub-block holding the codes 4, 1, 7 (and filler bits), the terminator, ";".
  const Bytes corruptData = {0x03, 0xCC, 0x01, 0xFF, 0x00, ';'};
  corruptFile.insert(corruptFile.end(), corruptData.begin(), corruptData.end());
  Bytes corruptFrame(kFrameBytes, 0);
  corruptFrame[0] = 1;

  const std::string text = "no signature at all";
  struct Case {
    const char* name;
    Bytes file;
    Bytes frame;  // the expected WorkFrame
    Expected expected;
  };
  const Case cases[] = {
      {"no G",
       Bytes(text.begin(), text.end()),
       {},
       {"Bad GIF siganture", Where::Chooser, Frame::None}},
      {"GIF89a", BuildGif(v89), {}, {"IFBad GIF siganture", Where::Chooser, Frame::None}},
      {"no image", BuildGif(noImage), {}, {"Bad Image Block Separator", Where::Ended, Frame::None}},
      {"a code beyond the table",
       corruptFile,
       corruptFrame,
       {kNoMessage, Where::VideoModeMenu, Frame::Whole}},
      {"code size 0",
       WithByte(BuildGif(plain), codeSizeAt, 0),
       {},
       {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
      {"code size 1",
       WithByte(BuildGif(plain), codeSizeAt, 1),
       {},
       {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
      {"code size 9",
       WithByte(BuildGif(plain), codeSizeAt, 9),
       {},
       {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
      {"code size 255",
       WithByte(BuildGif(plain), codeSizeAt, 255),
       {},
       {kNoMessage, Where::VideoModeMenu, Frame::Zero}},
  };
  for (const Case& c : cases) {
    ExpectOutcome(RunOn(c.file, false, c.frame), c.expected, c.name);
  }
}

// The top-left 320 × 200 of a larger picture, as direct placement keeps it.
Bytes TopLeft(const Bytes& pixels, int width) {
  Bytes frame(kFrameBytes, 0);
  for (int y = 0; y < 200; ++y) {
    std::copy_n(pixels.begin() + y * width, 320, frame.begin() + y * 320);
  }
  return frame;
}

TEST_F(BadGif, SizesOutsideTheMaps) {
  // A 16 × 16 image on a 65535 × 65535 screen: every pixel maps to column 0, row 0; the first
  // column and the last row decoded win.
  const GifPicture huge = Picture(65535, 65535, 16, 16);
  Bytes hugeFrame(kFrameBytes, 0);
  hugeFrame[0] = huge.pixels[15 * 16];

  // On a 2000-column screen only source columns below 1024 have map entries: an image at
  // columns 1000–1099 lands on columns 159–163 and the rest is dropped.
  GifPicture wide = Picture(2000, 100, 100, 100);
  wide.left = 1000;
  Bytes wideFrame(kFrameBytes, 0);
  for (int y = 0; y < 100; ++y) {
    const int row = static_cast<int>(static_cast<double>(y) / 100 * 199);
    int previous = -1;
    for (int x = 1000; x < 1024; ++x) {
      const int column = static_cast<int>(static_cast<double>(x) / 2000 * 319);
      if (column == previous) continue;
      previous = column;
      wideFrame[static_cast<std::size_t>(row * 320 + column)] =
          wide.pixels[static_cast<std::size_t>(y * 100 + x - 1000)];
    }
  }

  // An image larger than its 320 × 200 screen keeps its top-left 320 × 200.
  const GifPicture larger = Picture(320, 200, 400, 250);

  const GifPicture empty = Picture(0, 0, 10, 10);

  struct Case {
    const char* name;
    GifPicture gif;
    Bytes frame;
    const char* question;
    Frame result;
  };
  const Case cases[] = {
      {"65535 x 65535 screen", huge, hugeFrame,
       " 65535 x 65535 x 256 GIF found.  NIPPER recommended.  Continue [Y/n]", Frame::Whole},
      {"image beyond column 1024", wide, wideFrame,
       " 2000 x 100 x 256 GIF found.  NIPPER recommended.  Continue [Y/n]", Frame::Whole},
      {"image larger than its screen", larger, TopLeft(larger.pixels, 400), nullptr, Frame::Whole},
      {"0 x 0 screen",
       empty,
       {},
       " 0 x 0 x 256 GIF found.  NIPPER recommended.  Continue [Y/n]",
       Frame::Zero},
  };
  for (const Case& c : cases) {
    std::string asked;
    const bool warned = c.question != nullptr;
    ExpectOutcome(RunOn(BuildGif(c.gif), warned, c.frame, &asked),
                  {kNoMessage, Where::VideoModeMenu, c.result}, c.name);
    if (warned) {
      EXPECT_EQ(asked, c.question) << c.name;
    }
  }
}

TEST_F(BadGif, InterlacedImagesWithBogusSizes) {
  // Rows of a 320-wide image of height h at top t, given in interlaced order.
  auto interlaced = [](int top, int height, int fieldHeight) {
    GifPicture gif = Picture(320, 200, 320, fieldHeight);
    gif.top = top;
    gif.height = height;
    gif.interlaced = true;
    return gif;
  };
  // Three rows arrive as rows 0, 2, 1: the second row of pixels given lands on row 2.
  const GifPicture three = interlaced(0, 3, 3);
  Bytes threeFrame(kFrameBytes, 0);
  for (int given = 0; given < 3; ++given) {
    const int row = (given == 0) ? 0 : (given == 1 ? 2 : 1);
    std::copy_n(three.pixels.begin() + given * 320, 320, threeFrame.begin() + row * 320);
  }
  struct Case {
    const char* name;
    GifPicture gif;
    Bytes frame;
    Frame result;
  };
  const Case cases[] = {
      {"height 0", interlaced(0, 0, 4), {}, Frame::Zero},
      {"width 0",
       [&] {
         GifPicture g = interlaced(0, 4, 4);
         g.width = 0;
         return g;
       }(),
       {},
       Frame::Zero},
      {"top 65535, height 65535", interlaced(65535, 65535, 4), {}, Frame::Zero},
      {"three rows", three, threeFrame, Frame::Whole},
      // More rows than the data hold: the rows that came are placed.
      {"height 65535", interlaced(0, 65535, 20), {}, Frame::Partial},
  };
  for (const Case& c : cases) {
    const Outcome got = RunOn(BuildGif(c.gif), false, c.frame);
    if (c.result == Frame::Partial) {
      // Pass 1 places every 8th row: row 8 holds the second row of pixels given.
      const auto copy = StateOf(dir.Path() + "temp.bld");
      ASSERT_TRUE(copy.has_value()) << c.name;
      EXPECT_TRUE(std::equal(c.gif.pixels.begin() + 320, c.gif.pixels.begin() + 640,
                             copy->bytes.begin() + 7 + 8 * 320))
          << c.name;
      EXPECT_EQ(got.where, Where::VideoModeMenu) << c.name;
      continue;
    }
    ExpectOutcome(got, {kNoMessage, Where::VideoModeMenu, c.result}, c.name);
  }
}

TEST_F(BadGif, ALocalColourTableIsReadAsThePicturesPalette) {
  GifPicture gif = Picture(320, 200, 320, 200);
  gif.globalTable = false;
  gif.bits = 2;
  for (auto& p : gif.pixels) p &= 3;
  Bytes file = BuildGif(gif);
  const std::size_t flagsAt = SeparatorAt(gif) + 9;
  file[flagsAt] |= 0x80 | 1;  // a local table of 4 entries
  const Bytes table = {252, 0, 0, 0, 252, 0, 0, 0, 252, 128, 128, 128};
  file.insert(file.begin() + static_cast<long>(flagsAt + 1), table.begin(), table.end());
  const Outcome got = RunOn(file, false, gif.pixels);
  ExpectOutcome(got, {kNoMessage, Where::VideoModeMenu, Frame::Whole}, "local colour table");
  const auto& palette = program->session->buffers->paletteBuffer;
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(palette[i], table[i] >> 2) << i;
}

// Read system calls made by this process so far; nullopt where the kernel does not count them.
std::optional<long long> ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return std::nullopt;
}

// The readers skip byte by byte; a large file of other data must still be read in blocks, or
// the program sits on "Decoding" for minutes.
TEST_F(BadGif, LargeFilesAreSkippedInBlocks) {
  if (!ReadCalls()) GTEST_SKIP() << "no read counts in /proc/self/io";
  constexpr std::size_t kJunk = 1 << 20;
  GifPicture header = Picture(320, 200, 1, 1);
  header.withImage = false;
  Bytes noSeparator = BuildGif(header);
  noSeparator.insert(noSeparator.end() - 1, kJunk, '!');
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
    Where where;
  };
  const Case cases[] = {
      {"1 MB without a G", Bytes(kJunk, 'x'), "Bad GIF siganture", Where::Chooser},
      {"1 MB without an image separator", noSeparator, "Bad Image Block Separator", Where::Ended},
  };
  for (const Case& c : cases) {
    const long long before = *ReadCalls();
    const Outcome got = RunOn(c.file, false, {});
    EXPECT_LT(*ReadCalls() - before, 10000) << c.name;
    ExpectOutcome(got, {c.message, c.where, Frame::None}, c.name);
  }
}

}  // namespace
}  // namespace huemill::testing

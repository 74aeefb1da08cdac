#include "hosts/terminal_pixels.h"

#include <gtest/gtest.h>

#include <string>

#include "display/display_adapter.h"
#include "hosts/terminal_screen.h"

namespace huemill::hosts {
namespace {

TEST(TerminalPixels, TheProtocolComesFromTheChoiceTheNameOrTheAttributes) {
  struct Case {
    const char* chosen;
    PixelProtocol named;
    const char* answer;
    PixelProtocol expected;
  };
  const Case cases[] = {
      {nullptr, PixelProtocol::None, "\x1b[?63;1;2;4;6;9;15;22c", PixelProtocol::Sixel},  // VT340
      {nullptr, PixelProtocol::None, "\x1b[?64;1;2;6;9;15;22c", PixelProtocol::None},     // no 4
      {nullptr, PixelProtocol::None, "\x1b[?1;2c", PixelProtocol::None},                  // tmux
      {nullptr, PixelProtocol::None, "\x1b[?6c", PixelProtocol::None},  // the Linux console
      {nullptr, PixelProtocol::None, "\x1b[?4c", PixelProtocol::Sixel},
      {nullptr, PixelProtocol::None, "\x1b[?14;44c", PixelProtocol::None},  // 4 only as a digit
      {nullptr, PixelProtocol::None, "", PixelProtocol::None},              // no answer
      {nullptr, PixelProtocol::Kitty, "", PixelProtocol::Kitty},            // named by TERM
      {"", PixelProtocol::Sixel, "", PixelProtocol::Sixel},                 // empty: not chosen
      {"blocks", PixelProtocol::Kitty, "\x1b[?4c", PixelProtocol::None},
      {"sixel", PixelProtocol::None, "", PixelProtocol::Sixel},
      {"kitty", PixelProtocol::Sixel, "", PixelProtocol::Kitty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePixelProtocol(c.chosen, c.named, c.answer), c.expected)
        << (c.chosen ? c.chosen : "(unset)") << " / " << int(c.named) << " / "
        << std::string(c.answer).substr(std::min<std::size_t>(1, std::string(c.answer).size()));
  }
}

// A 640 × 350 screen with a red square, painted at 80 × 25 cells of 10 × 20 pixels.
struct PictureScreen {
  PictureScreen() {
    display.SetVideoMode(display::kModeEga640x350);
    display.FillRectangle(100, 100, 200, 200, 4);
  }
  std::string Paint(TerminalPainter& painter, bool waiting = false) {
    std::string out;
    painter.Paint(display, fonts, columns, rows, waiting, out);
    return out;
  }
  int columns = 80;
  int rows = 25;
  display::DisplayAdapter display;
  Fonts fonts;
};

TEST(TerminalPixels, AGraphicsScreenIsOnePictureSentAgainOnlyWhenItChanges) {
  if (!PixelPicturesAvailable()) GTEST_SKIP() << "built without libchafa";
  struct Case {
    PixelProtocol protocol;
    int columns, rows;
    std::string introducer;  // how the picture's sequence begins
    std::string place;       // the cell it is placed at
    std::string size;        // how it states its size in pixels
  };
  const Case cases[] = {
      // 800 × 480 usable pixels (the last row is kept free): the 4:3 area is 640 × 480, 64 × 24
      // cells, from column 9 (1-based) of row 1.
      {PixelProtocol::Sixel, 80, 25, "\x1bP", "\x1b[1;9H", "\"1;1;640;480"},
      {PixelProtocol::Kitty, 80, 25, "\x1b_G", "\x1b[1;9H", "s=640,v=480"},
      // 2000 × 1180 usable pixels: sixel at most 1000 a side (1000 × 750: 100 × 37 cells, a
      // height of 740 cut to whole sixels of 6), kitty the whole 1573 × 1180 (157 × 59 cells).
      {PixelProtocol::Sixel, 200, 60, "\x1bP", "\x1b[12;51H", "\"1;1;1000;738"},
      {PixelProtocol::Kitty, 200, 60, "\x1b_G", "\x1b[1;22H", "s=1570,v=1180"},
  };
  for (const Case& c : cases) {
    PictureScreen screen;
    screen.columns = c.columns;
    screen.rows = c.rows;
    TerminalPainter painter;
    painter.UsePixels(c.protocol, 10, 20);
    std::string out = screen.Paint(painter);
    const std::size_t place = out.find(c.place);
    ASSERT_NE(place, std::string::npos) << int(c.protocol) << ": not placed at its cell";
    EXPECT_EQ(out.compare(place + c.place.size(), c.introducer.size(), c.introducer), 0)
        << int(c.protocol) << ": the picture does not follow its place";
    EXPECT_EQ(out.find("▀"), std::string::npos) << "no half blocks";
    EXPECT_NE(out.find(c.size), std::string::npos) << int(c.protocol) << ": not 640 × 480 pixels";

    EXPECT_EQ(screen.Paint(painter, true).find(c.introducer), std::string::npos)
        << int(c.protocol) << ": nothing changed, nothing sent";
    screen.display.FillRectangle(0, 0, 3, 3, 14);
    EXPECT_NE(screen.Paint(painter).find(c.introducer), std::string::npos)
        << int(c.protocol) << ": a changed screen is sent again";

    // Back to text: cleared; kitty's pictures must be deleted, a clear does not remove them.
    screen.display.SetVideoMode(display::kModeText80);
    out = screen.Paint(painter);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b_Ga=d") != std::string::npos, c.protocol == PixelProtocol::Kitty);
  }
}

TEST(TerminalPixels, WithoutACellSizeOrAProtocolPicturesAreHalfBlocks) {
  struct Case {
    PixelProtocol protocol;
    int cellWidth, cellHeight;
  };
  const Case cases[] = {
      {PixelProtocol::None, 10, 20},
      {PixelProtocol::Sixel, 0, 0},  // the terminal did not tell its pixel size
      {PixelProtocol::Kitty, 10, 0},
  };
  for (const Case& c : cases) {
    PictureScreen screen;
    TerminalPainter painter;
    painter.UsePixels(c.protocol, c.cellWidth, c.cellHeight);
    EXPECT_FALSE(painter.UsesPixels());
    EXPECT_NE(screen.Paint(painter).find("▀"), std::string::npos) << int(c.protocol);
  }
}

}  // namespace
}  // namespace huemill::hosts

// Pictures in real pixels for terminals that take them: sixel graphics (xterm as a VT340, foot,
// mlterm, WezTerm, ...) and the kitty graphics protocol. libchafa scales the screen into the
// picture's cells and writes the protocol. Where no such protocol is offered (tmux, the Linux
// console, most terminals) the terminal shows the picture as half blocks instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/frame.h"

namespace huemill::hosts {

enum class PixelProtocol : std::uint8_t { None, Sixel, Kitty };

// The environment variable that overrides the choice: "blocks", "sixel" or "kitty".
inline constexpr const char* kPicturesVariable = "HUEMILL_TERMINAL_PICTURES";

// True when an answer to the primary device attributes request (ESC [ c), ESC [ ? a ; b ; … c,
// lists attribute 4, sixel graphics.
bool OffersSixel(std::string_view answer);

// The protocol to use: the one chosen in the environment variable if it is set (anything but
// "sixel" or "kitty" means none), else kitty or sixel when the environment names a terminal known
// to speak it, else sixel when the terminal's attributes offer it, else none.
PixelProtocol ChoosePixelProtocol(const char* chosen, PixelProtocol fromEnvironment,
                                  std::string_view attributesAnswer);

// The protocol libchafa's table of terminals gives for this process's environment (TERM,
// TERM_PROGRAM, ...); None when the program was built without libchafa.
PixelProtocol ProtocolOfEnvironment();

// False when the program was built without libchafa: no pixels, half blocks everywhere.
bool PixelPicturesAvailable();

// Writes a frame as a picture of whole terminal cells in one protocol.
class PixelPicture {
 public:
  explicit PixelPicture(PixelProtocol protocol);
  ~PixelPicture();
  PixelPicture(const PixelPicture&) = delete;
  PixelPicture& operator=(const PixelPicture&) = delete;

  // Appends the protocol's sequence that shows frame stretched over columns × rows cells of
  // cellWidth × cellHeight pixels, its top-left corner at the cursor's cell.
  void Append(const RgbFrame& frame, int columns, int rows, int cellWidth, int cellHeight,
              std::string& out);

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace huemill::hosts

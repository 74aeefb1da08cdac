/*
 * Picks a pixel protocol and, when built with libchafa, turns RGB frames into sixel or kitty
 * sequences. A non-empty override name wins, then libchafa's terminal table for the environment,
 * then the device attributes answer. Each PixelPicture keeps one canvas config and term info for
 * its whole life. Each Append packs the frame as RGBA, sets the geometry, draws a fresh canvas,
 * prints it and appends the text. Without libchafa every query reports none and Append writes
 * nothing.
 */
#include "hosts/terminal_pixels.h"

#include <cstring>
#include <vector>

#ifdef HUEMILL_HAVE_CHAFA
#include <chafa.h>
#endif

// Passed to chafa_term_db_detect so it reads this process's environment.
extern char** environ;

namespace huemill::hosts {

// Example: "\x1b[?62;4;6c" gives the list "62;4;6", and its second field is exactly "4", so true;
// a field "14" would not match.
bool OffersSixel(std::string_view answer) {
  // ESC [ ? then numbers separated by ';', ended by 'c'.
  const std::size_t start = answer.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = answer.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view list = answer.substr(start + 3, end - start - 3);
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    // With no semicolon left, substr(0, npos) is the whole remainder, so the last field is still
    // checked.
    if (list.substr(0, semicolon) == "4") return true;
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return false;
}

PixelProtocol ChoosePixelProtocol(const char* chosen, PixelProtocol fromEnvironment,
                                  std::string_view attributesAnswer) {
  // An empty string counts as unset; a set but unknown name such as "blocks" gives None rather
  // than falling back to detection.
  if (chosen != nullptr && *chosen != '\0') {
    if (std::strcmp(chosen, "sixel") == 0) return PixelProtocol::Sixel;
    if (std::strcmp(chosen, "kitty") == 0) return PixelProtocol::Kitty;
    return PixelProtocol::None;
  }
  if (fromEnvironment != PixelProtocol::None) return fromEnvironment;
  return OffersSixel(attributesAnswer) ? PixelProtocol::Sixel : PixelProtocol::None;
}

#ifdef HUEMILL_HAVE_CHAFA

bool PixelPicturesAvailable() {
  return true;
}

PixelProtocol ProtocolOfEnvironment() {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  PixelProtocol protocol = PixelProtocol::None;
  // Kitty is tested first, so a terminal with both gets kitty.
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    protocol = PixelProtocol::Kitty;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    protocol = PixelProtocol::Sixel;
  }
  chafa_term_info_unref(info);
  return protocol;
}

struct PixelPicture::Chafa {
  PixelProtocol protocol = PixelProtocol::None;
  ChafaTermInfo* info = nullptr;  // the fallback entry: it has the sequences of every protocol
  ChafaCanvasConfig* config = nullptr;
  std::vector<std::uint8_t> rgba;
};

PixelPicture::PixelPicture(PixelProtocol protocol) : chafa_(std::make_unique<Chafa>()) {
  chafa_->protocol = protocol;
  // Released in the destructor.
  chafa_->info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_->config = chafa_canvas_config_new();
  // Every protocol but Kitty, None included, configures sixel output.
  chafa_canvas_config_set_pixel_mode(chafa_->config, protocol == PixelProtocol::Kitty
                                                         ? CHAFA_PIXEL_MODE_KITTY
                                                         : CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
  // The screen's own colours: no contrast stretch, no dither over the program's dither.
  chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
  chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
}

PixelPicture::~PixelPicture() {
  chafa_canvas_config_unref(chafa_->config);
  chafa_term_info_unref(chafa_->info);
}

void PixelPicture::Append(const RgbFrame& frame, int columns, int rows, int cellWidth,
                          int cellHeight, std::string& out) {
  // A zero-sized frame or cell area appends nothing.
  if (frame.width <= 0 || frame.height <= 0 || columns <= 0 || rows <= 0) return;
  std::vector<std::uint8_t>& rgba = chafa_->rgba;
  // The buffer persists across calls. Each pixel's low 24 bits are read as 0xRRGGBB: 0x336699
  // becomes 0x33, 0x66, 0x99, then opaque 0xFF.
  rgba.resize(frame.pixels.size() * 4);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    rgba[4 * i] = static_cast<std::uint8_t>(frame.pixels[i] >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(frame.pixels[i] >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(frame.pixels[i]);
    rgba[4 * i + 3] = 0xFF;
  }
  // Set on every call because the cell count and cell size can change between frames.
  chafa_canvas_config_set_cell_geometry(chafa_->config, cellWidth, cellHeight);
  chafa_canvas_config_set_geometry(chafa_->config, columns, rows);
  ChafaCanvas* canvas = chafa_canvas_new(chafa_->config);
  // Rows are packed tightly, so the stride is width × 4 bytes.
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), frame.width,
                               frame.height, frame.width * 4);
  GString* printed = chafa_canvas_print(canvas, chafa_->info);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
}

#else

bool PixelPicturesAvailable() {
  return false;
}
PixelProtocol ProtocolOfEnvironment() {
  return PixelProtocol::None;
}
struct PixelPicture::Chafa {};
PixelPicture::PixelPicture(PixelProtocol) {}
PixelPicture::~PixelPicture() = default;
void PixelPicture::Append(const RgbFrame&, int, int, int, int, std::string&) {}

#endif

}  // namespace huemill::hosts

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <string_view>

#include "hosts/frame.h"
#include "hosts/hosts.h"
#include "hosts/letterbox.h"
#include "hosts/tones.h"
#include "platform/cp437.h"
#include "platform/errors.h"

#ifdef HUEMILL_HAVE_SDL2
#include <SDL.h>
#endif

namespace huemill::hosts {

#ifdef HUEMILL_HAVE_SDL2
namespace {

using platform::Key;

constexpr int kBaseWidth = 640;  // the first window's smallest size, pixels (4:3)
constexpr int kBaseHeight = 480;
constexpr std::uint64_t kFrameMs = 16;          // shortest time between two frames
constexpr std::uint64_t kBlinkHalfMs = 250;     // blinking cells: a quarter second on, one off
constexpr std::uint64_t kIdleRepaintMs = 1000;  // polling loops show late drawing this often
constexpr int kPollWaitMs = 50;                 // PollKey waits this long for an event at most
constexpr int kKeyWaitMs = 1000;                // ReadKey wakes at least this often
constexpr std::size_t kTypeAhead = 16;  // keys kept ahead of the program, as the PC's buffer
constexpr int kBeepHz = 800;
constexpr int kBeepTicks = 4;

// Keys SDL reports as key presses rather than text.
std::optional<Key> KeyForKeycode(SDL_Keycode code) {
  struct Entry {
    SDL_Keycode code;
    Key key;
  };
  static constexpr Entry kTable[] = {
      {SDLK_RETURN, platform::CharacterKey(platform::kReturn)},
      {SDLK_KP_ENTER, platform::CharacterKey(platform::kReturn)},
      {SDLK_ESCAPE, platform::CharacterKey(platform::kEscape)},
      {SDLK_BACKSPACE, platform::CharacterKey(platform::kBackspace)},
      {SDLK_TAB, platform::CharacterKey(platform::kTab)},
      {SDLK_UP, platform::ExtendedKey(platform::kScanUp)},
      {SDLK_DOWN, platform::ExtendedKey(platform::kScanDown)},
      {SDLK_LEFT, platform::ExtendedKey(platform::kScanLeft)},
      {SDLK_RIGHT, platform::ExtendedKey(platform::kScanRight)},
      {SDLK_HOME, platform::ExtendedKey(platform::kScanHome)},
      {SDLK_END, platform::ExtendedKey(platform::kScanEnd)},
      {SDLK_PAGEUP, platform::ExtendedKey(platform::kScanPgUp)},
      {SDLK_PAGEDOWN, platform::ExtendedKey(platform::kScanPgDn)},
      {SDLK_INSERT, platform::ExtendedKey(platform::kScanIns)},
      {SDLK_DELETE, platform::ExtendedKey(platform::kScanDel)},
      {SDLK_F1, platform::ExtendedKey(platform::kScanF1)},
      {SDLK_F2, platform::ExtendedKey(platform::kScanF1 + 1)},
      {SDLK_F3, platform::ExtendedKey(platform::kScanF1 + 2)},
      {SDLK_F4, platform::ExtendedKey(platform::kScanF1 + 3)},
      {SDLK_F5, platform::ExtendedKey(platform::kScanF1 + 4)},
      {SDLK_F6, platform::ExtendedKey(platform::kScanF1 + 5)},
      {SDLK_F7, platform::ExtendedKey(platform::kScanF1 + 6)},
      {SDLK_F8, platform::ExtendedKey(platform::kScanF1 + 7)},
      {SDLK_F9, platform::ExtendedKey(platform::kScanF1 + 8)},
      {SDLK_F10, platform::ExtendedKey(platform::kScanF1 + 9)},
  };
  for (const Entry& e : kTable) {
    if (e.code == code) return e.key;
  }
  return std::nullopt;
}

// A texture remade only when the size it must have changes.
struct SizedTexture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;

  SDL_Texture* Fit(SDL_Renderer* renderer, int access, int w, int h) {
    if (texture == nullptr || w != width || h != height) {
      Drop();
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, w, h);
      width = w;
      height = h;
    }
    return texture;
  }
  void Drop() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
};

class WindowHost final : public platform::Console {
 public:
  WindowHost(const display::DisplayAdapter& display, const Fonts& fonts, SDL_Window* window,
             SDL_Renderer* renderer)
      : display_(display), fonts_(fonts), window_(window), renderer_(renderer) {
    speaker_.emplace();
    SDL_StartTextInput();
  }

  ~WindowHost() override {
    speaker_.reset();
    scaled_.Drop();
    texture_.Drop();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Waits in SDL for events: nothing is drawn while nothing changes, except the phases of
  // blinking cells when the screen has any.
  Key ReadKey() override {
    dirty_ = true;  // the program may have drawn since it last said so
    for (;;) {
      PumpEvents();
      ThrowIfQuitting();
      if (!keys_.empty()) return TakeKey();
      if (dirty_ || BlinkPhaseChanged()) Present();
      if (!announced_) {
        std::fputs("huemill: window ready\n", stderr);
        std::fflush(stderr);
        announced_ = true;
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, WaitUntilBlink(kKeyWaitMs))) HandleEvent(event);
    }
  }

  // Shows what the program drew (at most a frame's worth of time late) and waits a little for
  // an event, so a loop that polls does not keep a core busy.
  std::optional<Key> PollKey() override {
    PumpEvents();
    ThrowIfQuitting();
    if (!keys_.empty()) return TakeKey();
    const std::uint64_t since = SDL_GetTicks64() - lastPresent_;
    if ((since >= kFrameMs && (dirty_ || BlinkPhaseChanged())) || since >= kIdleRepaintMs) {
      Present();
    }
    // Drawing still to be shown is shown a frame after the last, not a whole wait later.
    int wait = kPollWaitMs;
    if (dirty_) {
      const std::uint64_t shownAgo = SDL_GetTicks64() - lastPresent_;
      wait = shownAgo >= kFrameMs ? 1 : static_cast<int>(kFrameMs - shownAgo);
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, WaitUntilBlink(wait))) {
      HandleEvent(event);
      PumpEvents();
      ThrowIfQuitting();
      if (!keys_.empty()) return TakeKey();
    }
    return std::nullopt;
  }

  void Sound(int frequencyHz, int ticks) override { speaker_->Play(frequencyHz, ticks); }
  void Beep() override { speaker_->Play(kBeepHz, kBeepTicks); }

  void Refresh() override {
    if (SDL_GetTicks64() - lastPresent_ < kFrameMs) {
      dirty_ = true;
      return;
    }
    PumpEvents();
    Present();
  }

  void Pause(int milliseconds) override {
    PumpEvents();
    Present();
    const std::uint64_t end =
        SDL_GetTicks64() + static_cast<std::uint64_t>(std::max(milliseconds, 0));
    for (std::uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now))) HandleEvent(event);
    }
    if (dirty_) Present();
  }

 private:
  static bool BlinkVisible() { return (SDL_GetTicks64() / kBlinkHalfMs) % 2 == 0; }

  // Blinking cells on the screen shown in the other phase than the one now due.
  bool BlinkPhaseChanged() const { return shownBlinking_ && BlinkVisible() != shownBlink_; }

  // How long to wait for an event: at most longest, and no later than the next blink phase
  // when the screen blinks.
  int WaitUntilBlink(int longest) const {
    if (!shownBlinking_) return longest;
    const std::uint64_t untilBlink = kBlinkHalfMs - SDL_GetTicks64() % kBlinkHalfMs;
    return static_cast<int>(
        std::min<std::uint64_t>(untilBlink, static_cast<std::uint64_t>(longest)));
  }

  void ThrowIfQuitting() const {
    if (quitting_) throw platform::QuitRequested{};
  }

  Key TakeKey() {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void PushKey(Key key) {
    if (keys_.size() < kTypeAhead) keys_.push_back(key);
  }

  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quitting_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitting_ = true;
        dirty_ = true;  // resized, exposed or restored: draw again, changed or not
        mustDraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        scaled_.Drop();
        dirty_ = true;
        mustDraw_ = true;
        break;
      case SDL_TEXTINPUT: {
        if (SDL_GetModState() & KMOD_ALT) break;
        const std::string_view text = event.text.text;
        std::size_t position = 0;
        while (position < text.size()) {
          const std::optional<char32_t> codePoint = platform::DecodeUtf8(text, position);
          if (!codePoint) break;
          const std::optional<std::uint8_t> c = platform::UnicodeToCp437(*codePoint);
          if (c && *c != 0) PushKey(platform::CharacterKey(*c));
        }
        break;
      }
      case SDL_KEYDOWN:
        if (const std::optional<Key> key = KeyForKeycode(event.key.keysym.sym)) PushKey(*key);
        break;
      default:
        break;
    }
  }

  // Renders the screen and, when it differs from what the window shows (or the window must be
  // drawn again), draws it.
  void Present() {
    const bool blinkVisible = BlinkVisible();
    RenderFrame(display_, fonts_, blinkVisible, true, frame_);
    lastPresent_ = SDL_GetTicks64();
    shownBlink_ = blinkVisible;
    shownBlinking_ = HasBlinkingCells(display_, fonts_);
    dirty_ = false;
    if (!mustDraw_ && frame_.width == shown_.width && frame_.height == shown_.height &&
        frame_.pixels == shown_.pixels) {
      return;
    }
    mustDraw_ = false;
    shown_.width = frame_.width;
    shown_.height = frame_.height;
    shown_.pixels = frame_.pixels;
    Draw();
  }

  // The frame in the largest 4:3 area, scaled sharply: by whole factors with nearest-neighbour
  // into a texture of its own, then the rest with linear filtering (see WholeScaleInto).
  void Draw() {
    SDL_Texture* texture =
        texture_.Fit(renderer_, SDL_TEXTUREACCESS_STREAMING, frame_.width, frame_.height);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture != nullptr) {
      SDL_UpdateTexture(texture, nullptr, frame_.pixels.data(),
                        frame_.width * static_cast<int>(sizeof(std::uint32_t)));
      int outputWidth = 0;
      int outputHeight = 0;
      SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
      const Area area = FitFourByThree(outputWidth, outputHeight);
      const WholeScale whole = WholeScaleInto(frame_.width, frame_.height, area.width, area.height);
      SDL_Texture* source = texture;
      if (whole.factorX > 1 || whole.factorY > 1) source = ScaleByWholeFactors(texture, whole);
      if (source != nullptr) {
        SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
        const SDL_Rect target{area.x, area.y, area.width, area.height};
        SDL_RenderCopy(renderer_, source, nullptr, &target);
      }
    }
    SDL_RenderPresent(renderer_);
  }

  // The frame copied pixel for pixel into blocks of factorX × factorY; the frame's own texture
  // (filtered linearly) when the renderer cannot draw into a texture.
  SDL_Texture* ScaleByWholeFactors(SDL_Texture* frame, const WholeScale& whole) {
    if (!SDL_RenderTargetSupported(renderer_)) return frame;
    SDL_Texture* scaled =
        scaled_.Fit(renderer_, SDL_TEXTUREACCESS_TARGET, whole.width, whole.height);
    if (scaled == nullptr || SDL_SetRenderTarget(renderer_, scaled) != 0) return frame;
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, frame, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return scaled;
  }

  const display::DisplayAdapter& display_;
  const Fonts& fonts_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SizedTexture texture_;  // the frame, pixel for pixel
  SizedTexture scaled_;   // the frame after the whole-factor step
  RgbFrame frame_;
  RgbFrame shown_;                  // what the window shows
  std::optional<Speaker> speaker_;  // closed before SDL shuts down
  std::deque<Key> keys_;
  std::uint64_t lastPresent_ = 0;
  bool shownBlink_ = true;
  bool shownBlinking_ = false;  // the shown screen has blinking cells
  bool dirty_ = true;           // the program may have drawn since the last look
  bool mustDraw_ = true;        // the window needs drawing even if the screen is unchanged
  bool quitting_ = false;
  bool announced_ = false;
};

// 640 × 480, or larger in steps of half that while it takes at most 85 % of the display.
void InitialWindowSize(int& width, int& height) {
  width = kBaseWidth;
  height = kBaseHeight;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const int roomHeight = std::min(usable.h, usable.w * 3 / 4) * 85 / 100;
  const int step = kBaseHeight / 2;
  height = std::max(kBaseHeight, roomHeight / step * step);
  width = height * 4 / 3;
}

}  // namespace

std::unique_ptr<platform::Console> OpenWindowHost(const display::DisplayAdapter& display,
                                                  const Fonts& fonts, std::string& whyNot) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    whyNot = std::string("no graphical display (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Without a display SDL still starts, with a driver that shows nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view driverName = driver != nullptr ? driver : "";
  if (driverName.empty() || driverName == "offscreen" || driverName == "dummy") {
    whyNot = "no graphical display";
    SDL_Quit();
    return nullptr;
  }
  int width = 0;
  int height = 0;
  InitialWindowSize(width, height);
  SDL_Window* window = SDL_CreateWindow("HUEMILL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kBaseWidth / 2, kBaseHeight / 2);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    whyNot = std::string("cannot draw in a window (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<WindowHost>(display, fonts, window, renderer);
}

#else

std::unique_ptr<platform::Console> OpenWindowHost(const display::DisplayAdapter&, const Fonts&,
                                                  std::string& whyNot) {
  whyNot = "built without SDL2";
  return nullptr;
}

#endif

}  // namespace huemill::hosts

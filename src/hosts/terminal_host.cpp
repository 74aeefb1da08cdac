#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "hosts/hosts.h"
#include "hosts/terminal_keys.h"
#include "hosts/terminal_pixels.h"
#include "hosts/terminal_screen.h"
#include "hosts/tones.h"
#include "platform/errors.h"

namespace huemill::hosts {
namespace {

using platform::Key;
using Clock = std::chrono::steady_clock;

constexpr auto kFrameTime = std::chrono::milliseconds(16);    // shortest time between frames
constexpr auto kEscapeDelay = std::chrono::milliseconds(25);  // a lone ESC is the Esc key after it
// A picture in pixels is large (a megabyte or more) and slow to make: while the program draws,
// it is sent at most this often; when the program waits for a key, at once.
constexpr auto kPictureInterval = std::chrono::milliseconds(250);
constexpr auto kAttributesWait = std::chrono::milliseconds(300);  // for the answer to ESC [ c
constexpr auto kPollWait = std::chrono::milliseconds(50);  // PollKey waits for input at most this
constexpr auto kIdleRepaint = std::chrono::seconds(1);  // polling loops see late drawing this often
constexpr std::size_t kTypeAhead = 16;  // keys kept ahead of the program, as the PC's buffer
constexpr int kBeepHz = 800;
constexpr int kBeepTicks = 4;

// Alternate screen, no autowrap (so the last cell does not scroll), hidden cursor, cleared.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Messages from the wake pipe.
constexpr char kWakeResized = 'w';
constexpr char kWakeResumed = 'c';

class TerminalHost;

// What the signal handlers need: plain data only, touched with async-signal-safe calls.
struct TerminalState {
  termios saved{};
  termios raw{};
  volatile std::sig_atomic_t active = 0;  // raw mode and alternate screen in force
  int wakeRead = -1;
  int wakeWrite = -1;
  TerminalHost* host = nullptr;  // the one open host
  std::terminate_handler previousTerminate = nullptr;
};
TerminalState state;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction savedActions[std::size(kRestoringSignals) + 3];  // + SIGWINCH, SIGTSTP, SIGCONT

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void Wake(char message) {
  const int saved = errno;
  if (state.wakeWrite >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(state.wakeWrite, &message, 1);
  }
  errno = saved;
}

// Both are async-signal-safe.
void LeaveRawMode() {
  if (!state.active) return;
  state.active = 0;
  WriteAll(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.saved);
}

void EnterRawMode() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.raw);
  WriteAll(STDOUT_FILENO, kEnterScreen, sizeof kEnterScreen - 1);
  state.active = 1;
}

void OnEndingSignal(int signalNumber) {
  LeaveRawMode();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void OnStop(int) {
  const int saved = errno;
  LeaveRawMode();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  // Continued: back to the program's screen.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  EnterRawMode();
  Wake(kWakeResumed);
  errno = saved;
}

void OnContinue(int) {
  // Stopped by SIGSTOP: the shell may have reset the terminal meanwhile.
  if (!state.active) return;
  const int saved = errno;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.raw);
  Wake(kWakeResumed);
  errno = saved;
}

void OnResize(int) {
  Wake(kWakeResized);
}

void OnTerminate() {
  LeaveRawMode();
  if (state.previousTerminate != nullptr) state.previousTerminate();
  std::abort();
}

void InstallHandlers() {
  std::size_t slot = 0;
  auto install = [&slot](int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, &savedActions[slot++]);
  };
  for (int s : kRestoringSignals) install(s, OnEndingSignal, 0);
  install(SIGWINCH, OnResize, SA_RESTART);
  install(SIGTSTP, OnStop, SA_RESTART);
  install(SIGCONT, OnContinue, SA_RESTART);
}

void RestoreHandlers() {
  std::size_t slot = 0;
  for (int s : kRestoringSignals) sigaction(s, &savedActions[slot++], nullptr);
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(s, &savedActions[slot++], nullptr);
}

class TerminalHost final : public platform::Console {
 public:
  TerminalHost(const display::DisplayAdapter& display, const Fonts& fonts)
      : display_(display), fonts_(fonts) {
    state.host = this;
    InstallHandlers();
    state.previousTerminate = std::set_terminate(OnTerminate);
    static const bool closesAtExit = std::atexit(CloseAtExit) == 0;
    (void)closesAtExit;
    EnterRawMode();
    protocol_ = ChooseProtocol();
    speaker_.emplace();
  }

  ~TerminalHost() override { Close(); }

  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Restores the terminal and shows the final text screen on it; only the first call acts.
  void Close() {
    if (state.host != this) return;
    state.host = nullptr;
    speaker_.reset();
    LeaveRawMode();
    RestoreHandlers();
    std::set_terminate(state.previousTerminate);
    const std::string finalScreen = FinalTextScreen(display_);
    WriteAll(STDOUT_FILENO, finalScreen.data(), finalScreen.size());
    close(state.wakeRead);
    close(state.wakeWrite);
    state.wakeRead = state.wakeWrite = -1;
  }

  Key ReadKey() override {
    for (;;) {
      ParsePending();
      if (!keys_.empty()) return TakeKey();
      ThrowIfQuitting();
      Present(true);
      ReadInput(pending_.empty() ? -1 : static_cast<int>(kEscapeDelay.count()));
    }
  }

  // Shows what the program drew (a frame's worth of time late at most) and waits a little for
  // input, so a loop that polls does not keep a core busy.
  std::optional<Key> PollKey() override {
    ReadInput(0);
    ParsePending();
    if (!keys_.empty()) return TakeKey();
    ThrowIfQuitting();
    const auto since = Clock::now() - lastPresent_;
    if ((dirty_ && since >= kFrameTime) || since >= kIdleRepaint) Present(false);
    auto wait = kPollWait;
    if (dirty_) {
      const auto untilFrame = kFrameTime - (Clock::now() - lastPresent_);
      wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(untilFrame),
                        std::chrono::milliseconds(1), kPollWait);
    }
    ReadInput(static_cast<int>(wait.count()));
    ParsePending();
    if (!keys_.empty()) return TakeKey();
    ThrowIfQuitting();
    return std::nullopt;
  }

  void Sound(int frequencyHz, int ticks) override { speaker_->Play(frequencyHz, ticks); }

  void Beep() override {
    if (speaker_->Audible()) {
      speaker_->Play(kBeepHz, kBeepTicks);
    } else {
      WriteAll(STDOUT_FILENO, "\a", 1);
    }
  }

  void Refresh() override {
    dirty_ = true;
    if (Clock::now() - lastPresent_ >= kFrameTime) Present(false);
  }

  void Pause(int milliseconds) override {
    Present(false);
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
      ReadInput(static_cast<int>(left.count()));
    }
  }

 private:
  static void CloseAtExit() {
    if (state.host != nullptr) state.host->Close();
  }

  void ThrowIfQuitting() const {
    if (quitting_) throw platform::QuitRequested{};
  }

  // Pictures in pixels when the terminal takes them: asked by name first (the environment), then
  // by the terminal's answer to the device attributes request. Keys typed meanwhile are kept.
  PixelProtocol ChooseProtocol() {
    if (!PixelPicturesAvailable()) return PixelProtocol::None;
    const char* chosen = std::getenv(kPicturesVariable);
    const PixelProtocol named = ProtocolOfEnvironment();
    if ((chosen != nullptr && *chosen != '\0') || named != PixelProtocol::None) {
      return ChoosePixelProtocol(chosen, named, {});
    }
    WriteAll(STDOUT_FILENO, "\x1b[c", 3);
    const auto end = Clock::now() + kAttributesWait;
    std::size_t start = std::string::npos;
    std::size_t stop = std::string::npos;
    while (Clock::now() < end && !quitting_) {
      start = pending_.find("\x1b[?");
      stop = start == std::string::npos ? start : pending_.find('c', start);
      if (stop != std::string::npos) break;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
      ReadInput(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
    if (stop == std::string::npos) return PixelProtocol::None;
    const std::string answer = pending_.substr(start, stop + 1 - start);
    pending_.erase(start, stop + 1 - start);
    return ChoosePixelProtocol(nullptr, PixelProtocol::None, answer);
  }

  Key TakeKey() {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  // Turns the bytes read so far into keys; an unfinished escape sequence waits for more bytes
  // until the escape delay has passed.
  void ParsePending() {
    const bool paused = Clock::now() - lastInput_ >= kEscapeDelay;
    std::size_t used = 0;
    while (used < pending_.size()) {
      const TerminalKeyParse parse =
          ParseTerminalKey(std::string_view(pending_).substr(used), paused);
      if (parse.incomplete) break;
      used += parse.consumed;
      if (parse.key && keys_.size() < kTypeAhead) keys_.push_back(*parse.key);
    }
    pending_.erase(0, used);
  }

  // Waits up to timeoutMs (−1: without limit) for input or a signal's message, and takes in
  // whatever arrived.
  void ReadInput(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {state.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready <= 0) return;
    if (fds[1].revents & POLLIN) {
      char messages[64];
      const ssize_t count = read(state.wakeRead, messages, sizeof messages);
      if (count > 0) {  // resized or resumed: draw everything again
        painter_.Invalidate();
        dirty_ = true;
      }
    }
    if (fds[0].revents & POLLIN) {
      char bytes[256];
      const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
      if (count > 0) {
        pending_.append(bytes, static_cast<std::size_t>(count));
        lastInput_ = Clock::now();
      } else if (count == 0) {
        quitting_ = true;  // the terminal went away
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      quitting_ = true;
    }
  }

  void Present(bool waitingForKey) {
    winsize size{};
    int columns = 80;
    int rows = 25;
    int cellWidth = 0;
    int cellHeight = 0;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
      cellWidth = size.ws_xpixel / columns;
      cellHeight = size.ws_ypixel / rows;
    }
    painter_.UsePixels(protocol_, cellWidth, cellHeight);
    const bool picture = painter_.UsesPixels() && !display_.IsTextMode();
    if (picture && !waitingForKey && Clock::now() - lastPicture_ < kPictureInterval) {
      lastPresent_ = Clock::now();  // still to be shown: dirty_ stays set
      return;
    }
    painter_.Paint(display_, fonts_, columns, rows, waitingForKey, output_);
    if (picture) lastPicture_ = Clock::now();
    dirty_ = false;
    WriteAll(STDOUT_FILENO, output_.data(), output_.size());
    output_.clear();
    lastPresent_ = Clock::now();
  }

  const display::DisplayAdapter& display_;
  const Fonts& fonts_;
  TerminalPainter painter_;
  std::string output_;
  std::string pending_;  // bytes read that make no whole key yet
  Clock::time_point lastInput_{};
  Clock::time_point lastPresent_{};
  Clock::time_point lastPicture_{};  // the last paint of a graphics screen in pixels
  PixelProtocol protocol_ = PixelProtocol::None;
  bool dirty_ = true;  // the program may have drawn something not yet shown
  std::deque<Key> keys_;
  std::optional<Speaker> speaker_;
  bool quitting_ = false;
};

}  // namespace

std::unique_ptr<platform::Console> OpenTerminalHost(const display::DisplayAdapter& display,
                                                    const Fonts& fonts, std::string& whyNot) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    whyNot = "standard input and output are not both terminals";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::strcmp(term, "dumb") == 0) {
    whyNot = "the terminal cannot place text";
    return nullptr;
  }
  if (state.host != nullptr) {
    whyNot = "the terminal is in use";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &state.saved) != 0) {
    whyNot = std::string("cannot read the terminal's settings (") + std::strerror(errno) + ")";
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    whyNot = std::string("cannot watch for signals (") + std::strerror(errno) + ")";
    return nullptr;
  }
  state.wakeRead = wake[0];
  state.wakeWrite = wake[1];
  state.raw = state.saved;
  // Keys one by one, unechoed; ISIG stays on so Ctrl-C still ends the program (cleanly).
  state.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  state.raw.c_cc[VMIN] = 0;
  state.raw.c_cc[VTIME] = 0;
  return std::make_unique<TerminalHost>(display, fonts);
}

}  // namespace huemill::hosts

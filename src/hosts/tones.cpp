#include "hosts/tones.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/console.h"

#ifdef HUEMILL_HAVE_SDL2
#include <SDL.h>
#endif

namespace huemill::hosts {
namespace {

constexpr int kLowestFrequency = 20;   // below this a tone is a rest
constexpr double kAmplitude = 0.25;    // of full scale: audible, not harsh
constexpr int kMostQueuedSeconds = 2;  // a key held down must not pile up minutes of tones

// Points standard error at /dev/null for its lifetime.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

int ToneSampleCount(int ticks) {
  if (ticks <= 0) return 0;
  return static_cast<int>(std::lround(ticks * kToneSampleRate / platform::kTicksPerSecond));
}

void AppendSquareWave(int frequencyHz, int sampleCount, double amplitude,
                      std::vector<std::int16_t>& samples) {
  const auto level = static_cast<std::int16_t>(std::lround(amplitude * 32767));
  if (frequencyHz < kLowestFrequency) {
    samples.insert(samples.end(), static_cast<std::size_t>(std::max(sampleCount, 0)), 0);
    return;
  }
  // Half period in samples, counted exactly over the whole tone: sample n is high while
  // floor(2 · n · f / rate) is even.
  for (int n = 0; n < sampleCount; ++n) {
    const long long halfPeriods = 2LL * n * frequencyHz / kToneSampleRate;
    samples.push_back((halfPeriods & 1) == 0 ? level : static_cast<std::int16_t>(-level));
  }
}

#ifdef HUEMILL_HAVE_SDL2

Speaker::Speaker() {
  // Alone (in a terminal), SDL must not take over SIGINT and SIGTERM.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kToneSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string_view driverName = driver != nullptr ? driver : "";
  audible_ = device_ != 0 && driverName != "dummy";
  if (device_ == 0) {
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  }
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  QuietStandardError quiet;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::Play(int frequencyHz, int ticks) {
  if (device_ == 0) return;
  const int count = ToneSampleCount(ticks);
  const std::uint32_t queued = SDL_GetQueuedAudioSize(device_);
  if (queued > static_cast<std::uint32_t>(kMostQueuedSeconds * kToneSampleRate * 2)) return;
  samples_.clear();
  AppendSquareWave(frequencyHz, count, kAmplitude, samples_);
  SDL_QueueAudio(device_, samples_.data(),
                 static_cast<std::uint32_t>(samples_.size() * sizeof(std::int16_t)));
}

#else

Speaker::Speaker() = default;
Speaker::~Speaker() = default;
void Speaker::Play(int, int) {}

#endif

}  // namespace huemill::hosts

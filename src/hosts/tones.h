// The PC speaker of the interactive hosts: square-wave tones queued on SDL audio, played while
// the program goes on. Without SDL2, or without any sound device, tones are silently dropped.
#pragma once

#include <cstdint>
#include <vector>

namespace huemill::hosts {

inline constexpr int kToneSampleRate = 44100;  // samples a second

// Samples of a tone of ticks clock ticks (18.2 a second) at the tone sample rate.
int ToneSampleCount(int ticks);

// Appends a square wave of the frequency (a rest when below 20 Hz) lasting the given number of
// samples; amplitude is a fraction of full scale.
void AppendSquareWave(int frequencyHz, int sampleCount, double amplitude,
                      std::vector<std::int16_t>& samples);

class Speaker {
 public:
  // Opens the default audio device; when it cannot open (no sound card), SDL's silent "dummy"
  // driver stands in so tones still take their time. Messages the audio libraries print while
  // probing are kept off standard error (it may be the terminal the program draws on).
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues a tone; returns at once.
  void Play(int frequencyHz, int ticks);
  // True when a sound device (or the disk writer SDL_AUDIODRIVER=disk asks for) takes the tones.
  bool Audible() const { return audible_; }

 private:
  std::uint32_t device_ = 0;  // SDL audio device id; 0 when none is open
  bool audible_ = false;
  std::vector<std::int16_t> samples_;
};

}  // namespace huemill::hosts

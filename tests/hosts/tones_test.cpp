/*
 * Checks the tone helpers: ToneSampleCount turns clock ticks into samples at 18.2 ticks and 44100
 * samples a second, and AppendSquareWave appends a square wave at ±16384 for volume 0.5 that
 * starts high, or zeros for 0 and 19 Hz.
 */
#include "hosts/tones.h"

#include <gtest/gtest.h>

namespace huemill::hosts {
namespace {

TEST(Tones, LengthFollowsTheClockTicks) {
  struct Case {
    int ticks;
    int samples;
  };
  // 18.2 ticks a second at 44100 samples a second.
  const Case cases[] = {{4, 9692}, {5, 12115}, {1, 2423}, {0, 0}, {-3, 0}};
  // Counts truncate: 4 ticks are 4 / 18.2 × 44100 = 9692.3, giving 9692; zero and negative ticks
  // give 0.
  for (const Case& c : cases) EXPECT_EQ(ToneSampleCount(c.ticks), c.samples) << c.ticks;
}

TEST(Tones, SquareWaveHasTheFrequencyAsked) {
  struct Case {
    int frequency;
    int samples;
  };
  const Case cases[] = {{1000, 44100}, {200, 9692}, {100, 44100}, {4410, 4410}};
  for (const Case& c : cases) {
    std::vector<std::int16_t> samples = {123};  // appended to, not replaced
    AppendSquareWave(c.frequency, c.samples, 0.5, samples);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.samples) + 1);
    int rises = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      ASSERT_TRUE(samples[i] == 16384 || samples[i] == -16384) << "sample " << i;
      if (i > 1 && samples[i] > samples[i - 1]) ++rises;
    }
    // One rise a period after the first, which starts high.
    const int periods = static_cast<int>(static_cast<long long>(c.frequency) * c.samples / 44100);
    // 200 Hz over 9692 samples is 43.95 periods, truncated to 43; the tolerance of 1 covers that
    // rounding.
    EXPECT_NEAR(rises, periods, 1) << c.frequency << " Hz";
    EXPECT_GT(samples[1], 0) << c.frequency << " Hz";
  }
}

TEST(Tones, LowFrequenciesAreRests) {
  std::vector<std::int16_t> samples;
  AppendSquareWave(0, 500, 0.5, samples);
  AppendSquareWave(19, 500, 0.5, samples);
  ASSERT_EQ(samples.size(), 1000u);
  for (std::int16_t s : samples) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace huemill::hosts

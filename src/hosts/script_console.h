// A console whose keys come from a key script: it wraps any host, which still shows the
// display and sounds the tones, and runs the script's capture commands.
#pragma once

#include <cstddef>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/key_script.h"

namespace huemill::hosts {

class ScriptConsole final : public platform::Console {
 public:
  ScriptConsole(platform::Console& host, const display::DisplayAdapter& display, const Fonts& fonts,
                std::vector<platform::ScriptStep> steps);

  // Runs the commands before the next key and hands it over; throws ScriptEnded when the script
  // is used up.
  platform::Key ReadKey() override;
  std::optional<platform::Key> PollKey() override { return ReadKey(); }
  void Sound(int frequencyHz, int ticks) override { host_.Sound(frequencyHz, ticks); }
  void Beep() override { host_.Beep(); }
  void Refresh() override { host_.Refresh(); }
  void Pause(int milliseconds) override { host_.Pause(milliseconds); }

 private:
  void RunCommand(const platform::ScriptStep& step);

  platform::Console& host_;
  const display::DisplayAdapter& display_;
  const Fonts& fonts_;
  std::vector<platform::ScriptStep> steps_;
  std::size_t next_ = 0;
};

// A console with no keyboard, no speaker and no clock: for scripted runs without a screen.
class HeadlessConsole final : public platform::Console {
 public:
  platform::Key ReadKey() override { throw platform::ScriptEnded{}; }
  std::optional<platform::Key> PollKey() override { throw platform::ScriptEnded{}; }
  void Sound(int, int) override {}
  void Beep() override {}
  void Refresh() override {}
  void Pause(int) override {}
};

}  // namespace huemill::hosts

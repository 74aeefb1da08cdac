// A console whose keys come from a key script: it wraps any host, which still shows the
// display and sounds the tones, and runs the script's capture commands.
#pragma once

#include <cstddef>
#include <vector>

#include "display/display_adapter.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/key_script.h"

namespace huemill::platform {

class ScriptConsole final : public Console {
 public:
  ScriptConsole(Console& host, const display::DisplayAdapter& display, const Fonts& fonts,
                std::vector<ScriptStep> steps);

  // Runs the commands before the next key and hands it over; throws ScriptEnded when the
  // script is used up.
  Key ReadKey() override;
  std::optional<Key> PollKey() override { return ReadKey(); }
  void Sound(int frequencyHz, int ticks) override { host_.Sound(frequencyHz, ticks); }
  void Beep() override { host_.Beep(); }
  void Refresh() override { host_.Refresh(); }
  void Pause(int milliseconds) override { host_.Pause(milliseconds); }

 private:
  void RunCommand(const ScriptStep& step);

  Console& host_;
  const display::DisplayAdapter& display_;
  const Fonts& fonts_;
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
};

// A console with no keyboard, no speaker and no clock: for scripted runs without a screen.
class HeadlessConsole final : public Console {
 public:
  Key ReadKey() override { throw ScriptEnded{}; }
  std::optional<Key> PollKey() override { throw ScriptEnded{}; }
  void Sound(int, int) override {}
  void Beep() override {}
  void Refresh() override {}
  void Pause(int) override {}
};

}  // namespace huemill::platform

// A console for tests: keys from a queue, and a record of what the program did with the rest.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/key_script.h"

namespace huemill::testing {

struct Tone {
  int frequencyHz;
  int ticks;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class RecordingConsole : public platform::Console {
 public:
  // Keys in key-script syntax ({Enter}, {Up}, …); capture commands are not allowed here.
  explicit RecordingConsole(std::string_view script = {}) { Queue(script); }

  void Queue(std::string_view script) {
    auto parsed = platform::ParseKeyScript(script);
    if (!parsed.error.empty()) throw std::runtime_error(parsed.error);
    for (const auto& step : parsed.steps) keys.push_back(step.key);
  }

  platform::Key ReadKey() override {
    if (beforeKey) beforeKey();
    if (keys.empty()) throw platform::ScriptEnded{};
    const platform::Key key = keys.front();
    keys.pop_front();
    ++keysRead;
    return key;
  }
  std::optional<platform::Key> PollKey() override { return ReadKey(); }
  void Sound(int frequencyHz, int ticks) override { tones.push_back({frequencyHz, ticks}); }
  void Beep() override { ++beeps; }
  void Refresh() override { ++refreshes; }
  void Pause(int) override { ++pauses; }

  std::deque<platform::Key> keys;
  std::function<void()> beforeKey;  // runs before every key is handed over
  std::vector<Tone> tones;
  int beeps = 0;
  int refreshes = 0;
  int pauses = 0;
  int keysRead = 0;
};

}  // namespace huemill::testing

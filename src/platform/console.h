// What stands in for the PC's keyboard, speaker and clock. A host (window, terminal, headless)
// implements it and shows the DisplayAdapter's state; the engine never sees which host runs.
#pragma once

#include <optional>

#include "platform/keys.h"

namespace huemill::platform {

inline constexpr double kTicksPerSecond = 18.2;

class Console {
 public:
  virtual ~Console() = default;

  // Waits for one key, without echo. May throw ScriptEnded or QuitRequested.
  virtual Key ReadKey() = 0;
  // Returns a key when one is waiting, without waiting. May throw like ReadKey.
  virtual std::optional<Key> PollKey() = 0;

  // A square-wave tone of the given frequency for a number of clock ticks (18.2 a second).
  virtual void Sound(int frequencyHz, int ticks) = 0;
  // The plain beep of a refused key.
  virtual void Beep() = 0;

  // The display changed: a host may show it now. Cheap to call often; hosts limit the rate.
  virtual void Refresh() = 0;
  // Shows the display and waits, so a drawing step is seen (the explosions). Headless: nothing.
  virtual void Pause(int milliseconds) = 0;
};

}  // namespace huemill::platform

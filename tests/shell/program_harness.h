// Runs the whole program in-process on a headless adapter with scripted keys, keeping the text
// screen as it stood before every key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/display_adapter.h"
#include "hosts/screen_dump.h"
#include "platform/errors.h"
#include "shell/screens.h"
#include "support/recording_console.h"
#include "support/screen_text.h"

namespace huemill::testing {

struct ProgramRun {
  int exitStatus = -1;               // -1 when the keys ran out before the program ended
  std::vector<std::string> screens;  // the text dump before each key, and the last screen
  std::vector<std::string> attributes;
  RecordingConsole console;
  std::string Screen(std::size_t keyIndex) const { return screens.at(keyIndex); }
  std::string Last() const { return screens.back(); }
};

class ProgramHarness {
 public:
  explicit ProgramHarness(display::AdapterKind kind = display::AdapterKind::Vga) : display(kind) {}

  ProgramRun& Run(std::string_view keys) {
    run.console.Queue(keys);
    run.console.beforeKey = [this] {
      run.screens.push_back(hosts::TextDump(display));
      run.attributes.push_back(hosts::AttributeDump(display));
    };
    session = std::make_unique<shell::Session>(ui::Pc{display, run.console});
    try {
      run.exitStatus = shell::RunScreens(*session);
    } catch (const platform::ScriptEnded&) {
      run.exitStatus = -1;
      run.screens.pop_back();  // the dump taken for the key that never came
      run.attributes.pop_back();
    }
    run.screens.push_back(hosts::TextDump(display));
    run.attributes.push_back(hosts::AttributeDump(display));
    mode13Unavailable = session->mode13Unavailable;
    return run;
  }

  display::DisplayAdapter display;
  ProgramRun run;
  std::unique_ptr<shell::Session> session;  // as the run left it
  bool mode13Unavailable = false;
};

}  // namespace huemill::testing

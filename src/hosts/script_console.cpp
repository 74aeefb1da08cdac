/*
 * Feeds keys from a script to the program. Each ReadKey first refreshes the wrapped host. It then
 * runs, in order, every capture step up to the next key press, so each capture sees the screen as
 * the earlier keys left it. Captures write text, attributes or a PNG. A failed write is reported
 * on stderr, and the script goes on.
 */
#include "hosts/script_console.h"

#include <cstdio>
#include <fstream>

#include "hosts/frame.h"
#include "hosts/png.h"
#include "hosts/screen_dump.h"
#include "platform/errors.h"

namespace huemill::hosts {
namespace {

void WriteTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) std::fprintf(stderr, "huemill: cannot write %s\n", path.c_str());
}

}  // namespace

ScriptConsole::ScriptConsole(platform::Console& host, const display::DisplayAdapter& display,
                             const Fonts& fonts, std::vector<platform::ScriptStep> steps)
    : host_(host), display_(display), fonts_(fonts), steps_(std::move(steps)) {}

platform::Key ScriptConsole::ReadKey() {
  host_.Refresh();
  while (next_ < steps_.size() && steps_[next_].action != platform::ScriptAction::PressKey) {
    RunCommand(steps_[next_++]);
  }
  // Captures after the last key have already run when ScriptEnded is thrown.
  if (next_ >= steps_.size()) throw platform::ScriptEnded{};
  return steps_[next_++].key;
}

void ScriptConsole::RunCommand(const platform::ScriptStep& step) {
  switch (step.action) {
    case platform::ScriptAction::WriteText:
      WriteTextFile(step.path, TextDump(display_));
      break;
    case platform::ScriptAction::WriteAttributes:
      WriteTextFile(step.path, AttributeDump(display_));
      break;
    case platform::ScriptAction::WriteShot: {
      RgbFrame frame;
      // The visible blink phase and no cursor make shots independent of timing.
      RenderFrame(display_, fonts_, true, false, frame);
      std::string problem;
      if (!WritePng(step.path, frame, problem)) {
        std::fprintf(stderr, "huemill: cannot write %s: %s\n", step.path.c_str(), problem.c_str());
      }
      break;
    }
    case platform::ScriptAction::PressKey:
      break;
  }
}

}  // namespace huemill::hosts

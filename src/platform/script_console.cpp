/*
 * Feeds a parsed key script to the program one key at a time. Each capture command that comes
 * before a key runs just before that key is handed over. Captures read the display directly, and
 * their failures only go to stderr, so the run continues.
 */
#include "platform/script_console.h"

#include <cstdio>
#include <fstream>

#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/png.h"
#include "platform/screen_dump.h"

namespace huemill::platform {
namespace {

void WriteTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) std::fprintf(stderr, "huemill: cannot write %s\n", path.c_str());
}

}  // namespace

ScriptConsole::ScriptConsole(Console& host, const display::DisplayAdapter& display,
                             const Fonts& fonts, std::vector<ScriptStep> steps)
    : host_(host), display_(display), fonts_(fonts), steps_(std::move(steps)) {}

Key ScriptConsole::ReadKey() {
  host_.Refresh();
  // With steps shot, A, text, the first call writes the shot and returns A. The second call writes
  // the text dump and then throws ScriptEnded, so trailing commands still run.
  while (next_ < steps_.size() && steps_[next_].action != ScriptAction::PressKey) {
    RunCommand(steps_[next_++]);
  }
  if (next_ >= steps_.size()) throw ScriptEnded{};
  return steps_[next_++].key;
}

void ScriptConsole::RunCommand(const ScriptStep& step) {
  switch (step.action) {
    case ScriptAction::WriteText:
      WriteTextFile(step.path, TextDump(display_));
      break;
    case ScriptAction::WriteAttributes:
      WriteTextFile(step.path, AttributeDump(display_));
      break;
    case ScriptAction::WriteShot: {
      RgbFrame frame;
      RenderFrame(display_, fonts_, true, false, frame);
      std::string problem;
      if (!WritePng(step.path, frame, problem)) {
        std::fprintf(stderr, "huemill: cannot write %s: %s\n", step.path.c_str(), problem.c_str());
      }
      break;
    }
    case ScriptAction::PressKey:
      break;
  }
}

}  // namespace huemill::platform

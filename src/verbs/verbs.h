// The command-line verbs beside the interactive program: `huemill import` turns today's pictures
// into work files, `huemill convert` takes a picture the whole road to the saved files without
// a screen. Both stand on the screens' own steps (shell/display_road.h, shell/run_files.h).
#pragma once

#include <optional>
#include <span>

namespace huemill::verbs {

// Exit statuses of a verb: every picture done, one or more failed, a bad command line.
inline constexpr int kAllDone = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kUsageError = 2;

// Runs the verb the first argument names, with the arguments after it, and returns its exit
// status; nullopt when the first argument is not a verb (the program then starts as ever).
std::optional<int> RunVerb(std::span<char* const> arguments);

}  // namespace huemill::verbs

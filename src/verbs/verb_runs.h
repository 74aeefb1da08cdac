// The runs of the verbs: each picture in turn, what was written on standard output, one line on
// standard error for a picture that could not be done, and the others go on.
#pragma once

#include <string>

#include "verbs/verb_options.h"

namespace huemill::verbs {

int RunImport(const ImportOptions& options);
int RunConvert(const ConvertOptions& options);

// The work files' name of a picture: its file name without directory and extension, in
// capitals (a–z only), cut to 8 characters; NONAME when nothing is left.
std::string WorkFileName(const std::string& path);

}  // namespace huemill::verbs

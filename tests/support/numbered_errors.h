// The numbered error a piece of code raises, for tests.
#pragma once

#include "platform/errors.h"

namespace huemill::testing {

// Runs a code block and returns the numbered error it raised, 0 for none.
template <typename F>
int ErrorOf(F&& run) {
  try {
    run();
  } catch (const platform::NumberedError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace huemill::testing

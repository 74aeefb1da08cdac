// The heap bytes the program holds, counted by the benchmarks' own operator new and delete, so
// a benchmark can report the most memory a step held on top of what was held before it.
#pragma once

#include <cstddef>

namespace huemill::bench {

// Bytes held on the heap now.
std::size_t HeapInUse();

// Starts watching for a new peak from what is held now.
void ResetHeapPeak();

// The most bytes held since ResetHeapPeak.
std::size_t HeapPeak();

}  // namespace huemill::bench

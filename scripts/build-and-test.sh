#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh test
jobs="$(nproc)"

echo "== build"
# Explicitly on: build-and-run.sh configures the same folder without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHUEMILL_TESTS=ON -DHUEMILL_BENCH=ON >/dev/null
cmake --build build -j"$jobs"

echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

contract=../shared/checks/startup-contract.sh
if [[ -f $contract ]]; then
  echo "== start-up contract"
  LC_ALL=C.UTF-8 bash "$contract" build/huemill
fi

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHUEMILL_SANITIZE=ON -DHUEMILL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"

echo "== sanitizer tests"
# The window tests stay out: the X and D-Bus libraries behind SDL leak at exit, which the leak
# checker would report as the program's (and an idle figure means nothing in this build).
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -E '^host_window(_idle)?$')

echo "== fuzzing (20 s per target; fuzz/run.sh --seconds 3600 for a long run)"
bash fuzz/run.sh --seconds 20

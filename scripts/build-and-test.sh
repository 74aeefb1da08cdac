#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh test
jobs="$(nproc)"

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

contract=../shared/checks/startup-contract.sh
if [[ -f $contract ]]; then
  echo "== start-up contract"
  # The check slices the UTF-8 screen dumps by column with cut -c.
  PATH="$PWD/scripts/compat:$PATH" LC_ALL=C.UTF-8 bash "$contract" build/huemill
fi

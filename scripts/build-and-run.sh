#!/usr/bin/env bash
# Installs what is missing, builds build/huemill and runs it (arguments go to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh program
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHUEMILL_TESTS=OFF -DHUEMILL_BENCH=OFF >/dev/null
cmake --build build --target huemill -j"$(nproc)"
exec build/huemill "$@"

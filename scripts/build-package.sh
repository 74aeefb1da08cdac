#!/usr/bin/env bash
# Installs what is missing, builds the program in build-package/ and packs it as a Debian
# package: build-package/huemill_3.0_amd64.deb, to install with
#   sudo apt install ./build-package/huemill_3.0_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DHUEMILL_TESTS=OFF -DHUEMILL_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)

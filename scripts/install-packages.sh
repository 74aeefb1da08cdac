#!/usr/bin/env bash
# Installs the Debian packages HUEMILL needs, calling apt-get only when something is missing.
# usage: scripts/install-packages.sh program|package|test
set -euo pipefail

program_packages=(g++ cmake make pkg-config libsdl2-dev libchafa-dev libpng-dev zlib1g-dev console-data
                  libsdl2-image-dev libjpeg-dev libgif-dev libimagequant-dev libstb-dev)
package_packages=(dpkg-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev llvm-14
               xvfb xauth xdotool imagemagick x11-utils tmux xterm libgif-dev python3 python3-pil
               netpbm mate-backgrounds mmdebstrap lintian desktop-file-utils man-db)

case "${1:-program}" in
  program) wanted=("${program_packages[@]}") ;;
  package) wanted=("${program_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${program_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 program|package|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -q
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"

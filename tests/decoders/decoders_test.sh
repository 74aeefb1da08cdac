#!/usr/bin/env bash
# Standard decoders (giflib, ImageMagick, Pillow, netpbm) read every GIF and PCX file the program
# writes with the pixels it showed; check_decoders.py drives the program and compares. This
# wrapper finds the tools, builds the small giflib reader and exits 77 (skipped) when one is
# missing.
# Usage: decoders_test.sh path/to/huemill
set -u

here=$(cd "$(dirname "$0")" && pwd)
HUEMILL=$(realpath "${1:-build/huemill}")
skip() {
  echo "SKIP: $*"
  exit 77
}
[[ -x $HUEMILL ]] || { echo "FAIL: no executable at $HUEMILL"; exit 1; }
for tool in cc giftopnm pcxtoppm ppmtopcx; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
convert -version 2>/dev/null | grep -q ImageMagick || skip "ImageMagick is not installed"
echo '#include <gif_lib.h>' | cc -E -x c - >/dev/null 2>&1 ||
  skip "giflib's header is not installed"
# Pillow comes with the system's Python, which need not be the first python3 on the path.
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[[ -n $python ]] || skip "Pillow is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -Wall -o "$work/gif_dump" "$here/gif_dump.c" -lgif ||
  { echo "FAIL: gif_dump.c does not build"; exit 1; }

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
echo "Decoders: giflib $(version libgif7), $(convert -version | head -1 | cut -d' ' -f2-4)," \
  "Pillow $("$python" -c 'import PIL; print(PIL.__version__)'), netpbm $(version netpbm)"
"$python" "$here/check_decoders.py" "$HUEMILL" "$work/gif_dump" "$work"

#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails, naming the line, on each kind of
# forbidden include planted in a copy of it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$here/../.."
check="$top/scripts/check-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

bash "$check" "$top/src" >/dev/null

failures=0
# file to plant in | line planted | what the message must name
cases=(
  "input/gif_reader.cpp|#include \"platform/files.h\"|platform/files.h"
  "separation/plane_renderer.cpp|#include \"shell/session.h\"|separation may not include shell"
  "output/gif_image.cpp|#include <fstream>|<fstream>"
  "display/display_adapter.cpp|#include \"platform/console.h\"|platform/console.h"
  "platform/files.cpp|#include \"display/display_adapter.h\"|platform may not include display"
  "hosts/frame.cpp|#include \"shell/screens.h\"|hosts may not include shell"
  "ui/file_chooser.cpp|#include \"input/picture.h\"|ui may not include input"
  "pictures/framing.cpp|#include \"display/display_adapter.h\"|pictures may not include display"
  "pictures/picture_import.cpp|#include <SDL2/SDL_image.h>|<SDL2/SDL_image.h>"
  "shell/view.cpp|#include \"verbs/verbs.h\"|shell may not include verbs"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  rm -rf "$scratch/src"
  cp -r "$top/src" "$scratch/src"
  sed -i "1a $line" "$scratch/src/$file"
  if output="$(bash "$check" "$scratch/src" 2>&1)"; then
    echo "FAIL: $line in $file passed the check" >&2
    failures=$((failures + 1))
  elif [[ "$output" != *"$file:2"* || "$output" != *"$expected"* ]]; then
    echo "FAIL: $line in $file: the message does not name it: $output" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))

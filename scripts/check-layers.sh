#!/usr/bin/env bash
# Checks the layers of src/: every folder includes only the folders below it that it stands on,
# and the engine (display, input, separation, output, pictures) works on bytes and values only: no file
# services, console, key scripts or hosts, no <fstream> or <filesystem>. Prints each offending
# line and exits 1 when there is one.
#
# usage: scripts/check-layers.sh [SRC-DIR]   (default: src beside this script)
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# What each folder may include besides itself (main.cpp may include every folder).
declare -A allowed=(
  [platform]=""
  [display]="platform"
  [input]="platform"
  [separation]="platform display input"
  [output]="platform display separation"
  [ui]="platform display"
  [shell]="platform display input separation output ui"
  [hosts]="platform display"
  [pictures]="platform input"
  [picture_module]="platform input pictures"
  [verbs]="platform display input separation output ui shell pictures picture_module"
)
engine="display input separation output pictures"
# Headers of the ground the engine may not use: they touch files, the keyboard or the screen.
engine_forbidden_headers="platform/files.h platform/console.h platform/key_script.h"
engine_forbidden_system="fstream filesystem SDL.h SDL2/SDL.h SDL_image.h SDL2/SDL_image.h"

status=0
complain() {
  echo "$1: $2" >&2
  status=1
}

while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  folder="${relative%%/*}"
  [[ "$relative" == "$folder" ]] && continue  # main.cpp stands on everything
  if [[ -z "${allowed[$folder]+set}" ]]; then
    complain "$relative" "a folder the layer table does not know (add it to scripts/check-layers.sh)"
    continue
  fi
  is_engine=0
  [[ " $engine " == *" $folder "* ]] && is_engine=1
  while IFS= read -r line; do
    number="${line%%:*}"
    text="${line#*:}"
    if [[ "$text" =~ \#include[[:space:]]*\"([a-z_]+)/([^\"]+)\" ]]; then
      target="${BASH_REMATCH[1]}"
      header="${BASH_REMATCH[1]}/${BASH_REMATCH[2]}"
      if [[ "$target" != "$folder" && " ${allowed[$folder]} " != *" $target "* ]]; then
        complain "$relative:$number" "$text  — $folder may not include $target"
      elif ((is_engine)) && [[ " $engine_forbidden_headers " == *" $header "* ]]; then
        complain "$relative:$number" "$text  — the engine works on bytes and values, not on $header"
      fi
    elif [[ "$text" =~ \#include[[:space:]]*\<([^\>]+)\> ]]; then
      system="${BASH_REMATCH[1]}"
      if ((is_engine)) && [[ " $engine_forbidden_system " == *" $system "* ]]; then
        complain "$relative:$number" "$text  — the engine does no file or screen work"
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((status == 0)); then echo "layers: every include is allowed"; fi
exit "$status"

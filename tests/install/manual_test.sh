#!/usr/bin/env bash
# The manual page is in step with the README and the program (manual_check.py), and the check
# would notice each kind of drift: every row below plants one in a copy and expects the check to
# fail, naming it.
# Usage: manual_test.sh SOURCE-DIR path/to/huemill
set -u
source_dir=$(realpath "$1")
binary=$(realpath "$2")
check="$source_dir/tests/install/manual_check.py"
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

echo "== the real README, manual page and program"
python3 "$check" "$source_dir/README.md" "$source_dir/packaging/huemill.1" "$binary" || status=1

# file :: sed expression planting the drift :: what the check must say
plants=(
  'README.md :: /^| D | dither the selected/d :: the keys of "laboratory" differ'
  'huemill.1 :: s/^\.SS Fine Tuning$/.SS Fine-tuning panel/ :: the screens differ'
  'README.md :: s/\[--keys=FILE\]/[--keys=FILE] [--scale=N]/ :: the options differ'
  'huemill.1 :: /^\.SH EXIT STATUS/,$ s/^\.B 3$/.B 4/ :: the exit statuses differ'
  'huemill.1 :: s/ {Tab} / / :: the named keys of key scripts differ'
  'README.md :: /^| `temp.bld` |/d :: the files differ'
  'README.md :: /^| `--adapter=ega` |/d :: the options table differ'
  'huemill.1 :: s/^Back to the main menu\.$/Back to the \\(zz main menu./ :: groff warns'
)
for plant in "${plants[@]}"; do
  file=${plant%% :: *}
  expected=${plant##* :: }
  expression=${plant#* :: }
  expression=${expression% :: *}
  cp "$source_dir/README.md" "$work/README.md"
  cp "$source_dir/packaging/huemill.1" "$work/huemill.1"
  sed -i "$expression" "$work/$file"
  original="$source_dir/README.md"
  [[ $file == huemill.1 ]] && original="$source_dir/packaging/huemill.1"
  if cmp -s "$work/$file" "$original"; then
    echo "FAIL: the plant '$expression' changed nothing in $file"
    status=1
    continue
  fi
  if output=$(python3 "$check" "$work/README.md" "$work/huemill.1" "$binary" 2>&1); then
    echo "FAIL: the check passed with '$expression' in $file"
    status=1
  elif [[ $output != *"$expected"* ]]; then
    echo "FAIL: with '$expression' in $file the check did not say '$expected':"
    echo "$output"
    status=1
  else
    echo "caught: $expected"
  fi
done

# A program whose --help drops an option, and one that has a verb the README does not document.
printf '#!/bin/sh\n"%s" "$@" | sed "s/ \\[--adapter=[a-z|]*\\]//; /--adapter=CARD/d"\n' "$binary" >"$work/no-adapter"
printf '#!/bin/sh\n[ "$1 $2" = "import --help" ] && { echo "usage: huemill import PICTURE... [--fit | --fill | --stretch] [--dir DIR] [--gif] [--help]"; exit 0; }\nexec "%s" "$@"\n' "$binary" >"$work/with-import"
chmod +x "$work/no-adapter" "$work/with-import"
for program in "no-adapter|the options of --help differ" "with-import|the options differ"; do
  IFS='|' read -r name expected <<<"$program"
  if output=$(python3 "$check" "$source_dir/README.md" "$source_dir/packaging/huemill.1" "$work/$name" 2>&1); then
    echo "FAIL: the check passed with the program $name"
    status=1
  elif [[ $output != *"$expected"* ]]; then
    echo "FAIL: with the program $name the check did not say '$expected':"
    echo "$output"
    status=1
  else
    echo "caught: $expected ($name)"
  fi
done

((status == 0)) && echo "PASS: the manual is in step, and every planted drift was caught"
exit "$status"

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
  'README.md :: s/^    build\/huemill convert /    build\/huemill export / :: the verbs differ'
  'README.md :: s/^| `--pcx-dir DIR` |/| `--plates-dir DIR` |/ :: the options differ'
  'huemill.1 :: s/^\.BI \\-\\-png\\-dir " DIR"$/.BI \\-\\-png\\-folder " DIR"/ :: the options of convert --help differ'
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

# Programs whose help has drifted from the manual: each wraps the real one and edits one help.
# name :: the help it edits :: sed expression :: what the check must say
programs=(
  'no-adapter :: --help :: s/ \[--adapter=[a-z|]*\]//; /--adapter=CARD/d :: the options of --help differ'
  'extra-verb :: --help :: /huemill convert /a\       huemill export PICTURE... [--dir DIR] :: the verbs of --help differ'
  'usage-scale :: --help :: s/huemill import PICTURE\.\.\./& [--scale N]/ :: the options of import in --help differ'
  'import-no-gif :: import --help :: s/ \[--gif\]//; /^  --gif /d :: the options of import --help differ'
)
for program in "${programs[@]}"; do
  name=${program%% :: *}
  expected=${program##* :: }
  rest=${program#* :: }
  rest=${rest% :: *}
  help=${rest%% :: *}
  expression=${rest#* :: }
  printf '#!/bin/sh\nif [ "$*" = "%s" ]; then "%s" "$@" | sed "%s"; else exec "%s" "$@"; fi\n' \
    "$help" "$binary" "$expression" "$binary" >"$work/$name"
  chmod +x "$work/$name"
  if cmp -s <("$work/$name" $help) <("$binary" $help); then
    echo "FAIL: the program $name prints the same $help as the real one"
    status=1
    continue
  fi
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

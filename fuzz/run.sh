#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, makes the seed corpus and runs each target for a
# bounded time. Exits non-zero on any finding; the input that caused it is kept under
# BUILD/fuzz/findings/TARGET/ and can be replayed with: BUILD/fuzz/TARGET FILE
#
# usage: fuzz/run.sh [--seconds N] [--build DIR] [TARGET ...]
#   --seconds N  time per target (default 20)
#   --build DIR  build directory (default build-fuzz)
#   TARGET       fuzz_gif_reader, fuzz_work_files, fuzz_key_script, fuzz_picture_import,
#                fuzz_program (default: all five)
# The corpus each run grows is kept in BUILD/fuzz/corpus/TARGET for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
build=build-fuzz
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    fuzz_*) targets+=("$1"); shift ;;
    *) echo "usage: $0 [--seconds N] [--build DIR] [TARGET ...]" >&2; exit 2 ;;
  esac
done
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_gif_reader fuzz_work_files fuzz_key_script fuzz_picture_import fuzz_program)

if [[ ! -f $build/CMakeCache.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUEMILL_FUZZ=ON \
    -DHUEMILL_TESTS=OFF -DHUEMILL_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_seeds "${targets[@]}" -j2 >/dev/null

# Absolute: a target may change its working directory.
out="$(realpath "$build")/fuzz"
rm -rf "$out/seeds"
"$out/fuzz_seeds" "$out/seeds"

declare -A dictionary=([fuzz_gif_reader]="$PWD/fuzz/gif.dict" [fuzz_key_script]="$PWD/fuzz/key_script.dict"
                       [fuzz_program]="$PWD/fuzz/program.dict")
status=0
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/findings/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$out/findings/$target/")
  [[ -n ${dictionary[$target]:-} ]] && options+=(-dict="${dictionary[$target]}")
  echo "== $target: $seconds s"
  if ! "$out/$target" "${options[@]}" "$out/corpus/$target" "$out/seeds/$target" \
      >"$out/$target.log" 2>&1; then
    echo "FINDING in $target:"
    tail -n 40 "$out/$target.log"
    status=1
    continue
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done ' "$out/$target.log" || true
done
exit $status

#!/usr/bin/env bash
# How much of the program the whole-program target's corpus reaches: replays the corpus and the
# seeds of fuzz_program once (-runs=0 -print_coverage=1) and prints, for each folder of src/,
# the functions entered and the edges covered, then the functions of the screens (src/shell)
# never entered. Run after fuzz/run.sh has built the target and grown its corpus.
#
# usage: fuzz/screen_coverage.sh [--build DIR]   (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
[[ ${1:-} == --build ]] && build="$2"
out="$(realpath "$build")/fuzz"
[[ -x $out/fuzz_program ]] || { echo "no $out/fuzz_program: run fuzz/run.sh first" >&2; exit 2; }

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
"$out/fuzz_program" -runs=0 -print_coverage=1 "$out/corpus/fuzz_program" "$out/seeds/fuzz_program" \
  2>&1 | grep -E '^(UN)?COVERED_FUNC: ' >"$report" || true
[[ -s $report ]] || { echo "no coverage report (is llvm-symbolizer installed?)" >&2; exit 1; }

# A line: "COVERED_FUNC: hits: H edges: C/T NAME FILE:LINE" (UNCOVERED_FUNC likewise).
awk -v src="$PWD/src/" '
  { file = $NF; if (index(file, src) != 1) next
    folder = substr(file, length(src) + 1); sub(/\/.*/, "", folder)
    split($5, edges, "/")
    functions[folder]++; if ($1 == "COVERED_FUNC:") entered[folder]++
    covered[folder] += edges[1]; total[folder] += edges[2]
    allFunctions++; if ($1 == "COVERED_FUNC:") allEntered++
    allCovered += edges[1]; allTotal += edges[2] }
  END {
    printf "%-12s %18s %18s\n", "src/", "functions entered", "edges covered"
    for (f in functions)
      printf "%-12s %9d of %-6d %9d of %-6d\n", f, entered[f], functions[f], covered[f], total[f] | "sort"
    close("sort")
    printf "%-12s %9d of %-6d %9d of %-6d\n", "all", allEntered, allFunctions, allCovered, allTotal
  }' "$report"
echo "screen functions (src/shell) never entered:"
grep '^UNCOVERED_FUNC: ' "$report" | grep "$PWD/src/shell/" | sed -E 's/^.* [0-9]+\/[0-9]+ /  /' || echo "  none"

#!/usr/bin/env bash
# Times HUEMILL's jobs side by side with the peers a user would reach for, in one run on one
# machine, and prints one table of ratios (README.md, "Performance"):
#   - giflib (libgif-dev): decoding the 1024 × 768 GIF into a 320 × 200 frame through the same
#     resample maps (DGifGetLine), and encoding the 800 × 600 screen (EGifPutLine, code size 4);
#   - ImageMagick: one convert process that resizes the GIF to 800 × 600, dithers it
#     (Floyd–Steinberg) to the 16 colours of the screen, writes the GIF and a one-bit PCX, timed
#     against build/huemill doing the same job headless from a key script.
# The in-process timings are Google Benchmark medians of CPU time; the processes are timed by
# the wall clock, median of several runs, ours and ImageMagick's taking turns.
#
# usage: bash bench/peers.sh [build directory, default build]
# Needs the test packages (scripts/install-packages.sh test) and a C++ compiler.
set -euo pipefail
export LC_ALL=C  # a dot as the decimal point, for bash's clock, awk and sort
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
repetitions="${PEERS_REPETITIONS:-9}"

bash "$root/scripts/install-packages.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target huemill huemill_bench -j"$(nproc)" >/dev/null
huemill="$build/huemill"
bench="$build/bench/huemill_bench"
convert="$(command -v convert-im6.q16 || command -v convert)"

work="$(mktemp -d /tmp/huemill-peers-XXXXXX)"
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs"
mkdir "$inputs"
"$bench" --write-inputs "$inputs"
c++ -O2 -std=c++20 "$root/bench/giflib_peer.cpp" -o "$work/giflib_peer" -lgif -lbenchmark -lpthread

# ---- In-process benchmarks ----

# Runs one benchmark of a program; prints "cpu_ms bytes" of its median (bytes: the value of the
# counter named in $3, or - when none is asked for).
median_of() {
  local program="$1" name="$2" counter="${3:-}"
  shift 3 || true
  "$program" "$@" --benchmark_filter="^${name}\$" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v want="\"${name}_median\"" -v counter="\"$counter\"" '
      NR == 1 { for (i = 1; i <= NF; ++i) column[$i] = i; next }
      $1 == want {
        ms = $4
        if ($5 == "us") ms /= 1000
        if ($5 == "ns") ms /= 1000000
        bytes = (counter in column) ? $column[counter] : "-"
        print ms, bytes
      }'
}

read -r decode_ours _ < <(median_of "$bench" BM_DecodeGif_1024x768x256 "") || true
read -r decode_peer _ < <(median_of "$work/giflib_peer" BM_GiflibDecode_1024x768x256 "" \
  "$inputs") || true
read -r encode_ours encode_ours_bytes < <(median_of "$bench" BM_EncodeGif_800x600 gif_bytes) || true
read -r encode_peer encode_peer_bytes < <(median_of "$work/giflib_peer" BM_GiflibEncode_800x600 \
  gif_bytes "$inputs") || true
read -r render _ < <(median_of "$bench" BM_RenderPicture_800x600 "") || true
read -r floor _ < <(median_of "$bench" BM_TableFloor_800x600 "") || true
read -r pcx _ < <(median_of "$bench" BM_WritePcxPlanes_800x600 "") || true
read -r whole _ < <(median_of "$bench" BM_WholeJob_800x600 "") || true
read -r redraw _ < <(median_of "$bench" BM_RedrawFromTempBld_800x600 "") || true
for value in "$decode_ours" "$decode_peer" "$encode_ours" "$encode_peer" "$render" "$floor" \
  "$pcx" "$whole" "$redraw"; do
  [[ -n $value ]] || { echo "peers.sh: a benchmark gave no result" >&2; exit 1; }
done

# ---- Whole processes ----

# Start, open the GIF, accept the size warning, mode E (800 × 600) at 100 %, save the GIF with
# Return; mode E again, save the PCX plane files with P; quit. The GIF is written over the
# input of the same name, so every run gets a fresh directory.
keys="$work/job.keys"
printf 'xG{Enter}YENC{Enter}ENCPQY' >"$keys"

milliseconds_of() {  # runs a command; prints its wall time in ms (bash's clock: no extra process)
  local start="$EPOCHREALTIME" end
  "$@" >/dev/null 2>&1
  end="$EPOCHREALTIME"
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f\n", (end - start) * 1000 }'
}

ours_runs=()
magick_runs=()
start_up_runs=()
for ((run = 0; run < repetitions; ++run)); do
  start_up_runs+=("$(milliseconds_of "$huemill" --version)")
  dir="$work/run$run"
  mkdir "$dir"
  cp "$inputs/picture.gif" "$dir/PICTURE.GIF"
  ours_runs+=("$(cd "$dir" && milliseconds_of "$huemill" --display=headless --keys="$keys")")
  for plane in RED GRN BLU WHT; do
    [[ -s "$dir/${plane}PLANE.PCX" ]] ||
      { echo "peers.sh: huemill wrote no ${plane}PLANE.PCX" >&2; exit 1; }
  done
  cmp -s "$dir/PICTURE.GIF" "$inputs/screen.gif" ||
    { echo "peers.sh: huemill's GIF differs from the benchmark's" >&2; exit 1; }
  magick_runs+=("$(cd "$dir" && milliseconds_of "$convert" "$inputs/picture.gif" \
    -resize '800x600!' -dither FloydSteinberg -remap "$inputs/palette16.gif" -write magick.gif \
    -channel R -separate +channel -colorspace sRGB +dither -remap "$inputs/blackwhite.gif" \
    magick.pcx)")
  [[ -s "$dir/magick.gif" && -s "$dir/magick.pcx" ]] ||
    { echo "peers.sh: ImageMagick wrote nothing" >&2; exit 1; }
  rm -rf "$dir"
done

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
process_ours="$(median "${ours_runs[@]}")"
process_magick="$(median "${magick_runs[@]}")"
start_up="$(median "${start_up_runs[@]}")"

# ---- The table ----

echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs, Linux $(uname -r)"
echo "Repetitions: $repetitions (medians); in-process times are CPU time, processes wall time"
echo
awk -v decodeOurs="$decode_ours" -v decodePeer="$decode_peer" \
  -v encodeOurs="$encode_ours" -v encodePeer="$encode_peer" \
  -v bytesOurs="$encode_ours_bytes" -v bytesPeer="$encode_peer_bytes" \
  -v render="$render" -v floor="$floor" -v pcx="$pcx" -v whole="$whole" -v redraw="$redraw" \
  -v processOurs="$process_ours" -v processMagick="$process_magick" -v startUp="$start_up" '
  function row(job, ours, peer, name, goal, ratio) {
    ratio = ours / peer
    printf "| %s | %.3f ms | %s %.3f ms | %.3f | ≤ %s | %s |\n", job, ours, name, peer, ratio,
           goal, ratio <= goal ? "yes" : "NO"
  }
  BEGIN {
    print "| Job | HUEMILL | Peer | Ratio | Goal | Met |"
    print "|---|---|---|---|---|---|"
    row("Decode 1024×768×256 GIF into the work picture", decodeOurs, decodePeer, "giflib", 0.35)
    row("Encode the 800×600 screen as GIF", encodeOurs, encodePeer, "giflib", 0.25)
    printf "| GIF size of that screen | %d bytes | giflib %d bytes | %.4f | ≤ 1 | %s |\n",
           bytesOurs, bytesPeer, bytesOurs / bytesPeer, bytesOurs <= bytesPeer ? "yes" : "NO"
    row("Render the four planes at 800×600", render, floor, "table floor", 5)
    row("Whole job as a process (decode, render, GIF, PCX)", processOurs, processMagick,
        "ImageMagick", 0.05)
    printf "| Laboratory D with A at 800×600, temp.bld reloaded per pass | %.3f ms | %s | %.3f |",
           redraw, "one 60 Hz frame 16.667 ms", redraw / 16.667
    printf " ≤ 1 | %s |\n", redraw <= 16.667 ? "yes" : "NO"
    printf "\nAlso measured: the four PCX plane files %.3f ms; the whole job in process %.3f ms;\n",
           pcx, whole
    printf "the start-up of the program alone (huemill --version) %.3f ms, so the job process\n",
           startUp
    printf "without it %.3f ms, %.3f × the ImageMagick process.\n", processOurs - startUp,
           (processOurs - startUp) / processMagick
  }'

#!/usr/bin/env bash
# Times HUEMILL's jobs side by side with the peers a user would reach for, in one run on one
# machine, and prints one table of ratios (README.md, "Performance"):
#   - giflib (libgif-dev): decoding the 1024 × 768 GIF into a 320 × 200 frame through the same
#     resample maps (DGifGetLine), and encoding the 800 × 600 screen (EGifPutLine, code size 4);
#   - ImageMagick: one convert process that resizes the GIF to 800 × 600, dithers it
#     (Floyd–Steinberg) to the 16 colours of the screen, writes the GIF and a one-bit PCX, timed
#     against build/huemill doing the same job headless from a key script;
#   - ImageMagick on a folder of photos: 60 JPEG photos made from the pictures of Debian's
#     mate-backgrounds package (cropped and scaled), each resized to 640 × 480, remapped to the 16
#     EGA colours with Floyd–Steinberg and written as GIF, against `huemill convert --mode 4` of
#     the same folder; both use every core (pictures per second, the faster of two ImageMagick
#     forms counts).
# The in-process timings are Google Benchmark medians of CPU time; the processes are timed by
# the wall clock, median of several runs, ours and ImageMagick's taking turns.
#
# usage: bash bench/peers.sh [--photos] [build directory, default build]
#   --photos  only the folder of photos
# Needs the test packages (scripts/install-packages.sh test) and a C++ compiler.
set -euo pipefail
export LC_ALL=C  # a dot as the decimal point, for bash's clock, awk and sort
root="$(cd "$(dirname "$0")/.." && pwd)"
photos_only=0
if [[ ${1:-} == --photos ]]; then
  photos_only=1
  shift
fi
build="$(realpath -m "${1:-$root/build}")"
repetitions="${PEERS_REPETITIONS:-9}"

bash "$root/scripts/install-packages.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target huemill huemill-pictures huemill_bench -j"$(nproc)" >/dev/null
huemill="$build/huemill"
bench="$build/bench/huemill_bench"
convert="$(command -v convert-im6.q16 || command -v convert)"
mogrify="$(command -v mogrify-im6.q16 || command -v mogrify)"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

work="$(mktemp -d /tmp/huemill-peers-XXXXXX)"
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs"
if ((!photos_only)); then
  mkdir "$inputs"
  "$bench" --write-inputs "$inputs"
  c++ -O2 -std=c++20 "$root/bench/giflib_peer.cpp" -o "$work/giflib_peer" -lgif -lbenchmark \
    -lpthread
fi

# ---- A folder of photos ----

milliseconds_of() {  # runs a command; prints its wall time in ms (bash's clock: no extra process)
  local start="$EPOCHREALTIME" end
  "$@" >/dev/null 2>&1
  end="$EPOCHREALTIME"
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f\n", (end - start) * 1000 }'
}

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Five photos of each of the package's twelve: the whole at 1600 and 2048 columns, the middle
# three quarters at 1024 × 768, the left half, and the top right at 1280 columns.
make_photos() {
  local out="$1" photo name
  mkdir -p "$out"
  for photo in /usr/share/backgrounds/mate/nature/*.jpg; do
    name="$(basename "$photo" .jpg)"
    "$convert" "$photo" -resize 1600x -quality 90 "$out/$name-a.jpg"
    "$convert" "$photo" -gravity center -crop 75%x75%+0+0 +repage -resize '1024x768!' \
      -quality 90 "$out/$name-b.jpg"
    "$convert" "$photo" -gravity west -crop 50%x100%+0+0 +repage -quality 90 "$out/$name-c.jpg"
    "$convert" "$photo" -gravity northeast -crop 60%x60%+0+0 +repage -resize 1280x -quality 90 \
      "$out/$name-d.jpg"
    "$convert" "$photo" -resize 2048x -quality 90 "$out/$name-e.jpg"
  done
}

# The 16 colours of the EGA, attributes 0-15, as ImageMagick's remap palette.
make_ega_palette() {
  local colours=() i r g b
  for ((i = 0; i < 16; ++i)); do
    r=$(((i & 4 ? 170 : 0) + (i & 8 ? 85 : 0)))
    g=$(((i & 2 ? 170 : 0) + (i & 8 ? 85 : 0)))
    b=$(((i & 1 ? 170 : 0) + (i & 8 ? 85 : 0)))
    ((i == 6)) && g=85  # brown
    colours+=("xc:$(printf '#%02x%02x%02x' "$r" "$g" "$b")")
  done
  "$convert" "${colours[@]}" +append "$1"
}

photo_folder() {
  [[ -d /usr/share/backgrounds/mate/nature ]] ||
    { echo "peers.sh: the photos of package mate-backgrounds are missing" >&2; exit 1; }
  local photos="$work/photos" palette="$work/ega16.gif" cores run out count
  cores="$(nproc)"
  make_photos "$photos"
  make_ega_palette "$palette"
  count="$(find "$photos" -name '*.jpg' | wc -l)"
  ours_photo_runs=()
  magick_each_runs=()
  magick_folder_runs=()
  for ((run = 0; run < repetitions; ++run)); do
    out="$work/ours$run"
    mkdir "$out"
    # The README's form: batches of pictures per process, a process per core.
    ours_photo_runs+=("$(milliseconds_of bash -c "find '$photos' -name '*.jpg' -print0 |
      xargs -0 -P$cores -n16 '$huemill' convert --mode 4 --gif-dir '$out'")")
    [[ "$(find "$out" -name '*.GIF' | wc -l)" == "$count" ]] ||
      { echo "peers.sh: huemill convert did not write every GIF" >&2; exit 1; }
    out="$work/each$run"
    mkdir "$out"
    magick_each_runs+=("$(milliseconds_of bash -c "cd '$photos' && ls *.jpg |
      xargs -P$cores -I{} '$convert' {} -resize 640x480 -dither FloydSteinberg \
        -remap '$palette' '$out/{}.gif'")")
    out="$work/folder$run"
    mkdir "$out"
    magick_folder_runs+=("$(milliseconds_of "$mogrify" -path "$out" -format gif -resize 640x480 \
      -dither FloydSteinberg -remap "$palette" "$photos"/*.jpg)")
    for out in "$work/each$run" "$work/folder$run"; do
      [[ "$(find "$out" -name '*.gif' | wc -l)" == "$count" ]] ||
        { echo "peers.sh: ImageMagick did not write every GIF" >&2; exit 1; }
    done
    rm -rf "$work/ours$run" "$work/each$run" "$work/folder$run"
  done
  photos_ours="$(median "${ours_photo_runs[@]}")"
  photos_each="$(median "${magick_each_runs[@]}")"
  photos_folder="$(median "${magick_folder_runs[@]}")"
  photos_count="$count"
}

print_photo_row() {
  awk -v count="$photos_count" -v ours="$photos_ours" -v each="$photos_each" \
    -v folder="$photos_folder" '
    BEGIN {
      peer = each < folder ? each : folder
      form = each < folder ? "a convert per photo" : "mogrify of the folder"
      oursRate = count / (ours / 1000)
      peerRate = count / (peer / 1000)
      printf "| %d photos to 16-colour GIFs, every core (pictures per second) | %.1f /s |", count,
             oursRate
      met = oursRate / peerRate >= 5 ? "yes" : "NO"
      printf " ImageMagick (%s) %.1f /s | %.2f × | ≥ 5 × | %s |\n", form, peerRate,
             oursRate / peerRate, met
    }'
}

print_photo_note() {
  awk -v ours="$photos_ours" -v each="$photos_each" -v folder="$photos_folder" 'BEGIN {
    printf "\nThe folder of photos: HUEMILL %.0f ms; ImageMagick %.0f ms as a convert per photo,", ours,
           each
    printf " %.0f ms as mogrify of the folder.\n", folder
  }'
}

if ((photos_only)); then
  photo_folder
  echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs, Linux $(uname -r)"
  echo "Load average before the run: $load_before"
  echo
  echo "| Job | HUEMILL | Peer | Ratio | Goal | Met |"
  echo "|---|---|---|---|---|---|"
  print_photo_row
  print_photo_note
  exit 0
fi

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
# Return (as PICTUR16.GIF, the name offered for PICTURE.GIF); mode E again, save the PCX plane
# files with P; quit. Every run gets a fresh directory.
keys="$work/job.keys"
printf 'xG{Enter}YENC{Enter}ENCPQY' >"$keys"


ours_runs=()
ours_tmpfs_runs=()
magick_runs=()
start_up_runs=()
# The same job in a directory of a tmpfs, where flushing a saved file to the disk costs nothing:
# the difference is what the durable saves wait for the disk.
tmpfs="$(mktemp -d /dev/shm/huemill-peers-XXXXXX 2>/dev/null || true)"
[[ -n $tmpfs ]] && trap 'rm -rf "$work" "$tmpfs"' EXIT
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
  cmp -s "$dir/PICTUR16.GIF" "$inputs/screen.gif" ||
    { echo "peers.sh: huemill's GIF differs from the benchmark's" >&2; exit 1; }
  if [[ -n $tmpfs ]]; then
    mkdir "$tmpfs/run$run"
    cp "$inputs/picture.gif" "$tmpfs/run$run/PICTURE.GIF"
    ours_tmpfs_runs+=("$(cd "$tmpfs/run$run" && milliseconds_of "$huemill" --display=headless --keys="$keys")")
    rm -rf "$tmpfs/run$run"
  fi
  magick_runs+=("$(cd "$dir" && milliseconds_of "$convert" "$inputs/picture.gif" \
    -resize '800x600!' -dither FloydSteinberg -remap "$inputs/palette16.gif" -write magick.gif \
    -channel R -separate +channel -colorspace sRGB +dither -remap "$inputs/blackwhite.gif" \
    magick.pcx)")
  [[ -s "$dir/magick.gif" && -s "$dir/magick.pcx" ]] ||
    { echo "peers.sh: ImageMagick wrote nothing" >&2; exit 1; }
  rm -rf "$dir"
done

photo_folder
process_ours="$(median "${ours_runs[@]}")"
process_magick="$(median "${magick_runs[@]}")"
process_tmpfs="$( ((${#ours_tmpfs_runs[@]})) && median "${ours_tmpfs_runs[@]}" || echo 0)"
start_up="$(median "${start_up_runs[@]}")"

# ---- The table ----

echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs, Linux $(uname -r)"
echo "Repetitions: $repetitions (medians); in-process times are CPU time, processes wall time"
echo "Load average before the run: $load_before"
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
  }'
print_photo_row
awk -v pcx="$pcx" -v whole="$whole" -v processOurs="$process_ours" \
  -v processMagick="$process_magick" -v startUp="$start_up" -v processTmpfs="$process_tmpfs" '
  BEGIN {
    printf "\nAlso measured: the four PCX plane files %.3f ms; the whole job in process %.3f ms;\n",
           pcx, whole
    printf "the start-up of the program alone (huemill --version) %.3f ms, so the job process\n",
           startUp
    printf "without it %.3f ms, %.3f × the ImageMagick process.\n", processOurs - startUp,
           (processOurs - startUp) / processMagick
    if (processTmpfs > 0)
      printf "The job process in a directory of a tmpfs (no wait for the disk): %.3f ms, %.3f ×.\n",
             processTmpfs, processTmpfs / processMagick
  }'
print_photo_note

#!/usr/bin/env bash
# The program in xterm as a VT340, a terminal that answers the device attributes request with
# sixel graphics, on a virtual X display: a photograph in the Laboratory must be shown in real
# pixels there (most neighbouring pixels differ), and with HUEMILL_TERMINAL_PICTURES=blocks as
# half blocks (a cell is one colour across, at least 6 pixels). Both runs end with Esc, Q, Y and
# status 0. Exits 77 (skipped) when Xvfb, xdotool, xterm, ImageMagick or Debian's Pillow is missing.
# Usage: terminal_pixels_test.sh path/to/huemill
set -u

source "$(dirname "$0")/end_to_end.sh"
require_tools xvfb-run xdotool xterm import convert
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "SKIP: python3-pil is not installed"; exit 77; }
run_in_virtual_display 1280x1024 110 "$HUEMILL"

xterm_pid=
at_exit+=('[[ -n $xterm_pid ]] && kill "$xterm_pid" 2>/dev/null')
# Of the picture's part of the Laboratory (the upper left of the window): the share of pixels
# that are not black, and the share that differ from their right-hand neighbour, in per cent.
measure() {
  /usr/bin/python3 - "$1" <<'EOF'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
w, h = image.size
box = image.crop((w // 10, h // 10, w * 6 // 10, h * 6 // 10))
p = box.load()
bw, bh = box.size
lit = sum(1 for y in range(bh) for x in range(bw) if p[x, y] != (0, 0, 0))
changes = sum(1 for y in range(bh) for x in range(bw - 1) if p[x, y] != p[x + 1, y])
print(100 * lit // (bw * bh), 100 * changes // (bh * (bw - 1)))
EOF
}

convert rose: -resize '320x200!' GIF87:"$work/ROSE.GIF" || fail "cannot make the picture"

# $1: the value of HUEMILL_TERMINAL_PICTURES (empty: unset), $2: "pixels" or "blocks".
run() {
  local choice=$1 expected=$2 setting
  # Without DISPLAY, as in a terminal on another machine: with it the audio libraries reach for
  # D-Bus, which leaks at exit and fails the sanitizer build's run.
  setting="-u DISPLAY"
  [[ -n $choice ]] && setting="$setting HUEMILL_TERMINAL_PICTURES=$choice"
  rm -f "$work/status" "$work/err" "$work/temp.bld"
  xterm -ti vt340 -geometry 80x25 -title HUEMILL-XTERM -e bash -c \
    "cd '$work' && env $setting '$HUEMILL' --display=terminal 2>'$work/err'; echo \$? >'$work/status'; sleep 60" \
    2>/dev/null &
  xterm_pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^HUEMILL-XTERM$' | head -1)
  [[ -n $window ]] || fail "no xterm window"
  xdotool windowfocus --sync "$window"
  shot() { import -window "$window" "$work/shot.png" 2>/dev/null; }
  # The start-up screen is up when the program's black covers xterm's white.
  wait_for 10 'shot && [[ $(measure "$work/shot.png" | cut -d" " -f1) -lt 50 ]]' ||
    fail "no start-up screen in xterm"
  xdotool type --window "$window" x
  sleep 0.5
  xdotool type --window "$window" G
  sleep 0.5
  xdotool key --window "$window" Return
  sleep 2
  xdotool type --window "$window" L
  sleep 0.5
  xdotool type --window "$window" N
  sleep 0.5
  xdotool type --window "$window" C
  local lit changes
  picture_shown() {
    shot || return 1
    read -r lit changes < <(measure "$work/shot.png")
    ((lit > 60))
  }
  wait_for 20 picture_shown || fail "($expected) no picture in the Laboratory ($lit % lit)"
  sleep 1
  picture_shown
  cp "$work/shot.png" "$work/shot-$expected.png"
  if [[ $expected == pixels ]]; then
    ((changes > 50)) || fail "the picture is not in pixels: $changes % of neighbours differ"
  else
    ((changes < 20)) || fail "the picture is not in half blocks: $changes % of neighbours differ"
  fi
  echo "$expected: $lit % lit, $changes % of neighbouring pixels differ"
  xdotool key --window "$window" Escape
  sleep 1
  xdotool type --window "$window" Q
  sleep 0.5
  xdotool type --window "$window" Y
  wait_for 10 '[[ -s "$work/status" ]]' || fail "($expected) the program did not end after Esc, Q, Y"
  [[ $(cat "$work/status") == 0 ]] || fail "($expected) exit status $(cat "$work/status")"
  kill "$xterm_pid" 2>/dev/null
  wait "$xterm_pid" 2>/dev/null
  xterm_pid=
}

run "" pixels
run blocks blocks
echo "PASS: sixel pictures in xterm, half blocks when asked"

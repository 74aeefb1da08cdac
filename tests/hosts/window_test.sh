#!/usr/bin/env bash
# The program in a real window on a virtual X display: started, driven by X key events from the
# start-up screen to the main menu, photographed there at three window sizes, and quit with Q, Y.
# Each photograph must show the headless {shot} of the same screen scaled sharply into the
# largest 4:3 area: enlarged by whole factors pixel for pixel, then the rest of the way with
# linear filtering (ImageMagick's triangle filter is that filter), to within 2 % a channel.
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
# Usage: window_test.sh path/to/huemill
set -u

source "$(dirname "$0")/end_to_end.sh"
require_tools xvfb-run xdotool import convert compare identify
run_in_virtual_display 1600x1200 110 "$HUEMILL"

pid=
at_exit+=('[[ -n $pid ]] && kill "$pid" 2>/dev/null')
size_of() { identify -format '%w %h' "$1"; }

# The same screen without a window.
printf '%s' 'x{shot ref.png}QY' >"$work/keys.txt"
(cd "$work" && timeout 30 "$HUEMILL" --display=headless --keys=keys.txt >/dev/null 2>"$work/ref.err") ||
  fail "the headless run for the reference picture failed: $(cat "$work/ref.err")"
[[ -s $work/ref.png ]] || fail "the headless run wrote no {shot}"
read -r refWidth refHeight < <(size_of "$work/ref.png")

start_window

xdotool key x  # "any key" of the start-up screen

# The main menu is up when the window shows the reference scaled as the program must scale it.
matches() {
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  local width height areaWidth areaHeight factorX factorY
  read -r width height < <(size_of "$work/window.png")
  if ((width * 3 <= height * 4)); then
    areaWidth=$width areaHeight=$((width * 3 / 4))
  else
    areaHeight=$height areaWidth=$((height * 4 / 3))
  fi
  factorX=$((areaWidth / refWidth > 1 ? areaWidth / refWidth : 1))
  factorY=$((areaHeight / refHeight > 1 ? areaHeight / refHeight : 1))
  convert "$work/ref.png" -sample "$((refWidth * factorX))x$((refHeight * factorY))!" \
    -filter Triangle -resize "${areaWidth}x${areaHeight}!" "$work/expected.png" || return 1
  convert "$work/window.png" -crop "${areaWidth}x${areaHeight}+$(((width - areaWidth) / 2))+$(((height - areaHeight) / 2))" \
    +repage "$work/area.png" || return 1
  differing=$(compare -metric AE -fuzz 2% "$work/area.png" "$work/expected.png" null: 2>&1)
  [[ $differing == 0 ]]
}
differing=unknown
wait_for 20 matches || fail "the window never showed the main menu as the headless {shot} does ($differing pixels differ)"
# The first window, 1280 x 960 on this display, holds the 640 x 400 text screen twice across and
# twice down plus a fifth; 1000 x 700 is letterboxed left and right and 700 x 500 holds it less
# than twice, so there only linear filtering is left.
for size in 1000x700 700x500; do
  xdotool windowsize "$window" "${size%x*}" "${size#*x}" || fail "cannot resize the window to $size"
  wait_for 10 '[[ "$(xdotool getwindowgeometry --shell "$window" | grep -E "^(WIDTH|HEIGHT)=" | tr "\n" " ")" == "WIDTH=${size%x*} HEIGHT=${size#*x} " ]]' ||
    fail "the window did not take the size $size"
  wait_for 10 matches || fail "at $size the window is not the {shot} scaled sharply ($differing pixels differ)"
done

xdotool type --delay 50 QY
wait_for 20 '! kill -0 $pid 2>/dev/null' || fail "the program did not end after Q, Y"
wait "$pid"
status=$?
pid=
[[ $status == 0 ]] || fail "exit status $status after Q, Y"

# Closing the window ends the program as Q, Y would: the banner, exit status 0.
if cc "$(dirname "$0")/close_window.c" -o "$work/close_window" -lX11 2>"$work/cc.err"; then
  : >"$work/err"
  start_window
  "$work/close_window" "$window" || fail "cannot ask the window to close"
  wait_for 20 '! kill -0 $pid 2>/dev/null' || fail "the program did not end when its window closed"
  wait "$pid"
  status=$?
  pid=
  [[ $status == 0 ]] || fail "exit status $status after closing the window"
else
  echo "SKIP: closing the window (no X11 headers to build the helper: $(cat "$work/cc.err"))"
fi
echo "PASS: window from start-up to the main menu and out, and closed"

#!/usr/bin/env bash
# The program in a real terminal (a detached tmux pane of 80 × 25): the banner and the main
# menu's question appear in their colours; made smaller than 80 × 25 the pane shows only the
# notice to enlarge it, made larger the screen comes back centred; at 120 × 45 the Laboratory
# shows its picture as half blocks and its panel as text (needs ImageMagick for the picture,
# else that part is skipped); Q and Y end the program with status 0, and the restored terminal
# keeps the final screen's text. Exits 77 (skipped) when tmux is missing.
# Usage: terminal_test.sh path/to/huemill
set -u

source "$(dirname "$0")/end_to_end.sh"
require_tools tmux

# The program itself needs neither SDL2 nor libchafa: only the hosts module loads them.
if linked=$(ldd "$HUEMILL" 2>/dev/null | grep -o 'libSDL2[^ ]*\|libchafa[^ ]*'); then
  echo "FAIL: the program is linked to $linked"
  exit 1
fi

socket="huemill-test-$$-$RANDOM"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
at_exit+=('tmx kill-server 2>/dev/null')
show_on_failure() {
  echo "--- the pane:"
  tmx capture-pane -t t -p 2>/dev/null
}
pane() { tmx capture-pane -t t -p "$@"; }
row() { pane "${@:2}" | sed -n "$1p"; }
# True when the last SGR sequence before the text in row $1 sets the colour number $3.
coloured() {
  local line
  line=$(row "$1" -e)
  local before=${line%%"$2"*}
  [[ $before != "$line" ]] || return 1
  local lastSgr=$'\e\\[([0-9;]*)m[^\e]*$'
  [[ $before =~ $lastSgr ]] || return 1
  [[ ";${BASH_REMATCH[1]};" == *";$3;"* ]]
}

# The shell stays after the program so its exit status and the restored screen can be read.
tmx new-session -d -s t -x 80 -y 25 \
  "cd '$work' && '$HUEMILL' --display=terminal 2>'$work/err'; echo \$? >'$work/status'; sleep 120" ||
  fail "cannot start tmux"

wait_for 20 '[[ "$(row 2)" == "║"*" HUEMILL v3.0 "*"║" ]]' || fail "no banner title on row 2"
[[ $(row 1) == "╔"*"╗"* ]] || fail "row 1 is not the banner's double frame: $(row 1)"
coloured 2 "HUEMILL v3.0" 92 || fail "the banner title is not light green: $(row 2 -e | cat -v)"

tmx send-keys -t t -l x  # "any key" of the start-up screen
question="[G]IF or [B]LD/PLT Input File or [Q]uit"
wait_for 20 '[[ "$(row 14)" == *"$question"* ]]' || fail "no main menu question on row 14"
coloured 14 "$question" 93 || fail "the question is not yellow: $(row 14 -e | cat -v)"

# Too small: one line asks for more room (SIGWINCH), and nothing of the screen is cut off.
tmx resize-window -t t -x 60 -y 20
wait_for 10 '[[ "$(row 11)" == *"enlarge the terminal to 80 × 25"* ]]' || fail "no notice at 60 x 20"
[[ $(pane | grep -c .) == 1 ]] || fail "more than the notice at 60 x 20"
# Larger than the screen: it comes back, centred (3 rows down, 10 columns in).
tmx resize-window -t t -x 100 -y 31
wait_for 10 '[[ "$(row 17)" == *"$question"* ]]' || fail "the main menu did not come back at 100 x 31"
[[ $(row 4) == "          ╔"* ]] || fail "the screen is not centred at 100 x 31: $(row 4)"
[[ $(row 3) =~ ^\ *$ ]] || fail "something above the centred screen: $(row 3)"

if command -v convert >/dev/null; then
  # A photograph in the Laboratory at 120 × 45: picture cells are half blocks, the panel and the
  # gauges are text, written as characters over the picture.
  convert rose: -resize '320x200!' GIF87:"$work/ROSE.GIF" || fail "cannot make the picture"
  tmx resize-window -t t -x 120 -y 45
  tmx send-keys -t t -l G
  tmx send-keys -t t Enter
  wait_for 20 'pane | grep -qF "(L)aboratory"' || fail "no video-mode menu after picking the picture"
  tmx send-keys -t t -l LNC
  wait_for 30 'pane | grep -q "\[A\]LL Planes"' || fail "no Laboratory panel as text at 120 x 45"
  for text in "HUEMILL v2.00" "[Spc] Toggle Mode" "MODE : A COLOR" "RED Color" "WHT Contrast :"; do
    pane | grep -qF "$text" || fail "\"$text\" is not written as text at 120 x 45"
  done
  (($(row 10 | grep -o "▀" | wc -l) > 60)) || fail "the picture is not half blocks: $(row 10)"
  tmx send-keys -t t Escape
  wait_for 20 'pane | grep -qF "(Q)uit"' || fail "no video-mode menu after Esc"
else
  echo "SKIP: the Laboratory at 120 x 45 (ImageMagick's convert is not installed)"
fi

tmx send-keys -t t -l Q
wait_for 20 'pane | grep -qF "Exit to DOS ? [Y/n]"' || fail "no exit question after Q"
tmx send-keys -t t -l Y
wait_for 20 '[[ -s "$work/status" ]]' || fail "the program did not end after Q, Y"
status=$(cat "$work/status")
[[ $status == 0 ]] || fail "exit status $status after Q, Y"
wait_for 5 'pane | grep -q "HUEMILL v3.0"' || fail "the banner did not stay on the restored terminal"
echo "PASS: terminal from start-up to the main menu, too small, enlarged, the Laboratory, and out"

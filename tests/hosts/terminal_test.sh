#!/usr/bin/env bash
# The program in a real terminal (a detached tmux pane of 80 × 25): the banner and the main
# menu's question appear in their colours, Q and Y end the program with status 0, and the
# restored terminal keeps the final screen's text. Exits 77 (skipped) when tmux is missing.
# Usage: terminal_test.sh path/to/huemill
set -u

HUEMILL=$(realpath "${1:-build/huemill}")
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
[[ -x $HUEMILL ]] || { echo "FAIL: no executable at $HUEMILL"; exit 1; }

work=$(mktemp -d)
socket="huemill-test-$$-$RANDOM"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the pane:"
  tmx capture-pane -t t -p 2>/dev/null
  [[ -s $work/err ]] && { echo "--- program's standard error:"; cat "$work/err"; }
  exit 1
}
# Polls a condition every 0.1 s for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    eval "$*" && return 0
    sleep 0.1
  done
  return 1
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

tmx send-keys -t t -l Q
wait_for 20 '[[ "$(row 14)" == *"Exit to DOS ? [Y/n]"* ]]' || fail "no exit question after Q"
tmx send-keys -t t -l Y
wait_for 20 '[[ -s "$work/status" ]]' || fail "the program did not end after Q, Y"
status=$(cat "$work/status")
[[ $status == 0 ]] || fail "exit status $status after Q, Y"
wait_for 5 'pane | grep -q "HUEMILL v3.0"' || fail "the banner did not stay on the restored terminal"
echo "PASS: terminal from start-up to the main menu and out"

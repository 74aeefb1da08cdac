# Shared by the end-to-end host tests (sourced after `set -u`): the program under test, a work
# directory removed at the end, failing with the program's own words, waiting for a condition,
# a virtual X display of the script's own, and the program's window on it.

# HUEMILL: the program given as the script's first argument (default build/huemill).
HUEMILL=$(realpath "${1:-build/huemill}")

# Skips the test (77) unless every tool named is on the PATH.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [[ -x $HUEMILL ]] || { echo "FAIL: no executable at $HUEMILL"; exit 1; }
}

# Runs the calling script again inside a fresh virtual display of the given size (WxH), with
# the same arguments, within the given seconds; returns only inside that display.
run_in_virtual_display() {
  local size=$1 seconds=$2
  shift 2
  if [[ -z ${HUEMILL_WINDOW_TEST_INSIDE:-} ]]; then
    export HUEMILL_WINDOW_TEST_INSIDE=1
    exec timeout "$seconds" xvfb-run -a -s "-screen 0 ${size}x24" bash "$0" "$@"
  fi
}

work=$(mktemp -d)
# Commands the test adds to run at the end, before the work directory goes.
at_exit=()
end_of_test() {
  local command
  for command in "${at_exit[@]}"; do eval "$command"; done
  rm -rf "$work"
}
trap end_of_test EXIT

# Extra lines a test prints when it fails (the pane of a terminal, say).
show_on_failure() { :; }
fail() {
  echo "FAIL: $*"
  show_on_failure
  [[ -s $work/err ]] && { echo "--- program's standard error:"; cat "$work/err"; }
  exit 1
}

# Polls a condition every 0.1 s (plus the time it takes) for up to $1 seconds.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while ((SECONDS < end)); do
    eval "$*" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program in a window on the virtual display (in the work directory, its standard
# error in $work/err) and waits until the window is up and focused: sets pid and window.
start_window() {
  (cd "$work" && exec "$HUEMILL" --display=window 2>"$work/err") &
  pid=$!
  wait_for 30 'grep -qs "huemill: window ready" "$work/err" || ! kill -0 $pid 2>/dev/null' ||
    fail "the window never became ready"
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window was ready"
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^HUEMILL$' | head -1)
  [[ -n $window ]] || fail "no visible window titled HUEMILL"
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

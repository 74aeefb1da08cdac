#!/usr/bin/env bash
# The window's cost while nobody types: the program is taken to the main menu in a window on a
# virtual X display and left there; its processor time (user + system, all threads, from
# /proc/PID/stat) over the next seconds must stay at or below the goal, 0.5 % of one core.
# Prints the figure. Exits 77 (skipped) when Xvfb or xdotool is missing.
# Usage: window_idle_test.sh path/to/huemill [seconds]
set -u

source "$(dirname "$0")/end_to_end.sh"
IDLE_SECONDS=${2:-10}
GOAL_PERCENT=0.5
require_tools xvfb-run xdotool
run_in_virtual_display 1024x768 60 "$HUEMILL" "$IDLE_SECONDS"

pid=
at_exit+=('[[ -n $pid ]] && kill "$pid" 2>/dev/null')
# User plus system time of the process in clock ticks (fields 14 and 15; the name in field 2
# has no blanks here).
cpu_ticks() {
  local fields
  read -r -a fields <"/proc/$pid/stat" || return 1
  echo $((fields[13] + fields[14]))
}

start_window
xdotool key x  # from the start-up screen to the main menu
sleep 1        # the menu is drawn; from here on nothing changes

ticksPerSecond=$(getconf CLK_TCK)
before=$(cpu_ticks) || fail "cannot read the program's processor time"
start=$(date +%s.%N)
sleep "$IDLE_SECONDS"
after=$(cpu_ticks) || fail "the program ended while idle"
end=$(date +%s.%N)
percent=$(awk -v t=$((after - before)) -v hz="$ticksPerSecond" -v s0="$start" -v s1="$end" \
  'BEGIN { printf "%.2f", 100 * t / hz / (s1 - s0) }')
echo "idle at the main menu: $percent % of a core ($((after - before)) ticks of 1/$ticksPerSecond s in $IDLE_SECONDS s)"
awk -v p="$percent" -v g="$GOAL_PERCENT" 'BEGIN { exit !(p <= g) }' ||
  fail "the idle window takes $percent % of a core, more than $GOAL_PERCENT %"
echo "PASS: the idle window stays within $GOAL_PERCENT % of a core"

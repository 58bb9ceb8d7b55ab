#!/usr/bin/env bash
# Measures whether the program's memory stays put, in a 1920x1080 Xvfb with
# openbox, with GM music (the built-in synthesizer is rebuilt with every
# window):
#   switches: resident size (VmRSS) after the first switch between window and
#     full screen (F4) and after the tenth, and the difference;
#   races: resident size after FREE RUN races started one after another in a
#     window (each through the countdown to a second of racing, then left with
#     Escape), at the counts in RACE_MARKS.
#   tests/platform/measure-memory.sh [PROGRAM]
# Environment: RUNS (3, median), SWITCHES (10), RACES (100),
# RACE_MARKS ("1 10 50 100"), MUSIC (GM or NONE, default GM).
set -euo pipefail
PROGRAM=$(realpath "${1:-build/kavro}")
RUNS=${RUNS:-3}
SWITCHES=${SWITCHES:-10}
RACES=${RACES:-100}
RACE_MARKS=${RACE_MARKS:-"1 10 50 100"}
MUSIC=${MUSIC:-GM}
. "$(dirname "$0")/measure-session.sh"
start_x_session
m=64; [ "$MUSIC" = NONE ] && m=67
printf '[General]\nMode=%d\n' "$m" >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"

press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done; }
rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
start() {
  "$PROGRAM" >/dev/null 2>&1 & game=$!
  xdotool windowactivate --sync "$(window)" >/dev/null 2>&1 || true
  sleep 3
}
stop() {
  xdotool windowactivate --sync "$(window)" key F12 >/dev/null 2>&1 || kill "$game"
  wait "$game" || true
  game=""
}

all=$work/all
: >"$all"
for run in $(seq "$RUNS"); do
  echo "run $run"
  start
  echo "switches|start|$(rss "$game")" >>"$all"
  each=""
  for i in $(seq "$SWITCHES"); do
    xdotool windowactivate --sync "$(window)" key F4 >/dev/null 2>&1 || true
    sleep 2.5
    b=$(rss "$game"); each="$each $b"
    if [ "$i" = 1 ]; then a=$b; echo "switches|after 1|$a" >>"$all"; fi
  done
  echo "switches|after $SWITCHES|$b" >>"$all"
  echo "switches|growth|$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b - a }')" >>"$all"
  echo "  switches: after 1 $a MiB, after $SWITCHES $b MiB (after each:$each)"
  stop

  if [ "$RACES" -gt 0 ]; then
    start
    xdotool windowactivate --sync "$(window)" >/dev/null 2>&1 || true
    press Down Return   # FREE RUN
    sleep 0.5
    for i in $(seq "$RACES"); do
      press Return        # START
      sleep 6.2           # the countdown
      xdotool keydown x; sleep 1; xdotool keyup x
      press Escape
      sleep 0.5
      for mark in $RACE_MARKS; do
        [ "$i" = "$mark" ] && { r=$(rss "$game"); echo "races|after $i|$r" >>"$all"; echo "  races: after $i $r MiB"; }
      done
    done
    stop
  fi
done
echo
echo "median of $RUNS runs, MiB resident:"
print_medians '%-9s %-10s %7.1f' "$all"

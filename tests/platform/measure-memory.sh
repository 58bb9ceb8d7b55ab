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
for tool in Xvfb xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Pelvan" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
game=""; wm=""
trap 'kill $game $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
openbox >"$work/openbox.log" 2>&1 & wm=$!
sleep 1
m=64; [ "$MUSIC" = NONE ] && m=67
printf '[General]\nMode=%d\n' "$m" >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"

press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done; }
# The game's window; xdotool's search can fail when a window goes away
# while it looks (the switch between window and full screen): look again.
window() {
  local id
  for _ in 1 2 3 4 5; do
    id=$(timeout 10 xdotool search --sync --name 'KAVRO for Windows' 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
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
awk -F'|' '
  { k = $1 "|" $2; v[k] = v[k] " " $3; if (!(k in seen)) { seen[k] = 1; order[++n] = k } }
  END {
    for (i = 1; i <= n; ++i) {
      k = order[i]; m = split(substr(v[k], 2), a, " ")
      for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
      med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      split(k, kk, "|")
      printf "%-9s %-10s %7.1f   (runs:%s)\n", kk[1], kk[2], med, v[k]
    }
  }' "$all"

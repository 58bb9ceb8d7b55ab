#!/usr/bin/env bash
# Measures how quickly the program answers a key and how evenly it shows
# frames, in a 1920x1080 Xvfb with openbox. The program reports the moments
# of every key press, frame hand-over and paint (KAVRO_REPORT_TIMES=1, the
# monotonic clock); from them, per phase:
#   key to changed pixels: from a key press (Down or Up in the main menu,
#     which moves the cursor) to the end of the first paint after it, KEYS presses
#     in a window and KEYS in full screen: p10, p50, p90, max;
#   frame intervals: the time between paints during SECONDS of a FREE RUN
#     race with the throttle held, in full screen and in a window: mean, sd,
#     p1, p99, and how many exceed 1.5 times the refresh period (full screen)
#     or 1.5 times 13 ms (window).
#   tests/platform/measure-latency.sh [PROGRAM] [SECONDS]
# Environment: RUNS (3; the figures are the medians over the runs), KEYS
# (30, even), MUSIC (NONE or GM, default NONE).
set -euo pipefail
PROGRAM=$(realpath "${1:-build/kavro}")
SECONDS_EACH=${2:-10}
RUNS=${RUNS:-3}
KEYS=${KEYS:-30}
MUSIC=${MUSIC:-NONE}
. "$(dirname "$0")/measure-session.sh"
start_x_session
m=64; [ "$MUSIC" = NONE ] && m=67
printf '[General]\nMode=%d\n' "$m" >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"

# Keys go to the focused window; xdotool gives up (an X error) while no
# window has the focus, so the game's window is made active first, and a
# key that is lost all the same only makes the sample smaller.
press() { for k in "$@"; do xdotool keydown "$k" || true; sleep 0.1; xdotool keyup "$k" || true; sleep 0.3; done; }
# Makes the game's window the active one, looking again while no window
# has the focus yet (the keys would then be lost).
activate() {
  local id
  for _ in $(seq 10); do
    if id=$(window); then
      xdotool windowactivate --sync "$id" >/dev/null 2>&1 && xdotool getactivewindow >/dev/null 2>&1 && return 0
    fi
    sleep 0.3
  done
  echo "the game's window did not become active" >&2
}
# Phase marks go into the program's own report (both append to it).
mark() { echo "phase $1" >>"$log"; }
keys() {  # phase name
  mark "$1"
  local i k
  for i in $(seq "$KEYS"); do
    # Down and Up by turns from the top item: each press moves the cursor,
    # and the race below finds the menu as it was.
    k=Down; [ $((i % 2)) = 0 ] && k=Up
    xdotool keydown $k || true; sleep 0.1; xdotool keyup $k || true
    # An uneven pause, so the presses fall on every part of the frame.
    sleep "0.$((25 + RANDOM % 20))"
  done
  mark idle
}
race() {  # phase name
  activate
  press Down Return   # FREE RUN
  sleep 0.5
  press Return
  sleep 6             # the countdown
  xdotool keydown x || true
  sleep 1
  mark "$1"
  sleep "$SECONDS_EACH"
  mark idle
  xdotool keyup x || true
}

all=$work/all
: >"$all"
for run in $(seq "$RUNS"); do
  echo "run $run"
  log=$work/run-$run.log
  : >"$log"
  KAVRO_REPORT_TIMES=1 "$PROGRAM" >/dev/null 2>>"$log" & game=$!
  activate
  sleep 2
  keys "keys-window"
  activate
  xdotool key F4 || true
  sleep 2
  activate
  sleep 2
  keys "keys-full"
  race "frames-full"
  press F4
  sleep 2
  race "frames-window"
  xdotool windowactivate --sync "$(window)" key F12 >/dev/null 2>&1 || kill "$game"
  wait "$game" || true
  game=""
  # Per run and phase: "phase|figure|value" lines.
  awk -v run="$run" '
    function sort(a, n,   i, j, t) { for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t } }
    function pct(a, n, p,   i) { i = int(p * (n - 1) + 0.5) + 1; return a[i] }
    $1 == "refresh" { period = $2 / 1e6 }
    $1 == "phase" { flush(); phase = $2; nk = 0; ni = 0; lastPaint = 0; pendingKey = 0; next }
    $1 == "key" && phase ~ /^keys/ { pendingKey = $2; next }
    $1 == "paint" {
      t = $2
      if (phase ~ /^keys/ && pendingKey) { d = (t - pendingKey) / 1e6; if (d < 200) lat[++nk] = d; pendingKey = 0 }
      if (phase ~ /^frames/ && lastPaint) iv[++ni] = (t - lastPaint) / 1e6
      lastPaint = t
    }
    function flush(   i, s, ss, mean, sd, late, lim) {
      if (phase ~ /^keys/ && nk > 0) {
        sort(lat, nk)
        printf "%s|p10|%.2f\n%s|p50|%.2f\n%s|p90|%.2f\n%s|max|%.2f\n%s|n|%d\n", phase, pct(lat, nk, .1), phase, pct(lat, nk, .5), phase, pct(lat, nk, .9), phase, lat[nk], phase, nk
      }
      if (phase ~ /^frames/ && ni > 0) {
        s = 0; ss = 0
        for (i = 1; i <= ni; ++i) { s += iv[i]; ss += iv[i] * iv[i] }
        mean = s / ni; sd = sqrt(ss / ni - mean * mean); if (sd != sd) sd = 0
        lim = (phase == "frames-full" ? period : 13) * 1.5; late = 0
        for (i = 1; i <= ni; ++i) if (iv[i] > lim) ++late
        sort(iv, ni)
        printf "%s|mean|%.2f\n%s|sd|%.2f\n%s|p1|%.2f\n%s|p99|%.2f\n%s|late|%d\n%s|n|%d\n", phase, mean, phase, sd, phase, pct(iv, ni, .01), phase, pct(iv, ni, .99), phase, late, phase, ni
      }
      nk = 0; ni = 0
    }
    END { flush(); printf "refresh|ms|%.3f\n", period }' "$log" | tee -a "$all" | awk -F'|' '{ printf "  %-14s %-5s %s\n", $1, $2, $3 }'
done
echo
echo "median of $RUNS runs (ms; n and late are counts):"
print_medians '%-14s %-5s %8.2f' "$all"

#!/usr/bin/env bash
# Measures the processor use of the program (user + system time of the whole
# process, per cent of one core) in a 1920x1080 Xvfb with openbox:
#   main menu in a window and in full screen, a FREE RUN race with the
#   throttle held in a window and in full screen, each with music NONE and
#   GM, and the floor program (a bare Qt window repainting a still 640x480
#   frame at the same frame rate), RUNS times each, median; the time from F12
#   during the window-mode race to the end of the process (meant to be about
#   200 ms), median and worst; then the time from start to the first frame on
#   the screen, STARTS times per music type, median and worst.
#   tests/platform/measure-cpu.sh [PROGRAM] [SECONDS]
# Environment: FLOOR (the floor program, default beside PROGRAM in
# tests/bench_floor), RUNS (3), STARTS (10), MUSIC ("NONE GM"),
# INACTIVE=1 adds the main menu with another window in front.
set -euo pipefail
PROGRAM=$(realpath "${1:-build/kavro}")
SECONDS_EACH=${2:-10}
FLOOR=${FLOOR:-$(dirname "$PROGRAM")/tests/bench_floor}
RUNS=${RUNS:-3}
STARTS=${STARTS:-10}
MUSIC=${MUSIC:-"NONE GM"}
for tool in Xvfb xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Pelvan" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
game=""; wm=""; other=""
trap 'kill $game $other $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
openbox >"$work/openbox.log" 2>&1 & wm=$!
sleep 1
hz=$(getconf CLK_TCK)

# Mode with the music type: GM 0, NONE 3 (the other fields at their default).
set_music() {
  local m=64
  [ "$1" = NONE ] && m=67
  printf '[General]\nMode=%d\n' "$m" >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"
}
# A key held for 100 ms: the game reads its input once a frame.
press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# cpu PID: per cent of one core over SECONDS_EACH after 2 s of settling.
cpu() {
  sleep 2
  local t0 t1 s0 s1
  t0=$(ticks "$1"); s0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  t1=$(ticks "$1"); s1=$(date +%s.%N)
  awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" 'BEGIN { printf "%.2f", t * 100 / hz / (b - a) }'
}
window() { timeout 10 xdotool search --sync --name 'KAVRO for Windows' | tail -1; }
start_race() {
  xdotool windowactivate --sync "$(window)"
  press Down Return
  sleep 0.5
  press Return
  sleep 6  # the countdown
  xdotool keydown x
}

results=$work/results
: >"$results"
quits=$work/quits
: >"$quits"
record() { echo "$1|$2" >>"$results"; echo "  $1: $2 %"; }
# median_worst FILE: per music type of the lines "type|ms", the median and the worst.
median_worst() {
  awk -F'|' '
  { v[$1] = v[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    for (i = 1; i <= n; ++i) {
      k = order[i]; m = split(substr(v[k], 2), a, " ")
      for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
      med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      printf "music %-5s median %5d ms   worst %5d ms   (%s)\n", k, med, a[m], substr(v[k], 2)
    }
  }' "$1"
}

session() {  # music
  set_music "$1"
  "$PROGRAM" >"$work/kavro.log" 2>&1 & game=$!
  xdotool windowactivate --sync "$(window)" >/dev/null 2>&1 || true
  sleep 1
  record "menu window $1" "$(cpu "$game")"
  if [ "${INACTIVE:-0}" = 1 ]; then
    "$FLOOR" 1000 >/dev/null 2>&1 & other=$!
    sleep 1
    xdotool windowactivate --sync "$(timeout 10 xdotool search --sync --name 'KAVRO floor' | tail -1)"
    record "menu window inactive $1" "$(cpu "$game")"
    kill "$other"; wait "$other" 2>/dev/null || true; other=""
  fi
  xdotool windowactivate --sync "$(window)" key F4
  sleep 1.5
  record "menu full $1" "$(cpu "$game")"
  start_race
  record "race full $1" "$(cpu "$game")"
  xdotool keyup x
  press F4
  sleep 1.5
  start_race
  record "race window $1" "$(cpu "$game")"
  xdotool keyup x
  # F12 during the race: from the key going down to the end of the process.
  local q0 q1
  q0=$(date +%s%N)
  xdotool keydown F12
  wait "$game" || true
  q1=$(date +%s%N)
  xdotool keyup F12
  game=""
  echo "$1|$(( (q1 - q0) / 1000000 ))" >>"$quits"
}

floor_run() {
  "$FLOOR" >/dev/null 2>&1 & game=$!
  timeout 10 xdotool search --sync --name 'KAVRO floor' >/dev/null
  record "floor" "$(cpu "$game")"
  kill "$game"; wait "$game" 2>/dev/null || true
  game=""
}

for run in $(seq "$RUNS"); do
  echo "run $run"
  [ -x "$FLOOR" ] && floor_run
  for m in $MUSIC; do session "$m"; done
done

# Start to first frame: the program reports the moment it first paints a
# picture that is not all black.
startups=$work/startups
: >"$startups"
for m in $MUSIC; do
  set_music "$m"
  for i in $(seq "$STARTS"); do
    # The copy before must be gone, or this one only raises it and ends.
    for _ in $(seq 100); do xdotool search --name 'KAVRO for Windows' >/dev/null 2>&1 || break; sleep 0.05; done
    log=$work/start-$m-$i.log
    t0=$(date +%s%N)
    KAVRO_REPORT_FIRST_FRAME=1 "$PROGRAM" >"$log" 2>&1 & game=$!
    t1=""
    for _ in $(seq 200); do
      t1=$(sed -n 's/^first frame \([0-9]*\)$/\1/p' "$log" | head -1)
      [ -n "$t1" ] && break
      sleep 0.05
    done
    xdotool windowactivate --sync "$(window)" key F12 >/dev/null 2>&1 || kill "$game"
    wait "$game" || true
    game=""
    [ -n "$t1" ] && [ "$t1" -gt "$t0" ] && echo "$m|$(( (t1 - t0) / 1000000 ))" >>"$startups"
  done
done

echo
echo "median of $RUNS runs, per cent of one core:"
awk -F'|' '
  { v[$1] = v[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    for (i = 1; i <= n; ++i) {
      k = order[i]; m = split(substr(v[k], 2), a, " ")
      for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
      med[k] = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    for (i = 1; i <= n; ++i) {
      k = order[i]
      if (k != "floor" && ("floor" in med) && med["floor"] > 0)
        printf "%-28s %6.2f %%   %5.2f x floor   (runs:%s)\n", k, med[k], med[k] / med["floor"], v[k]
      else
        printf "%-28s %6.2f %%                  (runs:%s)\n", k, med[k], v[k]
    }
  }' "$results"
echo
echo "F12 during a race to the program's end, $RUNS runs:"
median_worst "$quits"
echo
echo "start to first frame, $STARTS starts:"
median_worst "$startups"


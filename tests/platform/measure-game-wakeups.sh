#!/usr/bin/env bash
# Measures how often the program's threads wake while music plays, in a
# 1920x1080 Xvfb with openbox: the main menu in a window, with music GM
# (SEKVO's sequencer timer, sekvo-timer) and GS (the XMIDI fade timer,
# xmidi-fade); after 3 s of settling, over SECONDS each thread's context
# switches (voluntary + involuntary, /proc/PID/task/TID/status) per second:
# the named timer threads, the busiest thread, and the whole process.
# RUNS times, median.
#   tests/platform/measure-game-wakeups.sh [PROGRAM] [SECONDS]
# Environment: RUNS (3), MUSIC ("GM GS").
set -euo pipefail
PROGRAM=$(realpath "${1:-build/kavro}")
SECONDS_EACH=${2:-5}
RUNS=${RUNS:-3}
MUSIC=${MUSIC:-"GM GS"}
. "$(dirname "$0")/measure-session.sh"
start_x_session

# switches PID: "tid name count" per thread.
switches() {
  local d
  for d in /proc/"$1"/task/*; do
    [ -r "$d/status" ] || continue
    awk -v tid="${d##*/}" -v name="$(tr ' ' _ <"$d/comm" 2>/dev/null)" \
      '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print tid, name, n }' "$d/status"
  done
}

all=$work/all
: >"$all"
for music in $MUSIC; do
  case $music in GM) m=64 ;; GS) m=65 ;; XG) m=66 ;; *) m=67 ;; esac
  printf '[General]\nMode=%d\n' "$m" >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"
  for run in $(seq "$RUNS"); do
    "$PROGRAM" >/dev/null 2>&1 & game=$!
    xdotool windowactivate --sync "$(window)" >/dev/null 2>&1 || true
    sleep 3
    a=$(switches "$game"); s0=$(date +%s.%N)
    sleep "$SECONDS_EACH"
    b=$(switches "$game"); s1=$(date +%s.%N)
    xdotool windowactivate --sync "$(window)" key F12 >/dev/null 2>&1 || kill "$game"
    wait "$game" || true
    game=""
    awk -v a="$a" -v b="$b" -v dt="$(awk -v x="$s0" -v y="$s1" 'BEGIN { print y - x }')" -v music="$music" 'BEGIN {
      n = split(a, la, "\n"); for (i = 1; i <= n; ++i) { split(la[i], f, " "); before[f[1]] = f[3] }
      n = split(b, lb, "\n")
      for (i = 1; i <= n; ++i) {
        split(lb[i], f, " "); if (!(f[1] in before)) continue
        d = (f[3] - before[f[1]]) / dt; total += d
        if (f[2] == "sekvo-timer" || f[2] == "xmidi-fade") named[f[2]] += d
        if (d > most) { most = d; busiest = f[2] }
      }
      printf "%s|sekvo-timer|%.1f\n%s|xmidi-fade|%.1f\n%s|busiest|%.1f\n%s|process|%.1f\n", music, named["sekvo-timer"], music, named["xmidi-fade"], music, most, music, total
      printf "  %s run: busiest thread %s\n", music, busiest > "/dev/stderr"
    }' | tee -a "$all" | awk -F'|' '{ printf "  %-3s %-12s %s /s\n", $1, $2, $3 }'
  done
done
echo
echo "median of $RUNS runs, wakeups per second (main menu with music playing):"
print_medians '%-3s %-12s %8.1f' "$all"

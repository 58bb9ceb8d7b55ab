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
awk -F'|' '
  { k = $1 "|" $2; v[k] = v[k] " " $3; if (!(k in seen)) { seen[k] = 1; order[++n] = k } }
  END {
    for (i = 1; i <= n; ++i) {
      k = order[i]; m = split(substr(v[k], 2), a, " ")
      for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
      med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      split(k, kk, "|")
      printf "%-3s %-12s %8.1f   (runs:%s)\n", kk[1], kk[2], med, v[k]
    }
  }' "$all"

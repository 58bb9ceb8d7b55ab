#!/usr/bin/env bash
# Measures how often the sequencer's timer thread wakes while music plays,
# and the processor use of the player: sekvo-play plays SONG live on the
# built-in synthesizer; after 2 s of settling, over SECONDS the timer
# thread's context switches (voluntary + involuntary, from
# /proc/PID/task/TID/status) per second and the process's user + system time
# (per cent of one core), RUNS times, median.
#   tests/platform/measure-wakeups.sh [SEKVO_PLAY] [SONG] [SECONDS]
# The thread is the one named sekvo-timer; a player built before the thread
# had a name is measured by its thread that switched most.
# Environment: RUNS (5), SDL_AUDIODRIVER (dummy), SEKVO_SOUNDFONT.
set -euo pipefail
PLAYER=$(realpath "${1:-build/sekvo-play}")
SONG=$(realpath "${2:-build/data/gm/bgm05.mid}")
SECONDS_EACH=${3:-5}
RUNS=${RUNS:-5}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
hz=$(getconf CLK_TCK)
player=""
trap '[ -n "$player" ] && kill "$player" 2>/dev/null || true' EXIT

# switches PID: "tid name count" per thread.
switches() {
  local d
  for d in /proc/"$1"/task/*; do
    [ -r "$d/status" ] || continue
    awk -v tid="${d##*/}" -v name="$(cat "$d/comm" 2>/dev/null)" \
      '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print tid, name, n }' "$d/status"
  done
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

wakes=$(mktemp); cpus=$(mktemp)
trap '[ -n "$player" ] && kill "$player" 2>/dev/null || true; rm -f "$wakes" "$cpus"' EXIT
for run in $(seq "$RUNS"); do
  "$PLAYER" "$SONG" >/dev/null 2>&1 & player=$!
  sleep 2
  kill -0 "$player" 2>/dev/null || { echo "sekvo-play ended early"; exit 1; }
  a=$(switches "$player"); t0=$(ticks "$player"); s0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  b=$(switches "$player"); t1=$(ticks "$player"); s1=$(date +%s.%N)
  kill "$player"; wait "$player" 2>/dev/null || true; player=""
  w=$(awk -v a="$a" -v b="$b" -v dt="$(awk -v x="$s0" -v y="$s1" 'BEGIN { print y - x }')" 'BEGIN {
    n = split(a, la, "\n"); for (i = 1; i <= n; ++i) { split(la[i], f, " "); before[f[1]] = f[3] }
    n = split(b, lb, "\n")
    for (i = 1; i <= n; ++i) {
      split(lb[i], f, " "); if (!(f[1] in before)) continue
      d = f[3] - before[f[1]]
      if (f[2] == "sekvo-timer") { named = d; found = 1 }
      if (d > most) most = d
    }
    printf "%.1f", (found ? named : most) / dt }')
  c=$(awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" 'BEGIN { printf "%.2f", t * 100 / hz / (b - a) }')
  echo "  run $run: timer wakeups $w /s, sekvo-play $c % of a core"
  echo "$w" >>"$wakes"; echo "$c" >>"$cpus"
done
echo "timer wakeups per second: median $(median <"$wakes") (runs $(tr '\n' ' ' <"$wakes"))"
echo "sekvo-play CPU % of a core: median $(median <"$cpus") (runs $(tr '\n' ' ' <"$cpus"))"

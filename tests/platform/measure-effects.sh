#!/usr/bin/env bash
# Measures how soon a sound effect leaves the mixer and whether the live
# output keeps up: sekvo-play plays SONG live on the built-in synthesizer
# and starts EFFECT through the wave player every 100 ms at an uneven
# moment, with SEKVO_REPORT_TIMES=1 (the mixer reports every audio fill and,
# for every effect, the time from its svPlayWave call to the end of the fill
# that holds its first frame). Over SECONDS, RUNS times:
#   buffer: frames per fill the device gave;
#   effect: call to mixed buffer p10, p50, p90, max (ms);
#   render: time to produce one fill, p50 and max (ms);
#   slow: fills that took longer to produce than they last (the output
#     cannot keep up), held: gaps between fill starts longer than two
#     buffers (the audio thread was held up past the device's queue); either
#     is an underrun on a real device.
# With STRESS (default: one per core) busy loops running beside it.
#   tests/platform/measure-effects.sh [SEKVO_PLAY] [SECONDS]
# Environment: RUNS (3, median), STRESS, SONG, EFFECT, SDL_AUDIODRIVER (dummy).
set -euo pipefail
. "$(dirname "$0")/measure-session.sh"
PLAYER=$(realpath "${1:-build/sekvo-play}")
SECONDS_EACH=${2:-10}
RUNS=${RUNS:-3}
STRESS=${STRESS:-$(nproc)}
data=$(dirname "$PLAYER")/data
SONG=$(realpath "${SONG:-$data/gm/bgm05.mid}")
EFFECT=$(realpath "${EFFECT:-$data/hit22.wav}")
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
work=$(mktemp -d)
hogs=()
stop_hogs() { [ ${#hogs[@]} -gt 0 ] && kill "${hogs[@]}" 2>/dev/null; hogs=(); }
trap 'stop_hogs; rm -rf "$work"' EXIT

all=$work/all
: >"$all"
for run in $(seq "$RUNS"); do
  for _ in $(seq "$STRESS"); do (while :; do :; done) & hogs+=($!); done
  SEKVO_REPORT_TIMES=1 timeout -s INT "$SECONDS_EACH" "$PLAYER" --effect "$EFFECT" --every 100 "$SONG" \
    >/dev/null 2>"$work/report" || true
  stop_hogs
  awk -v run="$run" '
    function sort(a, n,   i, j, t) { for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t } }
    function pct(a, n, p) { return a[int(p * (n - 1) + 0.5) + 1] }
    $1 == "mixer" { rate = $3; frames = $5 }
    $1 == "fill" { ++nf; r[nf] = $3 / 1e6; if (last && $2 - last > 2 * $4 * 1e9 / rate) ++held; last = $2; if ($3 > $4 * 1e9 / rate) ++slow }
    $1 == "effect" { e[++ne] = $2 / 1e6 }
    END {
      if (nf == 0 || ne == 0) { print "no report" > "/dev/stderr"; exit 1 }
      sort(e, ne); sort(r, nf)
      printf "buffer|frames|%d\neffect|p10|%.2f\neffect|p50|%.2f\neffect|p90|%.2f\neffect|max|%.2f\neffect|n|%d\n", frames, pct(e, ne, .1), pct(e, ne, .5), pct(e, ne, .9), e[ne], ne
      printf "render|p50|%.3f\nrender|max|%.3f\nfills|n|%d\nfills|slow|%d\nfills|held|%d\n", pct(r, nf, .5), r[nf], nf, slow, held
    }' "$work/report" | tee -a "$all" | awk -F'|' '{ printf "  %-7s %-5s %s\n", $1, $2, $3 }'
done
echo
echo "median of $RUNS runs with $STRESS busy loops (ms; frames, n, slow and held are counts):"
print_medians '%-7s %-5s %8.2f' "$all"

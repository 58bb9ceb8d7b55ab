#!/usr/bin/env bash
# Measures a TIME ATTACK race in the real program under Xvfb: the CPU use of
# the whole process (per cent of one core) while racing, and the frame
# statistics the TIME ATTACK screen shows after the race (overlays 2 and 1),
# saved as screenshots.
#   measure_race_xvfb.sh BUILD_DIR OUT_DIR [SECONDS] [window|full] [MODE]
# MODE is the settings word to start with (decimal; 64 = GM music, 67 = no
# music).
set -euo pipefail
BUILD=${1:?build folder}
OUT=${2:?output folder}
SECONDS_RACING=${3:-40}
DISPLAY_MODE=${4:-window}
MODE_WORD=${5:-64}
mkdir -p "$OUT"
export DISPLAY=:${KAVRO_XVFB_DISPLAY:-57}
export XDG_CONFIG_HOME="$OUT/config" XDG_RUNTIME_DIR="$OUT/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Pelvan"
printf '[General]\nMode=%s\n' "$MODE_WORD" > "$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
openbox >/dev/null 2>&1 &
WM=$!
trap 'kill $GAME $WM $XVFB 2>/dev/null || true' EXIT
sleep 2
"$BUILD/kavro" &
GAME=$!
sleep 3
WIN=$(xdotool search --sync --pid "$GAME" | tail -1)
key() { xdotool windowactivate --sync "$WIN" key --delay 120 "$@"; sleep 0.3; }
if [ "$DISPLAY_MODE" = full ]; then key F4; sleep 2; WIN=$(xdotool search --sync --pid "$GAME" | tail -1); fi

key Return                     # TIME ATTACK
key Up Up Down Down Left Right # the hidden functions
key 2                          # statistics overlay 2 (the cursor is on START again)
key Return                     # START
sleep 5                        # countdown

ticks() { awk '{print $14 + $15}' "/proc/$GAME/stat"; }
HZ=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
# Throttle held, steering now and then, for the measured time.
end=$(( $(date +%s) + SECONDS_RACING ))
xdotool keydown Up
while [ "$(date +%s)" -lt "$end" ]; do
  xdotool keydown Left; sleep 0.4; xdotool keyup Left; sleep 1.2
  xdotool keydown Right; sleep 0.3; xdotool keyup Right; sleep 1.5
done
xdotool keyup Up
t1=$(ticks); s1=$(date +%s.%N)
CPU=$(awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$HZ" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }')
echo "cpu_percent_of_one_core $CPU"
key Escape                     # abandon: back at the TIME ATTACK screen
sleep 2
import -window "$WIN" "$OUT/stats_draw.png"
key Up Up Down Down Left Right 1
sleep 2
import -window "$WIN" "$OUT/stats_late.png"
# A picture of a race (taken apart from the measured stretch: a screenshot
# stalls the X server).
key Return
sleep 5
xdotool keydown Up; sleep 2; xdotool keyup Up
import -window "$WIN" "$OUT/race.png"

#!/usr/bin/env bash
# Measures the processor use of the program at its main menu, in window mode
# and in full screen, in a 1920x1080 Xvfb with openbox.
#   tests/platform/measure-cpu.sh [PROGRAM] [SECONDS]
# PROGRAM defaults to build/kavro; prints per cent of one core per mode.
set -euo pipefail
PROGRAM=${1:-build/kavro}
SECONDS_EACH=${2:-10}
for tool in Xvfb xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $game $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
openbox >"$work/openbox.log" 2>&1 & wm=$!
sleep 0.5
"$PROGRAM" >"$work/kavro.log" 2>&1 & game=$!
id=$(timeout 10 xdotool search --sync --name 'KAVRO for Windows' | head -1)
# A key held for 100 ms: the game reads its input once a frame.
press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done; }
ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
measure() {
  sleep 2
  local t0 t1 s0 s1
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$SECONDS_EACH"
  t1=$(ticks); s1=$(date +%s.%N)
  awk -v n="$1" -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v a="$s0" -v b="$s1" \
    'BEGIN { printf "%s: %.1f %% of one core\n", n, t * 100 / hz / (b - a) }'
}
measure "main menu, window mode"
xdotool windowactivate --sync "$id" key F4
sleep 1
measure "main menu, full screen 1920x1080"
id=$(xdotool search --name 'KAVRO for Windows' | tail -1)
# A FREE RUN race: its clock changes the picture every frame.
xdotool windowactivate --sync "$id"
press Down Return
sleep 0.5
press Return
sleep 6
measure "FREE RUN race, full screen 1920x1080"
press F4
sleep 2
id=$(xdotool search --name 'KAVRO for Windows' | tail -1)
xdotool windowactivate --sync "$id"
press Down Return
sleep 0.5
press Return
sleep 6
measure "FREE RUN race, window mode"
press F12
wait "$game" || true

#!/usr/bin/env bash
# Records what the program sounds like on every screen with each music type
# (GM, GS, XG, NONE) and prints the levels per screen. The program runs in a
# 1920x1080 Xvfb with openbox and is driven with xdotool: main menu, TIME
# ATTACK, a race (held throttle into the walls, then Escape), the music test
# (BGM 01, BGM 10, SE 01, 04, 05, 06), FREE RUN and its race, SETTING, where
# the next music type is chosen (GM -> GS -> XG -> NONE -> GM), and TIME
# ATTACK again with that type.
#   tests/sound/measure-audio.sh [PROGRAM] [OUTDIR]
# SEKVO (effects, and the GM music) is recorded through SDL's disk audio
# driver, XMIDI (the GS and XG music) through its XMIDI_AUDIO=file output;
# both write into named pipes read by fifo-levels.py, which keeps the level
# of every quarter second of wall-clock time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PROGRAM=$(realpath "${1:-build/kavro}")
OUT=$(mkdir -p "${2:-/tmp/kavro-audio}" && realpath "${2:-/tmp/kavro-audio}")
for tool in Xvfb xdotool openbox python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.2; }
mark() { echo "$(date +%s.%N) $1" >>"$log"; }

run_type() {
  local type=$1 name=$2
  work=$(mktemp -d)
  log=$OUT/$name.events
  : >"$log"
  export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
  mkdir -p "$XDG_CONFIG_HOME/Pelvan" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/prog"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[General]\nMode=%d\n' $((64 + type)) >"$XDG_CONFIG_HOME/Pelvan/KAVROW.conf"
  cp "$PROGRAM" "$work/prog/kavro"
  cp -r "$(dirname "$PROGRAM")/data" "$work/prog/data"
  mkfifo "$work/sekvo.fifo" "$work/xmidi.fifo"
  python3 "$here/fifo-levels.py" "$work/sekvo.fifo" 0 "$OUT/$name.sekvo.json" & local rs=$!
  python3 "$here/fifo-levels.py" "$work/xmidi.fifo" 44 "$OUT/$name.xmidi.json" & local rx=$!
  local display=":$((200 + $$ % 500))"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & local xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  openbox >"$work/openbox.log" 2>&1 & local wm=$!
  sleep 0.5
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sekvo.fifo XMIDI_AUDIO=file XMIDI_AUDIO_FILE=$work/xmidi.fifo \
    "$work/prog/kavro" >"$OUT/$name.log" 2>&1 & local game=$!
  local id
  id=$(timeout 10 xdotool search --sync --name 'KAVRO for Windows' | head -1)
  xdotool windowactivate --sync "$id"
  sleep 1
  mark "main menu (no song)"; sleep 3
  mark "TIME ATTACK screen (0)"; press Return; sleep 4
  mark "TA countdown (SE 0,1,2)"; press Return; sleep 4.4
  mark "TA race, walls (1, SE 3)"; hold Up 3; hold Left 0.6; hold Up 3
  mark "TA after Escape (no song)"; press Escape; sleep 2.5
  press Up Up Down Down Left Right; mark "music test opened (no song)"; press m; sleep 2
  mark "music test BGM 01 (0)"; press Return; sleep 4
  press Right Right Right Right Right Right Right Right Right; mark "music test BGM 10 (9)"; press Return; sleep 4
  press Down; mark "music test SE 01"; press Return; sleep 2
  press Right Right; mark "music test SE 04 (wall)"; press Right Return; sleep 1.5
  mark "music test SE 05 (goal GM XG)"; press Right Return; sleep 3
  mark "music test SE 06 (goal GS NONE)"; press Right Return; sleep 3
  mark "music test closed, fade (no song)"; press Escape; sleep 2.5
  mark "main menu (no song) "; press Escape; sleep 2
  press Down; mark "FREE RUN screen (10)"; press Return; sleep 4
  mark "FR countdown (SE 0,1,2)"; press Return; sleep 4.4
  mark "FR race, walls (11, SE 3)"; hold Up 3; hold Left 0.6; hold Up 3
  mark "FR after Escape (no song)"; press Escape; sleep 2
  mark "main menu (no song)  "; press Escape; sleep 2
  press Down; mark "SETTING screen (18)"; press Return; sleep 3
  # The next music type: the driver is changed when SETTING is left.
  press Down Right; sleep 1
  mark "after SETTING, main menu (no song)"; press Escape; sleep 3
  press Up Up; mark "TA screen, next music type (0)"; press Return; sleep 4
  mark "TA countdown, next type (SE 0,1,2)"; press Return; sleep 4.4
  mark "TA race, next type (1)"; sleep 3
  mark "TA after Escape (no song)"; press Escape; sleep 2
  press Escape; sleep 1
  mark "end"
  press F12
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  sleep 0.5
  kill "$rs" "$rx" 2>/dev/null || true
  wait "$rs" "$rx" 2>/dev/null || true
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

run_type 0 GM
run_type 1 GS
run_type 2 XG
run_type 3 NONE
python3 "$here/audio-table.py" "$OUT"

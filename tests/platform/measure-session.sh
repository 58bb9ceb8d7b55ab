# Shared parts of the measuring scripts, sourced by them (not run alone).

# A private home and a 1920x1080 Xvfb with openbox; sets work, display,
# xvfb, wm and game (the measured program's pid, for the caller to set) and
# ends them all at exit. Exits 77 when a tool is missing.
start_x_session() {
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
}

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

# print_medians FORMAT FILE: FILE holds "name|figure|value" lines, one per
# figure per run; prints each figure's median in its first order, with the
# runs' values beside it. FORMAT prints the name, the figure and the median.
print_medians() {
  awk -F'|' -v fmt="$1" '
    { k = $1 "|" $2; v[k] = v[k] " " $3; if (!(k in seen)) { seen[k] = 1; order[++n] = k } }
    END {
      for (i = 1; i <= n; ++i) {
        k = order[i]; m = split(substr(v[k], 2), a, " ")
        for (x = 1; x <= m; ++x) for (y = x + 1; y <= m; ++y) if (a[y] + 0 < a[x] + 0) { t = a[x]; a[x] = a[y]; a[y] = t }
        med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
        split(k, kk, "|")
        printf fmt "   (runs:%s)\n", kk[1], kk[2], med, v[k]
      }
    }' "$2"
}

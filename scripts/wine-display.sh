# Sourced by the Wine scripts that show windows: an X display of its own
# (Xvfb, 1920 x 1080, 24-bit, the simulated desktop's size) with a window manager (openbox: activation,
# stacking and frames as the system's are) and a compositor (xcompmgr:
# per-pixel alpha of layered windows), so that what Wine's windows do on the
# screen is what a Windows desktop does. display_start sets DISPLAY;
# display_stop ends the three.
display_pids=()

display_start() {
  local fd_file
  fd_file=$(mktemp)
  # -displayfd: Xvfb picks a free display number and writes it when ready.
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$fd_file" >/dev/null 2>&1 &
  display_pids+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  [ -s "$fd_file" ] || { echo "display: Xvfb did not start" >&2; rm -f "$fd_file"; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$fd_file")"
  rm -f "$fd_file"
  openbox --sm-disable >/dev/null 2>&1 &
  display_pids+=($!)
  xcompmgr -n >/dev/null 2>&1 &
  display_pids+=($!)
  # openbox has taken the display when it answers for its root window's name.
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WCHECK >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "display $DISPLAY: Xvfb, openbox, xcompmgr"
}

display_stop() {
  local p
  for p in "${display_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  display_pids=()
}

# Sourced by the Wine scripts: the build's own Wine prefix, set up once, with a
# Chinese locale (ANSI code page 936) and time zone (UTC+8), as on the systems
# the programs target, and a server that stays up between the many short runs.
# wine_stop ends only this prefix's server.
wine_dir=${wine_dir:-build-win}
export WINEPREFIX="$PWD/$wine_dir/wine"
export QN_WINEPREFIX="$WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
export TZ=Asia/Shanghai

# A Chinese Windows draws the song face (宋体, SimSun) at 12 px from the bitmaps
# the font carries, crisp and whole. A fresh prefix has no such font: Wine
# draws the face with the host's CJK outlines, which at that size and without
# smoothing lose strokes (通 came out as 证). The song face's names are mapped
# to the host's Ming face, a song face with bitmaps of those sizes whose
# drawn widths are the measured ones (WenQuanYi's bitmap face drew up to 20
# pixels a line wider than Wine measured it, cutting texts).
# Arial is left to Wine's own choice: mapped to Liberation Sans (the face
# fontconfig gives Linux), a space between a Latin letter and a Chinese one
# came out a pixel narrower in the picture than measured
# (TextLayouts.DrawnWidthIsTheMeasuredWidthAndSpacesKeepTheirs, "t李" at 15 px
# semibold), so the map waits for the layout to place mixed runs itself.
wine_font_map=("宋体=AR PL UMing CN" "SimSun=AR PL UMing CN")
wine_fonts() {
  local entry
  for entry in "${wine_font_map[@]}"; do
    timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${entry%%=*}" \
      /d "${entry#*=}" /f >/dev/null 2>&1
  done
  wineserver -w 2>/dev/null || true
  # A prefix made before a change of the map is set up again.
  printf '%s\n' "${wine_font_map[@]}" >"$WINEPREFIX/.qn-fonts"
}

wine_start() {
  # Wine takes its code page from the locale, which must exist on the machine.
  if ! locale -a 2>/dev/null | grep -i '^zh_CN\.utf-\?8$' >/dev/null; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Wine makes the prefix's own folder, not the folders above it.
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot --init >/dev/null 2>&1
    # wineboot returns while the server it started still shuts the new
    # prefix's services down; a server that persists can only be had after.
    wineserver -w 2>/dev/null || true
  fi
  if ! printf '%s\n' "${wine_font_map[@]}" | cmp -s - "$WINEPREFIX/.qn-fonts"; then
    wine_fonts
  fi
  # A server that already runs for the prefix keeps running (-p then refuses).
  wineserver -p 600 2>/dev/null || true
  # The prefix's own processes (services.exe and friends) start with the first
  # program and outlive it; started here, they hold no test's output pipe open.
  wine cmd.exe /c ver >/dev/null 2>&1 </dev/null
  # Its service manager starts the prefix's own services in the background;
  # while it does, a service process it starts may fail to open its own
  # service (seen in a new prefix: RegisterServiceCtrlHandler then fails with
  # 1060 and the start with 1053). Plug and Play is the last of them to run.
  local i
  for i in $(seq 1 150); do
    wine sc query PlugPlay 2>/dev/null | grep -q RUNNING && return 0
    sleep 0.2
  done
  echo "wine: the prefix's services did not start within 30 s" >&2
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}

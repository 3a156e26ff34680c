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

wine_start() {
  # Wine takes its code page from the locale, which must exist on the machine.
  if ! locale -a 2>/dev/null | grep -i '^zh_CN\.utf-\?8$' >/dev/null; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
  fi
  # A server that already runs for the prefix keeps running (-p then refuses).
  wineserver -p 600 2>/dev/null || true
  # The prefix's own processes (services.exe and friends) start with the first
  # program and outlive it; started here, they hold no test's output pipe open.
  wine cmd.exe /c ver >/dev/null 2>&1 </dev/null
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}

#!/usr/bin/env bash
# wine_idle_monitor.sh [WIN_DIR [SECONDS [RUNS]]]: the monitor program left
# alone under Wine on the X display, signed in, with an Outlook 2013 compose
# window (the stand-in WIN_DIR/standins/Office15/OUTLOOK.EXE) in front and the
# address button attached beside its fields: the processor time it takes per
# minute (its own process, and the Wine server's, which carries its messages
# and timers) and its memory (resident, and the private part of it); then the
# Wine server's share over the same time with the monitor ended and the
# compose window alone. Target: under 0.1% of a core and 40 MB.
#
# The monitor runs from a program folder of its own pointed at mailsim on
# loopback (the bundled company), with the demonstration account saved in
# login.db for automatic sign-in; its log must show the sign-in and the
# button before anything is measured. Each run measures SECONDS after the
# monitor has settled; RUNS runs (default 1) one after the other, the monitor
# started afresh for each. QN_IDLE_MONITORS="A.exe B.exe" measures those
# monitor programs in turn in every run (default: WIN_DIR's), so that two
# builds are held side by side on the same machine at the same time.
# Runs in a network namespace of its own with only loopback when one can be made.
set -euo pipefail
cd "$(dirname "$0")/.."
win=${1:-build-win}
seconds=${2:-60}
runs=${3:-1}

if [ -z "${QN_IDLE_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  exec env QN_IDLE_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$win" "$seconds" "$runs"
fi

monitors=${QN_IDLE_MONITORS:-$PWD/$win/bin/QuillnetM-PluginMonitor.exe}
outlook=$win/standins/Office15/OUTLOOK.EXE
ctl_exe=$win/standins/standin-ctl.exe
for f in $monitors "$outlook" "$ctl_exe"; do
  [ -f "$f" ] || { echo "idle monitor: $f is missing (scripts/win-build.sh $win QuillnetM-PluginMonitor qn_mail_standins)" >&2; exit 1; }
done

. scripts/wine-env.sh
. scripts/wine-display.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/quillnet-idle.XXXXXX")
. scripts/mailsim-start.sh
cleanup() {
  mailsim_stop
  wine_stop
  display_stop
  rm -rf "$work"
}
trap cleanup EXIT
display_start >/dev/null
wine_start >/dev/null 2>&1
mailsim_start "$work" $(((2 * seconds + 90) * runs * $(wc -w <<<"$monitors") + 120)) ||
  { echo "idle monitor: mailsim did not start" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The same to the nanosecond: the time on a processor of each of its threads.
thread_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n}'; }
hz=$(getconf CLK_TCK)
# This prefix's processes only: other Wine prefixes may run on the machine.
# (The server works in a folder named after the prefix's device and inode.)
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
our_server() {
  local p
  for p in $(pgrep wineserver); do
    [ "$(basename "$(readlink "/proc/$p/cwd" 2>/dev/null)")" = "$server_dir" ] && { echo "$p"; return; }
  done
}
our_monitor() {
  local p
  for p in $(pgrep -x 'QuillnetM-Plugi'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}
ctl() { timeout 60 wine "$ctl_exe" "$@" 2>/dev/null | tr -d '\r'; }
# The monitor's log, as text.
log_text() { iconv -f UTF-16LE -t UTF-8 "$1/ABMonitor_log.txt" 2>/dev/null | tr -d '\r'; }

# A program folder of the monitor's own: the build's data files, pointed at
# mailsim (Wine's TLS matches the certificate by name: "localhost"), and the
# account saved for automatic sign-in (a password shorter than 32 characters
# is kept as it is).
make_folder() {
  local folder=$1 exe=$2
  mkdir -p "$folder/conf"
  cp -r "$win/bin/skin" "$win/bin/res" "$win/bin/language" "$folder/"
  cp "$win/bin/Address.db" "$win/bin/login.db" "$win/bin/sysconfig.ini" "$folder/"
  cp "$win/bin/conf/server.ini" "$folder/conf/"
  cp "$exe" "$folder/QuillnetM-PluginMonitor.exe"
  python3 scripts/ini-set.py "$folder/conf/server.ini" \
    SRVSET MailHost localhost SRVSET MailPort "$(port http)" \
    SRVSET SmtpHost localhost SRVSET SmtpPort "$(port smtp)" \
    SRVSET PopHost localhost SRVSET PopPort "$(port pop3s)"
  python3 scripts/ini-set.py "$folder/sysconfig.ini" common cafile "Z:$(port cafile)"
  sqlite3 "$folder/login.db" "DELETE FROM loginuser;
    INSERT INTO loginuser (account, password, rememberpwd, autologin, lastlogintime)
    VALUES ('$account', '$password', 1, 1, 0);"
}

# measure EXE LABEL: one run; prints one line of figures, or fails.
measure() {
  local exe=$1 label=$2 folder pid server i
  folder=$work/program-$RANDOM
  make_folder "$folder" "$exe"
  # (The subshell's own report of the program ended by a signal is not wanted.)
  (cd "$folder" && timeout $((2 * seconds + 240)) wine QuillnetM-PluginMonitor.exe >/dev/null 2>&1) 2>/dev/null &
  local monitor_job=$!
  # Signed in: the login window came and went, and the sync wrote the book.
  for i in $(seq 1 180); do
    [ -s "$folder/account/$account/Address.db" ] && ! ctl rect 'Quillnet.#32770' 'Quillnet通讯录同步插件' >/dev/null &&
      ! ctl rect 'Quillnet.#32770' '同步web联系人' >/dev/null && break
    sleep 1
  done
  [ "$i" -lt 180 ] || { echo "idle monitor: $label did not sign in" >&2; log_text "$folder" | tail -n 20 >&2; return 1; }
  # The compose window in front: the scan attaches the address button.
  (cd "$win/standins/Office15" && exec timeout $((2 * seconds + 180)) wine OUTLOOK.EXE >/dev/null 2>&1) &
  local outlook_job=$!
  ctl wait 30 rctrl_renwnd32 >/dev/null || { echo "idle monitor: no Outlook compose window" >&2; return 1; }
  ctl wait 30 'Quillnet.#32770' 'KX联系人' >/dev/null ||
    { echo "idle monitor: $label attached no address button" >&2; log_text "$folder" | tail -n 20 >&2; return 1; }
  # Settled: the first sync's aftermath and the first realignments are over.
  sleep 10
  log_text "$folder" | grep -q ' pop host:localhost,' ||
    { echo "idle monitor: $label's log shows no sign-in" >&2; log_text "$folder" | tail -n 20 >&2; ls -R "$folder" | head -40 >&2; return 1; }
  log_text "$folder" | grep -q ' msgwnd:' ||
    { echo "idle monitor: $label's log shows no button attached" >&2; return 1; }
  pid=$(our_monitor)
  server=$(our_server)
  [ -n "$pid" ] && [ -n "$server" ] || { echo "idle monitor: $label or the Wine server is gone" >&2; return 1; }
  local m0 s0 m1 s1 n0 n1 rss anon
  m0=$(ticks "$pid"); s0=$(ticks "$server"); n0=$(thread_ns "$pid")
  sleep "$seconds"
  m1=$(ticks "$pid"); s1=$(ticks "$server"); n1=$(thread_ns "$pid")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  anon=$(awk '/^RssAnon/ {print $2}' "/proc/$pid/status")
  # The Wine server also carries the compose window's own work (its caret
  # blinks): the same time again with the monitor ended tells that part.
  kill -KILL "$pid" 2>/dev/null || true
  sleep 3
  local b0 b1
  b0=$(ticks "$server")
  sleep "$seconds"
  b1=$(ticks "$server")
  awk -v label="$label" -v n=$((n1 - n0)) -v m=$((m1 - m0)) -v s=$((s1 - s0)) -v b=$((b1 - b0)) -v hz="$hz" -v t="$seconds" -v rss="$rss" -v anon="$anon" 'BEGIN {
    printf "idle monitor %s, signed in, Outlook 2013 compose window with its button, over %d s: %.3f%% of a core (%.4f%% by the clocks of its threads; the Wine server %.3f%%, %.3f%% with the compose window alone), %.1f MB resident, %.1f MB private\n",
           label, t, 100 * m / hz / t, 100 * n / 1e9 / t, 100 * s / hz / t, 100 * b / hz / t, rss / 1024, anon / 1024 }'
  kill "$outlook_job" "$monitor_job" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$outlook_job" "$monitor_job" 2>/dev/null || true
  wine_start >/dev/null 2>&1
}

for run in $(seq 1 "$runs"); do
  for exe in $monitors; do
    measure "$exe" "$(basename "$exe") (run $run)"
  done
done

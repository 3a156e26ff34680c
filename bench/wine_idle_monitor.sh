#!/usr/bin/env bash
# wine_idle_monitor.sh [WIN_DIR [SECONDS]]: the monitor program left alone
# under Wine on the X display, after it has settled: the processor time it
# takes per minute (its own process, and the Wine server's, which carries its
# messages and timers) and its memory (resident, and the private part of it).
# Target: under 0.1% of a core and 40 MB. A compose window to watch is opened
# first when the Outlook stand-in exists (WIN_DIR/standins/Office15/OUTLOOK.EXE, Outlook 2013).
set -euo pipefail
cd "$(dirname "$0")/.."
win=${1:-build-win}
seconds=${2:-60}
. scripts/wine-env.sh
. scripts/wine-display.sh
trap 'wine_stop; display_stop' EXIT
display_start >/dev/null
wine_start >/dev/null 2>&1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

if [ -f "$win/standins/Office15/OUTLOOK.EXE" ]; then
  (cd "$win/standins/Office15" && timeout $((seconds + 60)) wine OUTLOOK.EXE >/dev/null 2>&1 &)
fi
(cd "$win/bin" && timeout $((seconds + 60)) wine QuillnetM-PluginMonitor.exe >/dev/null 2>&1 &)
sleep 10
# Wine names the process after its program (the name cut to 15 characters).
pid=$(pgrep -x 'QuillnetM-Plugi' | head -n 1 || true)
server=$(pgrep wineserver | head -n 1 || true)
[ -n "$pid" ] || { echo "idle monitor: the monitor did not start"; exit 1; }
m0=$(ticks "$pid"); s0=$(ticks "$server")
sleep "$seconds"
m1=$(ticks "$pid"); s1=$(ticks "$server")
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
anon=$(awk '/^RssAnon/ {print $2}' "/proc/$pid/status")
awk -v m=$((m1 - m0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" -v rss="$rss" -v anon="$anon" 'BEGIN {
  printf "idle monitor under Wine over %d s: %.3f%% of a core (the Wine server %.3f%%), %.1f MB resident, %.1f MB private\n",
         t, 100 * m / hz / t, 100 * s / hz / t, rss / 1024, anon / 1024 }'

#!/usr/bin/env bash
# day_of_use.sh [LINUX_DIR [WIN_DIR]]: a day of use without growth on both
# systems (bench/cross/day_of_use.cpp): the Linux build's program on the
# simulated desktop, then the Windows build's under Wine on an X display of
# its own with a window manager and a compositor. Prints each program's
# figures; exit status 1 when a figure grows on either. DAY_OF_USE_SCALE (a
# percentage) shortens the runs; WINE_ONLY=1 or LINUX_ONLY=1 runs one side.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build}
win=${2:-build-win}
status=0
if [ -z "${WINE_ONLY:-}" ]; then
  echo "== Linux (the simulated desktop)"
  "$linux/bin/bench_cross_day_of_use" || status=1
fi
if [ -z "${LINUX_ONLY:-}" ]; then
  . scripts/wine-env.sh
  . scripts/wine-display.sh
  trap 'wine_stop; display_stop' EXIT
  display_start >/dev/null
  wine_start >/dev/null 2>&1
  echo "== Windows under Wine"
  (cd "$win/bin" && timeout 7200 wine bench_cross_day_of_use.exe | tr -d '\r') || status=1
fi
exit $status

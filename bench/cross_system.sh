#!/usr/bin/env bash
# cross_system.sh [LINUX_DIR [WIN_DIR]]: the address book window's figures on
# both systems in one run, side by side: the Linux build's program on the
# simulated desktop and the Windows build's under Wine on an X display with a
# window manager and a compositor. Targets under Wine: showing under 150 ms,
# a search keystroke under 15 ms for a name and under 50 ms for a text in
# every address.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build}
win=${2:-build-win}
. scripts/wine-env.sh
. scripts/wine-display.sh
trap 'wine_stop; display_stop' EXIT
display_start >/dev/null
wine_start >/dev/null 2>&1

lin_out=$("$linux/bin/bench_cross_book_window")
win_out=$(cd "$win/bin" && timeout 600 wine bench_cross_book_window.exe | tr -d '\r')
printf '%-42s %10s %10s %7s %8s\n' figure "Linux ms" "Wine ms" ratio target
while read -r name lin; do
  w=$(awk -v n="$name" '$1 == n {print $2}' <<<"$win_out")
  case $name in
    show_book_*) target=150 ;;
    search_keystroke_name_*) target=15 ;;
    search_keystroke_every_*) target=50 ;;
    *) target=- ;;
  esac
  ratio=$(awk -v a="$w" -v b="$lin" 'BEGIN{printf "%.2f", (b > 0 ? a / b : 0)}')
  printf '%-42s %10s %10s %7s %8s\n' "$name" "$lin" "$w" "$ratio" "$target"
done <<<"$lin_out"

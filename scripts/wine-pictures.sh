#!/usr/bin/env bash
# wine-pictures.sh [WIN_DIR [LINUX_DIR]]: holds every window picture the
# suites took under Wine (WIN_DIR/screenshots) against its twin of the Linux
# build (LINUX_DIR/screenshots, same name), and writes the side-by-side page
# WIN_DIR/screenshots/side-by-side.html with both systems for each window.
#
# The tolerance: the two pictures have the same size (the layout is the
# same), and at most MAX_DIFF percent of their pixels differ by more than
# FUZZ percent in colour. The text is drawn with other fonts on each system
# (Wine draws every Chinese face with one stand-in family), so text pixels
# differ; frames, bands, controls and their places must not.
# Pictures of a part of the desktop (a window with the popups over it and the
# desktop around, or the whole desktop) are held to their height only, within
# 2 pixels: the desktop behind differs between the systems (the simulated
# desktop's gradient, Wine's plain colour; its work area keeps no task bar),
# and a popup beside the window is as wide as its text in the face each
# system draws, so their pixels and widths are shown, not counted.
# Exit status 1 when a picture is missing its twin's size or differs more.
set -euo pipefail
cd "$(dirname "$0")/.."
win=${1:-build-win}/screenshots
linux=${2:-build}/screenshots
MAX_DIFF=${MAX_DIFF:-12}
FUZZ=${FUZZ:-25}
AREAS=" desktop_boxes.png login/login_list_open.png card_long_address.png book_tip_recipient.png "
[ -d "$win" ] || { echo "pictures: no $win"; exit 1; }

page="$win/side-by-side.html"
rel_linux=$(realpath --relative-to="$win" "$linux")
{
  echo '<!doctype html><meta charset="utf-8"><title>Windows and Linux, window by window</title>'
  echo '<style>body{font:14px sans-serif;background:#eee}td{vertical-align:top;padding:6px}'
  echo 'img{border:1px solid #999;background:#fff}.bad{color:#b00}</style>'
  echo "<h1>Every window under Wine (left) and on the simulated desktop (right)</h1>"
  echo "<p>Tolerance: same size; at most ${MAX_DIFF}% of the pixels differ by more than ${FUZZ}% in colour.</p>"
  echo '<table>'
} >"$page"

failed=0
checked=0
while IFS= read -r f; do
  name=${f#"$win"/}
  twin="$linux/$name"
  if [ ! -f "$twin" ]; then
    echo "<tr><td colspan=2 class=bad>$name: no Linux twin</td></tr>" >>"$page"
    echo "pictures: $name has no Linux twin"
    failed=1
    continue
  fi
  checked=$((checked + 1))
  size_w=$(identify -format '%wx%h' "$f")
  size_l=$(identify -format '%wx%h' "$twin")
  verdict=""
  if [[ $AREAS == *" $name "* ]]; then
    dh=$(( ${size_w#*x} - ${size_l#*x} ))
    if [ "${dh#-}" -gt 2 ]; then
      verdict="size $size_w on Windows, $size_l on Linux"
    else
      echo "<tr><td colspan=2>$name: a part of the desktop, $size_w and $size_l (held to its height)</td></tr>" >>"$page"
    fi
  elif [ "$size_w" != "$size_l" ]; then
    verdict="size $size_w on Windows, $size_l on Linux"
  else
    total=$(( ${size_w%x*} * ${size_w#*x} ))
    differ=$(compare -metric AE -fuzz "${FUZZ}%" "$f" "$twin" null: 2>&1 || true)
    differ=${differ%% *}
    pct=$(awk -v d="$differ" -v t="$total" 'BEGIN{printf "%.1f", (t ? 100*d/t : 0)}')
    if awk -v p="$pct" -v m="$MAX_DIFF" 'BEGIN{exit !(p > m)}'; then
      verdict="$pct% of the pixels differ"
    else
      echo "<tr><td colspan=2>$name: $size_w, $pct% of the pixels differ</td></tr>" >>"$page"
    fi
  fi
  if [ -n "$verdict" ]; then
    echo "pictures: $name: $verdict"
    echo "<tr><td colspan=2 class=bad>$name: $verdict</td></tr>" >>"$page"
    failed=1
  fi
  echo "<tr><td><img src=\"$name\"></td><td><img src=\"$rel_linux/$name\"></td></tr>" >>"$page"
done < <(find "$win" -name '*.png' | sort)
echo '</table>' >>"$page"
echo "pictures: $checked held against their Linux twins; the page is $page"
exit $failed

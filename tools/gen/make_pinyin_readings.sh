#!/bin/bash
# Fetches the pinyin-pro dictionary, and the pinyin package's for the few
# characters that one lacks (npm, pinned), into a temporary folder and writes
# the pinyin search's readings table from them:
#   tools/gen/make_pinyin_readings.sh           rewrite the committed file
#   tools/gen/make_pinyin_readings.sh --check   only compare
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=3.29.5
fallback=4.0.0
out="$here/../../monitor/Text/PinyinReadingsTable.cpp"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm install --silent --no-audit --no-fund --no-save "pinyin-pro@$version" "pinyin@$fallback" >/dev/null)
# CJK extension A, the unified ideographs and the compatibility ideographs.
node "$here/pinyin_readings.js" "$tmp/node_modules/pinyin-pro" "$tmp/node_modules/pinyin" \
  3400-4DBF 4E00-9FFF F900-FAFF \
  >"$tmp/readings.tsv"
mode=--output
[ "${1:-}" = --check ] && mode=--check
python3 "$here/make_pinyin_readings.py" "$tmp/readings.tsv" "pinyin-pro $version, pinyin $fallback" "$mode" "$out"

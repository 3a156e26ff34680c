#!/usr/bin/env bash
# fuzz.sh [TARGET...]: builds the libFuzzer targets (fuzz/) with clang into
# build-fuzz, with AddressSanitizer, UndefinedBehaviorSanitizer and the
# standard library's bounds checks, and runs each from its seed corpus
# (fuzz/corpus/NAME, plus the JSON corpus for the sync reply) with its
# dictionary (fuzz/dict/NAME.dict) for a bounded time: FUZZ_SECONDS each
# (20 by default; the JSON reader's 200,000 runs take about as long), or
# FUZZ_RUNS runs when that is set. Any crash, leak, time-out or failed check
# fails the script; libFuzzer leaves the input in build-fuzz/findings.
#
# For a long run of one target: FUZZ_RUNS=1000000 FUZZ_SECONDS=0 bash scripts/fuzz.sh ini
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-fuzz
seconds=${FUZZ_SECONDS:-20}
runs=${FUZZ_RUNS:--1}
all=(json sync_reply chunked http_reply mail_reply ini skin_pack db_open export)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

if [ ! -f "$out/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DQN_FUZZ=ON -DQN_DRAWING=none \
    -DQN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} \
    ${CMAKE_C_COMPILER_LAUNCHER:+-DCMAKE_C_COMPILER_LAUNCHER=$CMAKE_C_COMPILER_LAUNCHER} >/dev/null
fi
cmake --build "$out" --target $(printf '%s_fuzz ' "${targets[@]}") -- -j"${FUZZ_JOBS:-$(nproc)}"

mkdir -p "$out/findings"
# The targets' files (ini files written and synced, databases) go to memory
# where the machine has a tmpfs: the disk's syncs would set the pace.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
for t in "${targets[@]}"; do
  seeds=(fuzz/corpus/"$t")
  [ "$t" = json ] && seeds=(fuzz/corpus/json)
  [ "$t" = sync_reply ] && seeds=(fuzz/corpus/sync fuzz/corpus/json)
  [ "$t" = http_reply ] && seeds=(fuzz/corpus/http)
  [ "$t" = mail_reply ] && seeds=(fuzz/corpus/mail)
  [ "$t" = skin_pack ] && seeds=(fuzz/corpus/skin)
  [ "$t" = db_open ] && seeds=(fuzz/corpus/db)
  dict=fuzz/dict/${t%%_*}.dict
  options=(-max_len=65536 -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
           -artifact_prefix="$out/findings/$t-")
  [ -f "$dict" ] && options+=(-dict="$dict")
  [ "$runs" != -1 ] && options+=(-runs="$runs")
  [ "$seconds" != 0 ] && [ "$t" != json -o -n "${FUZZ_SECONDS:-}" ] && options+=(-max_total_time="$seconds")
  # The regression inputs of findings once fixed are run as seeds too.
  [ -d fuzz/regressions/"$t" ] && seeds+=(fuzz/regressions/"$t")
  if [ "$t" = json ] && [ "$runs" = -1 ] && [ -z "${FUZZ_SECONDS:-}" ]; then
    options+=(-runs=200000 -max_total_time=60)  # the JSON reader's bound as before
  fi
  echo "== fuzzing $t"
  # New inputs go to the build folder's corpus; the seeds in the tree stay as they are.
  mkdir -p "$out/corpus-$t"
  log=$out/findings/$t.log
  if ! "$out/bin/${t}_fuzz" "${options[@]}" "$out/corpus-$t" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzzing $t failed (the whole output: $log)" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs)' "$log" || true
done

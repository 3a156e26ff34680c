#!/usr/bin/env bash
# Runs every test: the whole suite, the bounded fuzzing of the JSON reader, the
# Windows build with its suites under Wine, and the suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)

# The tests talk to loopback only. In a network namespace of their own with
# nothing but loopback, a fault that sends a test's traffic elsewhere fails
# the test instead of reaching the network. Making one needs root.
offline() {
  if unshare -n true 2>/dev/null; then
    unshare -n bash -c 'ip link set lo up && exec "$@"' offline "$@"
  else
    echo "note: no network namespace (needs root): the tests run with this machine's network" >&2
    "$@"
  fi
}
echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
(cd build && offline ctest --output-on-failure -j"$jobs")

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  bash scripts/fuzz.sh
fi

echo "== Windows build (mingw-w64) and its tests under Wine"
t=$(date +%s)
bash scripts/win-build.sh build-win
echo "cross-build: $(($(date +%s) - t)) s"
bash scripts/wine-test.sh build-win

echo "== sanitizer build"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQN_SANITIZE=ON -DQN_BENCH=OFF
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && offline ctest --output-on-failure -j"$jobs")

#!/usr/bin/env bash
# Runs every test: the whole suite, the bounded fuzzing of the JSON reader, and the
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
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

echo "== sanitizer build"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQN_SANITIZE=ON -DQN_BENCH=OFF
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && offline ctest --output-on-failure -j"$jobs")

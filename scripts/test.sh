#!/usr/bin/env bash
# Runs every test: the whole suite, the bounded fuzzing of the JSON reader, the
# Windows build with its suites under Wine, and the suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)

# The tests talk to loopback only, and some watch the process table as the
# service does. In namespaces of their own, with nothing but loopback and with
# no process but their own, a fault that sends a test's traffic elsewhere
# fails the test instead of reaching the network, and no other program on the
# machine (another user's mail program) is taken for one a test started. The
# namespaces' first process leads a session of its own (setsid), so that the
# service finds the session of the mail programs the tests start. Making them
# needs root; without, the script says so, and the tests that watch processes
# skip where a stranger runs.
isolated() {
  if unshare -n -p -f --mount-proc true 2>/dev/null; then
    unshare -n -p -f --mount-proc setsid bash -c 'ip link set lo up && exec "$@"' isolated "$@"
  elif unshare -n true 2>/dev/null; then
    echo "note: no PID namespace: the tests see this machine's processes" >&2
    unshare -n bash -c 'ip link set lo up && exec "$@"' isolated "$@"
  else
    echo "note: no network or PID namespace (needs root): the tests run with this machine's network and processes" >&2
    "$@"
  fi
}
echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
(cd build && isolated ctest --output-on-failure -j"$jobs")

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
(cd build-asan && isolated ctest --output-on-failure -j"$jobs")

#!/usr/bin/env bash
# wine-test.sh [DIR]: the Windows stage after scripts/win-build.sh: the suites
# under Wine (against mailsim on the Linux side, through scripts/mailsim-relay.py),
# the launcher service in Wine's service control manager, quillnet.exe signin
# against the Linux build's Address.db, the zip package and the installer made
# of it (scripts/win-msi.sh). Prints the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
wine_dir=${1:-build-win}
. scripts/wine-env.sh
. scripts/wine-display.sh

relay_pid=""
cleanup() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  wine_stop
  display_stop
}
trap cleanup EXIT

t0=$(date +%s)
# Wine makes no top-level window without a display: every suite runs on one.
display_start
wine_start
echo "wine prefix ready in $(($(date +%s) - t0)) s"

exec 4< <(python3 scripts/mailsim-relay.py)
relay_pid=$!
read -r -t 30 port <&4
export QN_MAILSIM_RELAY=$port

echo "== the suites under Wine"
t1=$(date +%s)
# A test that fails is run once more, and fails the stage only when it fails
# again: the windowed tests share one X display and its focus with whatever
# else Wine shows, and one in a few hundred runs lost the focus to it (the
# combo box's arrow keys went astray once in four runs). The log keeps both
# attempts.
(cd "$wine_dir" && ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2) |
  tee "$wine_dir/wine-ctest.log" | tail -n 25
t2=$(date +%s)
echo "suites under Wine: $((t2 - t1)) s"
echo "excluded under Wine (tests/wine-excluded.txt):"
grep -E '^[A-Za-z]' tests/wine-excluded.txt | sed 's/^/  /'

echo "== the windows' pictures under Wine against their Linux twins"
bash scripts/wine-pictures.sh "$wine_dir" build

echo "== the service in Wine's service control manager"
bash scripts/wine-service.sh "$wine_dir"

echo "== quillnet.exe signin against the Linux build's Address.db"
bash scripts/wine-signin.sh "$wine_dir"

echo "== the package"
cmake --build "$wine_dir" --target qn_package | grep -v '^\[' || true
python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(len(z.namelist()), "entries"); print("\n".join("  " + n for n in z.namelist() if n.count("/") <= 1))' "$wine_dir/Quillnet-win64.zip"

echo "== the installer: install, upgrade and uninstall in a prefix of its own"
bash scripts/win-msi.sh "$wine_dir"

echo "== the user's story under Wine, by real input through the display"
bash scripts/win-story.sh "$wine_dir"
echo "Windows stage: $(($(date +%s) - t0)) s"

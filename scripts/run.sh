#!/usr/bin/env bash
# The main job: builds the programs and tells the whole story on the simulated
# desktop against the mail-service emulator (scripts/demo.sh); options go to
# demo.sh (--view, --close, --pace MS, --summary).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec bash scripts/demo.sh build "$@"

#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe ARGS...: runs a Windows program under Wine in the
# build's own prefix (QN_WINEPREFIX, else build-win/wine), quietly, without the
# .NET and HTML components Wine would offer to install.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${QN_WINEPREFIX:-$here/build-win/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"

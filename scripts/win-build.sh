#!/usr/bin/env bash
# win-build.sh [DIR [TARGET...]]: cross-builds the Windows programs with
# mingw-w64 into DIR (default build-win): the service, the headless front end,
# the test suites that run under Wine, and the zip package. The skin is taken
# from the Linux build in build/ (scripts/build.sh build makes it). Further
# configure options can be given in WIN_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-win}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(qn_wine_all qn_package)

bash scripts/win-sqlite.sh third_party/sqlite
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQN_HOST_BUILD_DIR="$PWD/build" "${launcher[@]}" ${WIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$dir" --target "${targets[@]}" -- -j"$(nproc)"

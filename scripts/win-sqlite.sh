#!/usr/bin/env bash
# win-sqlite.sh DIR: puts the SQLite amalgamation (sqlite3.c, sqlite3.h) into
# DIR for the Windows build. Debian ships no sqlite3.c; the npm package below
# carries the unmodified upstream release, which is checked against its hash
# before use. Nothing of it goes into the repository.
set -euo pipefail
dir=$1
package=sqlite3@6.0.1
inner=package/deps/sqlite-autoconf-3520000.tar.gz
sha256=f6b50b0c103392af32a8be15b2b9d25959de9a00a70c3979128aafeaa5338b3f

[ -f "$dir/sqlite3.c" ] && [ -f "$dir/.sha256" ] && [ "$(cat "$dir/.sha256")" = "$sha256" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work" "$inner"
echo "$sha256  $work/$inner" | sha256sum --check --quiet
tar -xzf "$work/$inner" -C "$work"
mkdir -p "$dir"
cp "$work"/sqlite-autoconf-3520000/sqlite3.c "$work"/sqlite-autoconf-3520000/sqlite3.h "$dir"/
echo "$sha256" >"$dir/.sha256"

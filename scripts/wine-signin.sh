#!/usr/bin/env bash
# wine-signin.sh [DIR]: signs in with quillnet.exe under Wine and with the Linux
# build's quillnet, each in a fresh program folder, against one mailsim with the
# bundled company, and holds the two Address.db files against each other, table
# by table and row by row. Expects wine-env.sh's prefix to be up (wine-test.sh)
# and the Linux build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
wine_dir=${1:-build-win}
. scripts/wine-env.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/quillnet-wine-signin.XXXXXX")
. scripts/mailsim-start.sh
cleanup() {
  mailsim_stop
  rm -rf "$work"
}
trap cleanup EXIT
mailsim_start "$work" 600 || { echo "signin: mailsim did not start" >&2; exit 1; }

# A program folder from a build's program folder, pointed at mailsim by `host`
# (Wine's TLS matches the certificate by name, so Windows uses "localhost").
make_folder() {
  local from=$1 folder=$2 host=$3 cafile=$4
  mkdir -p "$folder/conf"
  cp "$from/Address.db" "$from/login.db" "$from/sysconfig.ini" "$folder/"
  cp "$from/conf/server.ini" "$folder/conf/"
  python3 scripts/ini-set.py "$folder/conf/server.ini" \
    SRVSET MailHost "$host" SRVSET MailPort "$(port http)" \
    SRVSET SmtpHost "$host" SRVSET SmtpPort "$(port smtp)" \
    SRVSET PopHost "$host" SRVSET PopPort "$(port pop3s)"
  python3 scripts/ini-set.py "$folder/sysconfig.ini" common cafile "$cafile"
}
make_folder build/bin "$work/linux" 127.0.0.1 "$(port cafile)"
make_folder "$wine_dir/bin" "$work/windows" localhost "Z:$(port cafile)"

echo "-- Linux"
build/bin/quillnet --folder "$work/linux" signin "$account" "$password" | tail -n 2
echo "-- Windows (Wine)"
# Once in four stages the first sign-in under Wine was refused at the POP3
# step right after the service stage, and the next one passed: a second try
# is said aloud, a second failure fails the stage.
if ! wine "$wine_dir/bin/quillnet.exe" --folder "Z:$work/windows" signin "$account" "$password" |
    tr -d '\r' | tail -n 2; then
  echo "signin: the sign-in under Wine failed; trying once more"
  wine "$wine_dir/bin/quillnet.exe" --folder "Z:$work/windows" signin "$account" "$password" |
    tr -d '\r' | tail -n 2
fi

linux_db="$work/linux/account/$account/Address.db"
windows_db="$work/windows/account/$account/Address.db"
dump() {
  for table in $(sqlite3 "$1" "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"); do
    echo "## $table"
    sqlite3 "$1" "SELECT * FROM \"$table\" ORDER BY rowid"
  done
}
dump "$linux_db" >"$work/linux.rows"
dump "$windows_db" >"$work/windows.rows"
if ! diff -q "$work/linux.rows" "$work/windows.rows" >/dev/null; then
  echo "signin: the Address.db files differ" >&2
  diff "$work/linux.rows" "$work/windows.rows" | head -n 20 >&2
  exit 1
fi
for table in $(sqlite3 "$linux_db" "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"); do
  echo "  $table: $(sqlite3 "$linux_db" "SELECT count(*) FROM \"$table\"") rows, the same on both"
done

#!/usr/bin/env bash
# win-msi.sh [DIR]: the installer under Wine. Builds DIR/Quillnet-win64.msi
# (target qn_msi) and checks its tables with msiinfo; then, in a fresh Wine
# prefix of its own: installs it with msiexec, sees the program files and the
# service (running, automatic); writes what the monitor writes at run time;
# installs a newer version over it (major upgrade) and sees the service back,
# the new program files and the user's data kept; sees the older version
# refused over it; uninstalls it and sees the service and the program files
# gone. Fails on any difference. Takes about 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
win_dir=${1:-build-win}
# Offline, as the tests run: nothing but loopback.
if [ -z "${QN_MSI_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  exec env QN_MSI_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi

fail() {
  echo "msi: $*" >&2
  exit 1
}

# QN_MSI_NO_BUILD=1 takes the installer as it is (by hand, after a build).
if [ -z "${QN_MSI_NO_BUILD:-}" ]; then
  echo "== build the installer"
  cmake --build "$win_dir" --target qn_msi >"$win_dir/qn_msi.log" 2>&1 ||
    { tail -n 20 "$win_dir/qn_msi.log" >&2; fail "the build of qn_msi"; }
fi
msi=$win_dir/Quillnet-win64.msi
stage=$win_dir/msi-stage
[ -f "$msi" ] || fail "no $msi"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$win_dir/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $win_dir/CMakeCache.txt"
IFS=. read -r major minor patch <<<"$version"
next_version=$major.$minor.$((patch + 1))

service="QuillnetM Plugin"
runtime_folders=(account http temp conf)
data_files=(login.db login.db-journal ABMonitor_log.txt conf/server.ini)

echo "== the installer's tables"
# tables MSI VERSION: the rows that make the install; Windows Installer does
# what they say, Wine only part of it (it applies no rights), so they are
# checked here.
check_tables() {
  python3 - "$1" "$2" "$service" "${runtime_folders[*]}" "${data_files[*]}" <<'EOF'
import subprocess, sys

msi, version, service, folders, data = sys.argv[1:6]
folders, data = folders.split(), data.split()
problems = []


def table(name):
    out = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, check=True).stdout
    lines = out.decode("utf-8", "replace").split("\r\n" if b"\r\n" in out else "\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, l.split("\t"))) for l in lines[3:] if l]


def expect(what, ok):
    if not ok:
        problems.append(what)


# Every text ASCII: wixl's tables lose others on the way to Windows.
for name in subprocess.run(["msiinfo", "tables", msi], capture_output=True, text=True,
                           check=True).stdout.split():
    if name.startswith("_"):
        continue
    out = subprocess.run(["msiinfo", "export", msi, name], capture_output=True).stdout
    expect(f"table {name} holds text that is not ASCII", out.isascii())

props = {r["Property"]: r["Value"] for r in table("Property")}
expect(f"ProductVersion {props.get('ProductVersion')}, expected {version}",
       props.get("ProductVersion") == version)
upgrade_code = props.get("UpgradeCode", "")
# Windows Installer finds the related products by the code in capitals.
expect(f"UpgradeCode {upgrade_code} not in capitals", upgrade_code == upgrade_code.upper())

directories = {r["Directory"]: r for r in table("Directory")}
expect("the program folder is not under ProgramFiles64Folder",
       directories.get("INSTALLDIR", {}).get("Directory_Parent") == "ProgramFiles64Folder")
files = table("File")
components = {r["Component"]: r for r in table("Component")}
rights = table("MsiLockPermissionsEx")
created = {(r["Directory_"], r["Component_"]) for r in table("CreateFolder")}


def dir_path(d):
    parts = []
    while d != "INSTALLDIR":
        row = directories[d]
        parts.append(row["DefaultDir"].split("|")[-1])
        d = row["Directory_Parent"]
    return "/".join(reversed(parts))


# The user may change the run-time folders and the data files, and nothing else.
users_change = "(A;OICI;0x1301bf;;;BU)"
granted = {}
for r in rights:
    granted[(r["Table"], r["LockObject"])] = r["SDDLText"]
for f in folders:
    ids = [d for d in directories if directories[d]["Directory_Parent"] == "INSTALLDIR"
           and directories[d]["DefaultDir"].split("|")[-1] == f]
    expect(f"no folder {f}", len(ids) == 1)
    if ids:
        d = ids[0]
        expect(f"folder {f} is not made (CreateFolder)", any(c[0] == d for c in created))
        sddl = granted.get(("CreateFolder", d), "")
        if f == "account":
            # Users make their own folders there and reach no one else's:
            # the maker's rights come from creator owner, nothing else is
            # passed on to them, and the folder itself cannot be listed.
            entries = sddl[sddl.index("("):].strip("()").split(")(") if "(" in sddl else []
            users = [e for e in entries if e.endswith(";;;BU")]
            inherited_to = [e.split(";")[5] for e in entries if "OI" in e.split(";")[1]
                            or "CI" in e.split(";")[1]]
            expect(f"folder account: {sddl!r}", sddl.startswith("D:P")
                   and "A;OICIIO;FA;;;CO" in entries
                   and len(users) == 1 and users[0].split(";")[1] == ""
                   and int(users[0].split(";")[2], 16) & 0x4
                   and not int(users[0].split(";")[2], 16) & 0x1
                   and set(inherited_to) <= {"SY", "BA", "CO"})
        else:
            expect(f"folder {f}: users may not change it ({sddl!r})",
                   users_change in sddl and sddl.startswith("D:P"))
for path in data:
    folder, _, name = path.rpartition("/")
    rows = [r for r in files if r["FileName"].split("|")[-1] == name
            and dir_path(components[r["Component_"]]["Directory_"]) == folder]
    expect(f"no file {path}", len(rows) == 1)
    if rows:
        r = rows[0]
        sddl = granted.get(("File", r["File"]), "")
        expect(f"file {path}: users may not change it ({sddl!r})", "0x1301bf;;;BU)" in sddl)
        attributes = int(components[r["Component_"]]["Attributes"])
        expect(f"file {path} is not kept (attributes {attributes})",
               attributes & 16 and attributes & 128)
locked = {obj for (_, obj) in granted}
expect("rights on the program folder itself", "INSTALLDIR" not in locked)
program_files = [r for r in files if r["FileName"].split("|")[-1].lower().endswith((".exe", ".dll"))]
expect("rights on a program", not any(r["File"] in locked for r in program_files))
# sysconfig.ini holds the machine's settings for every user's monitor, the
# TLS check and its authorities among them: no user may change it.
sysconfig = [r for r in files if r["FileName"].split("|")[-1].lower() == "sysconfig.ini"
             and dir_path(components[r["Component_"]]["Directory_"]) == ""]
expect("no sysconfig.ini in the program folder", len(sysconfig) == 1)
expect("rights on sysconfig.ini", not any(r["File"] in locked for r in sysconfig))
expect(f"{len(rights)} rows of rights, expected {len(folders) + len(data)}",
       len(rights) == len(folders) + len(data))

srv_files = [r for r in files if r["FileName"].split("|")[-1] == "QuillnetM-PluginSrv.exe"]
installs = table("ServiceInstall")
expect(f"{len(installs)} services installed, expected 1", len(installs) == 1)
if installs and srv_files:
    s = installs[0]
    expect(f"ServiceInstall {s}", s["Name"] == service and s["DisplayName"] == service
           and s["ServiceType"] == "272" and s["StartType"] == "2" and s["ErrorControl"] == "1"
           and s["StartName"] in ("", "LocalSystem") and s["Component_"] == srv_files[0]["Component_"])
controls = table("ServiceControl")
# Started at install (1), stopped at install (2) and uninstall (32), removed
# at uninstall (128).
expect(f"ServiceControl {controls}", len(controls) == 1 and controls[0]["Name"] == service
       and int(controls[0]["Event"]) & (1 | 2 | 32 | 128) == 163)
sequence = {r["Action"] for r in table("InstallExecuteSequence")}
for action in ("InstallServices", "StartServices", "StopServices", "DeleteServices",
               "FindRelatedProducts", "RemoveExistingProducts", "CreateFolders"):
    expect(f"no {action} in InstallExecuteSequence", action in sequence)
upgrades = [r for r in table("Upgrade") if r["UpgradeCode"] == upgrade_code
            and not int(r["Attributes"]) & 2]
expect(f"no Upgrade row that removes an older version ({table('Upgrade')})",
       len(upgrades) == 1 and upgrades[0]["VersionMax"] == version
       and upgrades[0]["ActionProperty"] in props.get("SecureCustomProperties", "").split(";"))

for p in problems:
    print("msi tables: " + p, file=sys.stderr)
if problems:
    sys.exit(1)
print(f"{msi}: version {version}, {len(files)} files, {len(rights)} rows of rights, "
      f"service '{service}' automatic, major upgrade")
EOF
}
check_tables "$msi" "$version" || fail "the tables of $msi"

echo "== a newer version of the same program folder"
work=$(realpath -m "$win_dir/msi-test")
rm -rf "$work/stage-next"
mkdir -p "$work"
cp -a "$stage" "$work/stage-next"
# The newer version says so in version.txt, and no longer ships one file,
# which the upgrade must take away.
printf '%s' "$next_version" >"$work/stage-next/version.txt"
dropped=Update.exe
[ -f "$work/stage-next/$dropped" ] || fail "no $dropped in the program folder"
rm "$work/stage-next/$dropped"
next_msi=$work/Quillnet-win64-$next_version.msi
cmake -DSTAGE="$work/stage-next" -DOUT="$next_msi" -DVERSION="$next_version" \
  -P cmake/MakeMsi.cmake >/dev/null
check_tables "$next_msi" "$next_version" || fail "the tables of $next_msi"

echo "== a fresh Wine prefix"
# wine-env.sh names the prefix after wine_dir, relative to here: this one is
# apart from the suites'.
wine_dir=$(realpath -m --relative-to="$PWD" "$work")
rm -rf "$work/wine"
. scripts/wine-env.sh
cleanup() { wine_stop; }
trap cleanup EXIT
t0=$(date +%s)
export wine_dir
timeout 180 bash -c '. scripts/wine-env.sh && wine_start' || fail "the prefix did not start"
echo "prefix ready in $(($(date +%s) - t0)) s"

folder="$WINEPREFIX/drive_c/Program Files/Quillnet"
service_key='HKLM\System\CurrentControlSet\Services\QuillnetM Plugin'
winpath() { timeout 30 winepath -w "$1" 2>/dev/null; }
state() { timeout 30 wine sc query "$service" 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p'; }
wait_state() {
  for _ in $(seq 1 100); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
# reg_value NAME: a value of the service's key (Wine's sc has no "qc").
reg_value() {
  timeout 30 wine reg query "$service_key" /v "$1" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
products() {
  timeout 30 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    iconv -f GBK -t UTF-8 | tr -d '\r' | grep -c 'DisplayName *REG_SZ *Quillnet Address Book Plug-in' || true
}
msiexec() {
  local rc=0
  timeout 300 wine msiexec "$1" "$(winpath "$2")" /qn >"$work/msiexec.log" 2>&1 </dev/null || rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/msiexec.log" >&2; fail "msiexec $1 $2: exit code $rc"; }
}
is_data() {
  local d
  for d in "${data_files[@]}"; do [ "$1" = "$d" ] && return 0; done
  return 1
}
# same_files STAGE [DATA]: the files installed are those of STAGE, byte for
# byte, and no others (the service's log and the account folders aside); the
# data files too unless DATA is "user" (then they are the user's).
same_files() {
  local f
  (cd "$1" && find . -type f | sed 's|^\./||' | sort) >"$work/expected.txt"
  while read -r f; do
    [ "${2:-}" = user ] && is_data "$f" && continue
    cmp -s "$1/$f" "$folder/$f" || fail "$f installed is not the one of $1"
  done <"$work/expected.txt"
  (cd "$folder" && find . -type f | sed 's|^\./||' | sort) |
    grep -v -e '^account/' -e '^ABService_log\.txt$' >"$work/installed.txt" || true
  local extra
  extra=$(comm -13 "$work/expected.txt" "$work/installed.txt")
  [ -z "$extra" ] || fail "files not in the package: $extra"
}
service_starts() { iconv -f UTF-16LE -t UTF-8 "$folder/ABService_log.txt" 2>/dev/null | grep -c 'RegisterServiceCtrlHandler success' || true; }
check_service() {
  wait_state RUNNING || fail "service state '$(state)' after $1, expected RUNNING"
  local start type image account
  start=$(reg_value Start)
  type=$(reg_value Type)
  image=$(reg_value ImagePath)
  account=$(reg_value ObjectName)
  [ "$((start))" -eq 2 ] || fail "start type $start after $1, expected 2 (automatic)"
  [ "$((type & 0x10))" -ne 0 ] || fail "service type $type after $1, expected its own process"
  case "$image" in *'Program Files\Quillnet\QuillnetM-PluginSrv.exe'*) ;; *) fail "image path $image" ;; esac
  case "$account" in LocalSystem | '') ;; *) fail "account $account, expected the system's" ;; esac
  echo "service '$service' after $1: RUNNING, start $start (automatic), type $type, $image, ${account:-LocalSystem}"
}

echo "== install $msi"
msiexec /i "$msi"
check_service "the install"
same_files "$stage"
[ "$(cat "$folder/version.txt")" = "$version" ] || fail "version.txt is not $version"
[ "$(products)" -eq 1 ] || fail "$(products) products installed, expected 1"
for f in "${runtime_folders[@]}"; do [ -d "$folder/$f" ] || fail "no folder $f"; done
starts=$(service_starts)
[ "$starts" -ge 1 ] || fail "the service's log tells of no start"
echo "program folder: $(wc -l <"$work/expected.txt") files as packed"

echo "== the user's data, as the monitor writes it"
python3 - "$folder/login.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA journal_mode = PERSIST")  # as the monitor's store keeps it
db.execute("INSERT INTO loginuser (id,account,password,rememberpwd,autologin,lastlogintime) "
           "VALUES(NULL,'zhang@example.com','masked',1,0,1765000000)")
db.commit()
db.close()
EOF
mkdir -p "$folder/account/zhang@example.com"
cp "$stage/Address.db" "$folder/account/zhang@example.com/Address.db"
printf 'user data\n' >>"$folder/account/zhang@example.com/Address.db"
printf '\n[SRVSET]\nMailHost=mail.example.com\n' >>"$folder/conf/server.ini"
printf 'a line of the log\r\n' >>"$folder/ABMonitor_log.txt"
(cd "$folder" && sha256sum "${data_files[@]}" "account/zhang@example.com/Address.db") >"$work/user-data.sha256"

echo "== upgrade to $next_version"
msiexec /i "$next_msi"
check_service "the upgrade"
[ "$(service_starts)" -gt "$starts" ] || fail "the service was not started again by the upgrade"
same_files "$work/stage-next" user
[ ! -e "$folder/$dropped" ] || fail "$dropped of the older version is left"
[ "$(cat "$folder/version.txt")" = "$next_version" ] || fail "version.txt is not $next_version"
[ "$(products)" -eq 1 ] || fail "$(products) products installed after the upgrade, expected 1"
(cd "$folder" && sha256sum --quiet -c "$work/user-data.sha256") || fail "the user's data changed"
echo "user's data kept: $(cut -c67- "$work/user-data.sha256" | tr '\n' ' ')"

echo "== the older version over the newer one: refused"
rc=0
timeout 300 wine msiexec /i "$(winpath "$msi")" /qn >"$work/msiexec.log" 2>&1 </dev/null || rc=$?
[ "$rc" -ne 0 ] || fail "msiexec installed $version over $next_version"
[ "$(cat "$folder/version.txt")" = "$next_version" ] || fail "version.txt is not $next_version after the refusal"
[ "$(products)" -eq 1 ] || fail "$(products) products installed after the refusal, expected 1"
wait_state RUNNING || fail "service state '$(state)' after the refusal, expected RUNNING"
echo "refused with exit code $rc; $next_version stays"

echo "== uninstall"
msiexec /x "$next_msi"
for _ in $(seq 1 50); do
  timeout 30 wine sc query "$service" >/dev/null 2>&1 || break
  sleep 0.2
done
if timeout 30 wine sc query "$service" >/dev/null 2>&1; then fail "the service is still installed"; fi
while read -r f; do
  is_data "$f" && continue
  [ ! -e "$folder/$f" ] || fail "$f is left after the uninstall"
done <"$work/expected.txt"
[ "$(products)" -eq 0 ] || fail "the product is still registered"
(cd "$folder" && sha256sum --quiet -c "$work/user-data.sha256") || fail "the user's data went with the uninstall"
echo "service and program files gone; left for the user: $(cd "$folder" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')"
# The prefix (0.7 GB) is kept only when something failed, to look into.
wine_stop
rm -rf "$work/wine"

#!/usr/bin/env bash
# wine-service.sh [DIR]: the launcher service in Wine's service control manager:
# installed with "/install" (which starts it), seen to start a stand-in monitor
# once a stand-in "OUTLOOK.EXE" and "explorer.exe" run, stopped, and removed
# with "/uninstall". Expects wine-env.sh's prefix to be up (wine-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
wine_dir=${1:-build-win}
. scripts/wine-env.sh
bin=$wine_dir/bin
standin=$wine_dir/tests/qn_service_standin.exe
name="QuillnetM Plugin"

folder="$WINEPREFIX/drive_c/Quillnet"
rm -rf "$folder"
mkdir -p "$folder/mail"
cp "$bin/QuillnetM-PluginSrv.exe" "$folder/"
cp "$standin" "$folder/QuillnetM-PluginMonitor.exe"
cp "$standin" "$folder/ErrorReport.exe"
cp "$standin" "$folder/mail/OUTLOOK.EXE"
cp "$standin" "$folder/mail/explorer.exe"

state() { wine sc query "$name" 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p'; }
wait_state() {
  for _ in $(seq 1 100); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "service: state $(state), expected $1" >&2
  return 1
}
fail() {
  echo "service: $*" >&2
  iconv -f UTF-16LE -t UTF-8 "$folder/ABService_log.txt" >&2 2>/dev/null || true
  exit 1
}
cleanup() {
  wine taskkill /F /IM OUTLOOK.EXE >/dev/null 2>&1 || true
  wine taskkill /F /IM explorer.exe /FI "MODULES eq none" >/dev/null 2>&1 || true
  wine taskkill /F /IM QuillnetM-PluginMonitor.exe >/dev/null 2>&1 || true
}
trap cleanup EXIT

# A service of that name left by an earlier, broken run goes first.
if wine sc query "$name" >/dev/null 2>&1; then
  wine sc stop "$name" >/dev/null 2>&1 || true
  wine sc delete "$name" >/dev/null 2>&1 || true
fi

echo "== install (and start) the service"
wine 'C:\Quillnet\QuillnetM-PluginSrv.exe' /install
wait_state RUNNING || fail "not running after /install"
echo "state: $(state)"

echo "== no mail program: no monitor"
sleep 2
[ ! -f "$folder/monitor-starts.txt" ] || fail "a monitor started without a mail program"

echo "== stand-ins OUTLOOK.EXE and explorer.exe run"
wine 'C:\Quillnet\mail\OUTLOOK.EXE' >/dev/null 2>&1 &
wine 'C:\Quillnet\mail\explorer.exe' >/dev/null 2>&1 &
for _ in $(seq 1 100); do
  [ -s "$folder/monitor-starts.txt" ] && break
  sleep 0.2
done
[ -s "$folder/monitor-starts.txt" ] || fail "no monitor started"
echo "monitor started: $(head -n 1 "$folder/monitor-starts.txt" | tr -d '\r')"
iconv -f UTF-16LE -t UTF-8 "$folder/ABService_log.txt" | grep -q 'CreateProcessAsUser success' ||
  fail "the log does not tell of the start"

echo "== the monitor runs (Wine's tasklist lists nothing; taskkill finds it)"
wine taskkill /F /IM QuillnetM-PluginMonitor.exe >/dev/null 2>&1 || fail "no monitor process"
echo "monitor found and ended"

echo "== stop the service"
# Wine's sc has refused a stop now and then just after the monitor ended (no
# text on record); it is asked again for up to five seconds, and a refusal
# that lasts fails the stage with what sc said.
refusal=""
for _ in $(seq 1 25); do
  if refusal=$(wine sc stop "$name" 2>&1); then
    refusal=""
    break
  fi
  case "$(state)" in STOP_PENDING | STOPPED) refusal=""; break ;; esac
  sleep 0.2
done
[ -z "$refusal" ] || fail "sc stop refused: $(printf '%s' "$refusal" | tr -d '\r' | tail -n 3)"
wait_state STOPPED || fail "did not stop"
echo "state: $(state)"

echo "== uninstall"
wine 'C:\Quillnet\QuillnetM-PluginSrv.exe' /uninstall
for _ in $(seq 1 50); do
  wine sc query "$name" >/dev/null 2>&1 || break
  sleep 0.2
done
if wine sc query "$name" >/dev/null 2>&1; then fail "still installed after /uninstall"; fi
echo "removed"
echo "== the service's log"
iconv -f UTF-16LE -t UTF-8 "$folder/ABService_log.txt" | tr -d '\r' | tail -n 12

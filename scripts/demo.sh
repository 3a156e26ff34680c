#!/usr/bin/env bash
# demo.sh [BUILD-DIR] [--view [--close]] [--pace MS] [--summary] [--storyboard DIR]: the
# main job, the whole story on the simulated desktop. Starts mailsim on free
# loopback ports with the bundled company (a shared book of 3 companies, 40 departments and 2,000
# contacts, and the demonstration account's private book), makes a fresh
# program folder whose settings point at it, and plays the story
# (tools/desktop/story.qds) with qn-desktop: compose windows of Outlook 2013,
# Foxmail 7 and FlashMail beside the monitor, the sign-in, the address book
# and the recipients typed into the compose windows. Every step leaves a
# picture in a storyboard folder (BUILD-DIR/storyboard unless --storyboard
# names one) with an index.html, whose path is printed at the end. --view shows the story in a window of the X display (--pace MS
# between its steps, 600 by default there), which stays until it is closed
# (--close: it goes when the story ends); --summary adds the headless front
# end's summary of the same account (group trees, a search for 王).
# Runs in a network namespace of its own when one can be made, so that
# nothing can reach past the loopback interface; everything but the
# storyboard is removed afterwards.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."

build=build
view=()
close=()
pace=""
summary=0
board=""
while [ $# -gt 0 ]; do
  case "$1" in
    --view) view=(--view) ;;
    --close) close=(--close) ;;
    --pace) pace=$2; shift ;;
    --summary) summary=1 ;;
    --storyboard) board=$(realpath -m "$here/$2"); [ "${2:0:1}" = / ] && board=$2; shift ;;
    -*) echo "demo: unknown option $1" >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
[ ${#view[@]} -gt 0 ] && [ -z "$pace" ] && pace=600

# Loopback only: a network namespace whose one interface is lo.
if [ -z "${QN_DEMO_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  args=("$build")
  [ ${#view[@]} -gt 0 ] && args+=(--view)
  [ ${#close[@]} -gt 0 ] && args+=(--close)
  [ -n "$pace" ] && args+=(--pace "$pace")
  [ "$summary" = 1 ] && args+=(--summary)
  [ -n "$board" ] && args+=(--storyboard "$board")
  exec env QN_DEMO_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "${args[@]}"
fi

bin="$build/bin"
quillnet="$bin/quillnet"
desktop="$bin/qn-desktop"
needed=("$desktop")
[ "$summary" = 1 ] && needed+=("$quillnet")
for p in "${needed[@]}"; do
  [ -x "$p" ] || { echo "demo: $p is missing; build first (bash scripts/run.sh)" >&2; exit 1; }
done
[ -n "$board" ] || board="$(cd "$build" && pwd)/storyboard"
rm -rf "$board"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillnet-demo.XXXXXX")
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the bundled company"
python3 tools/mailsim/make_company.py --out "$work/books" >/dev/null
account=demo@yunfan.example.com
password=demo1234
echo "account $account, books in $work/books"

echo "== mailsim on loopback"
mkfifo "$work/sim.out"
python3 tools/mailsim/mailsim.py --config "$work/books/mailsim.json" --cert-dir "$work/certs" \
  --until-killed --lifetime 600 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
exec 3<"$work/sim.out"
if ! read -r -t 60 ports <&3; then
  echo "demo: mailsim did not start" >&2
  cat "$work/sim.err" >&2
  exit 1
fi
echo "$ports"

echo "== a fresh program folder"
folder="$work/program"
mkdir -p "$folder/conf"
# The story's own user folder (the window's size, crash dumps): a size kept
# from another run would change its pictures.
export XDG_STATE_HOME="$work/state"
# Everything installed beside the programs (settings, database templates, skin,
# lists), not the programs themselves.
for f in "$bin"/*; do
  if [ -d "$f" ]; then cp -r "$f" "$folder/"; elif [ ! -x "$f" ]; then cp "$f" "$folder/"; fi
done
# The client talks to mailsim: SMTP for the server check, POP3 over TLS for the
# password, HTTP for the web interface; TLS peers are checked against its CA.
python3 - "$folder" "$ports" <<'EOF'
import json, re, sys
folder, ports = sys.argv[1], json.loads(sys.argv[2])

def set_key(path, section, key, value):
    lines = open(path, encoding="utf-8").read().split("\n")
    out, current, done = [], None, False
    for line in lines:
        m = re.match(r"\s*\[(.*)\]\s*$", line)
        if m:
            if current == section and not done:
                out.append(f"{key}={value}")
                done = True
            current = m.group(1)
        elif current == section and re.match(rf"\s*{re.escape(key)}\s*=", line):
            if not done:
                out.append(f"{key}={value}")
                done = True
            continue
        out.append(line)
    if not done:
        if current != section:
            out.append(f"[{section}]")
        out.append(f"{key}={value}")
    open(path, "w", encoding="utf-8").write("\n".join(out))

server = f"{folder}/conf/server.ini"
for key, value in [("MailHost", "127.0.0.1"), ("MailPort", ports["http"]),
                   ("SmtpHost", "127.0.0.1"), ("SmtpPort", ports["smtp"]),
                   ("PopHost", "127.0.0.1"), ("PopPort", ports["pop3s"])]:
    set_key(server, "SRVSET", key, value)
set_key(f"{folder}/sysconfig.ini", "common", "cafile", ports["cafile"])
EOF
echo "$folder"

echo "== the story on the simulated desktop (tools/desktop/story.qds)"
story=0
"$desktop" --folder "$folder" --script tools/desktop/story.qds --storyboard "$board" --echo \
  "${view[@]}" "${close[@]}" ${pace:+--pace "$pace"} || story=$?

if [ "$summary" = 1 ]; then
  q() { "$quillnet" --folder "$folder" "$@"; }
  echo "== the headless front end: quillnet signin $account"
  printf "%s\n" "$password" | q signin "$account" --password-stdin
  echo "== quillnet groups $account"
  q groups "$account"
  echo "== quillnet search $account 王"
  q search "$account" 王 >"$work/search.txt"
  head -n 16 "$work/search.txt"
  echo "..."
  tail -n 1 "$work/search.txt"
fi

echo "storyboard: $board/index.html"
exit "$story"

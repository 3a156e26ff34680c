#!/usr/bin/env bash
# win-story.sh [DIR]: the user's story on Windows, played under Wine with real
# input through the X display. A fresh Wine prefix (Chinese locale, UTC+8) on
# Xvfb with openbox and xcompmgr; the package installed by its MSI (the
# launcher service installed and started with it); mailsim on loopback
# with the bundled company; then, driven from outside with xdotool as a person
# would (clicks at places taken from the windows' rectangles, typing, Enter,
# Ctrl+Alt+K): an Outlook 2013 stand-in (tools/winstandins) starts, the service
# starts the monitor, which asks for the sign-in; account and password typed,
# Enter signs in, the sync shows its progress window; back in the compose
# window, the address button comes beside its fields and a click on it opens
# the address book: a department of the shared book opened and two of its
# people put in To, a search result in Cc, a private group in Bcc from its
# menu; "确定" writes them, and the stand-in's fields (the system's rich edits)
# are read back and compared with what was chosen. Then a Foxmail 7 and a
# FlashMail stand-in, the hot key, searches. Each step leaves a screenshot of
# the whole screen in DIR/storyboard with an index.html. The first step that
# does not do what it must ends the story with its picture, and the script
# fails.
#
# Needs the Windows build (scripts/win-build.sh DIR qn_msi qn_mail_standins)
# (mailsim and its company generator are run from tools/mailsim). Runs in a
# network namespace of its own with only the loopback interface when one can
# be made. QN_STORY_KEEP=1 leaves the prefix and the display's programs
# running at the end (to look at by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-win}

if [ -z "${QN_STORY_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  exec env QN_STORY_NETNS=1 unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$dir"
fi

msi=$PWD/$dir/Quillnet-win64.msi
standins=$dir/standins
for f in "$msi" "$standins/Office15/OUTLOOK.EXE" "$standins/standin-ctl.exe"; do
  [ -f "$f" ] || { echo "story: $f is missing; build it first (scripts/win-build.sh $dir qn_msi qn_mail_standins)" >&2; exit 1; }
done

# A prefix of the story's own, made afresh.
export wine_dir=$dir/story
. scripts/wine-env.sh
. scripts/wine-display.sh
board=$PWD/$dir/storyboard
work=$(mktemp -d "${TMPDIR:-/tmp}/quillnet-winstory.XXXXXX")
. scripts/mailsim-start.sh
cleanup() {
  mailsim_stop
  if [ -z "${QN_STORY_KEEP:-}" ]; then
    timeout 20 wineserver -k 2>/dev/null || true
    display_stop
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- The storyboard -----------------------------------------------------------------

steps=()
write_index() {
  {
    printf '<!DOCTYPE html>\n<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n'
    printf '<title>Quillnet address book under Wine: the story</title>\n<style>\n'
    printf 'body{font-family:sans-serif;background:#1d232c;color:#e8ebf0;margin:24px}\n'
    printf 'h1{font-weight:normal}\nfigure{margin:0 0 40px 0}\n'
    printf 'figcaption{font-size:18px;margin:0 0 10px 0}\n'
    printf 'figcaption b{color:#8fc0ff;margin-right:10px}\n'
    printf 'img{max-width:100%%;border:1px solid #4a5566}\n</style>\n</head>\n<body>\n'
    printf '<h1>Quillnet address book beside the mail programs, under Wine</h1>\n'
    local i caption
    for i in "${!steps[@]}"; do
      caption=$(printf '%s' "${steps[$i]}" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')
      printf '<figure id="step%d">\n<figcaption><b>%d.</b>%s</figcaption>\n' $((i + 1)) $((i + 1)) "$caption"
      printf '<img src="%02d.png" alt="%s">\n</figure>\n' $((i + 1)) "$caption"
    done
    printf '</body>\n</html>\n'
  } >"$board/index.html"
}
# step CAPTION: a picture of the whole screen under the next number.
step() {
  steps+=("$1")
  import -window root "$board/$(printf '%02d' ${#steps[@]}).png"
  write_index
  echo "step ${#steps[@]}: $1"
}
fail() {
  echo "story: $*" >&2
  steps+=("FAILED: $*")
  import -window root "$board/$(printf '%02d' ${#steps[@]}).png" 2>/dev/null || true
  write_index
  local log="$WINEPREFIX/drive_c/Program Files/Quillnet/ABService_log.txt"
  [ -f "$log" ] && { echo "-- the service's log" >&2; iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r' | tail -n 8 >&2; }
  exit 1
}

# --- Windows and input ----------------------------------------------------------------

ctl() { timeout 90 wine "$standins/standin-ctl.exe" "$@" 2>/dev/null | tr -d '\r'; }
# wait_window SECONDS CLASS [TITLE]: true once it is visible.
wait_window() { ctl wait "$@" >/dev/null; }
# The centre of a window, or of a place in it given by its offset and size.
centre_of() {
  local r
  r=$(ctl rect "$@") || return 1
  [ -n "$r" ] || return 1
  set -- $r
  echo "$((($1 + $3) / 2)) $((($2 + $4) / 2))"
}
at_offset() {  # at_offset DX DY CLASS [TITLE]: a point at that offset from the window's corner
  local dx=$1 dy=$2 r
  shift 2
  r=$(ctl rect "$@") || return 1
  [ -n "$r" ] || return 1
  set -- $r
  echo "$(($1 + dx)) $(($2 + dy))"
}
click() { xdotool mousemove --sync $1 $2 click 1; }
# The centre of a control of the address book, by its id.
centre_of_child() {
  local r
  r=$(ctl child "$1" 'Quillnet.#32770' 'Quillnet企业邮箱通讯录') || return 1
  [ -n "$r" ] || return 1
  set -- $r
  echo "$((($1 + $3) / 2)) $((($2 + $4) / 2))"
}

# --- Set-up -----------------------------------------------------------------------------

rm -rf "$board" "$WINEPREFIX"
mkdir -p "$board"
t0=$(date +%s)
display_start
timeout 180 bash -c '. scripts/wine-env.sh && wine_start' || fail "the Wine prefix did not come up"
echo "fresh prefix in $(($(date +%s) - t0)) s"

echo "== the bundled company and mailsim on loopback"
mailsim_start "$work" 1200 || fail "mailsim did not start"

echo "== the package installed by its MSI (the service with it), pointed at mailsim"
program_dir="$WINEPREFIX/drive_c/Program Files/Quillnet"
timeout 120 wine msiexec /i "$(winepath -w "$msi" 2>/dev/null)" /qn >/dev/null 2>&1 ||
  fail "msiexec /i $msi failed"
[ -f "$program_dir/QuillnetM-PluginMonitor.exe" ] || fail "the MSI left no monitor under Program Files"
python3 scripts/ini-set.py "$program_dir/conf/server.ini" \
  SRVSET MailHost localhost SRVSET MailPort "$(port http)" \
  SRVSET SmtpHost localhost SRVSET SmtpPort "$(port smtp)" \
  SRVSET PopHost localhost SRVSET PopPort "$(port pop3s)"
python3 scripts/ini-set.py "$program_dir/sysconfig.ini" common cafile "Z:$(port cafile)"
service_state() {
  timeout 30 wine sc query "QuillnetM Plugin" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p'
}
for _ in $(seq 1 50); do
  [ "$(service_state)" = RUNNING ] && break
  sleep 0.2
done
[ "$(service_state)" = RUNNING ] || fail "the service is not running after the install"
echo "service RUNNING"

echo "== the Outlook 2013 stand-in and its App Paths entry"
office="$WINEPREFIX/drive_c/Program Files/Microsoft Office/Office15"
mkdir -p "$office" "$WINEPREFIX/drive_c/story"
cp "$standins/Office15/OUTLOOK.EXE" "$office/"
timeout 30 wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\OUTLOOK.EXE' \
  /ve /d 'C:\Program Files\Microsoft Office\Office15\OUTLOOK.EXE' /f >/dev/null 2>&1
timeout 30 wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\OUTLOOK.EXE' \
  /v Path /d 'C:\Program Files\Microsoft Office\Office15\' /f >/dev/null 2>&1

# --- The address book and the stand-ins' fields --------------------------------------

book=('Quillnet.#32770' 'Quillnet企业邮箱通讯录')
address_db="$program_dir/account/$account/Address.db"
# The book's buttons are drawn by the book itself (no windows of their own):
# they are found from the lists beside them, as the book lays them out.
# add_to LIST-ID: "添加>>" beside the list (1011 To, 1012 Cc, 1013 Bcc) adds the
# contacts chosen in the contact list.
add_to() {
  local l t r b ll lt lr lb
  read -r l t r b <<<"$(ctl child 1008 "${book[@]}")"
  read -r ll lt lr lb <<<"$(ctl child "$1" "${book[@]}")"
  [ -n "$l" ] && [ -n "$ll" ] || fail "the address book has no contact list or no list $1"
  click $((r + 35)) $((lt + 55))
  sleep 0.5
}
# search_and_add QUERY LIST-ID: types the query into the book's search box,
# chooses the one result and adds it to the list.
search_and_add() {
  local x y l t r b
  read -r x y <<<"$(centre_of_child 1009)"
  [ -n "$x" ] || fail "the address book has no search box"
  click "$x" "$y"
  xdotool key ctrl+a
  xdotool type --delay 60 "$1"
  sleep 1.5
  read -r l t r b <<<"$(ctl child 1008 "${book[@]}")"
  [ -n "$l" ] || fail "the address book has no contact list"
  click $(((l + r) / 2)) $((t + 38))
  add_to "$2"
}
# Rows of the group tree (1003, 26 pixels high) and of the contact list (1008,
# 22 pixels below its 24-pixel header) are found by their names, read from the
# synchronised Address.db as the book reads it (scripts/book-rows.py).
# row_of NAME LIST-ID BOOK-ROWS-ARGS...: the point to click on that row.
row_of() {
  local name=$1 id=$2 rows n l t r b
  shift 2
  rows=$(python3 scripts/book-rows.py "$address_db" "$@") || return 1
  n=$(printf '%s\n' "$rows" | grep -nxF -- "$name" | cut -d: -f1)
  [ -n "$n" ] && [ "$(printf '%s\n' "$n" | wc -l)" -eq 1 ] || return 1
  read -r l t r b <<<"$(ctl child "$id" "${book[@]}")"
  [ -n "$l" ] || return 1
  if [ "$id" = 1003 ]; then
    echo "$((l + 80)) $((t + 26 * (n - 1) + 13))"
  else
    echo "$(((l + r) / 2)) $((t + 24 + 22 * (n - 1) + 11))"
  fi
}
# group_point NAME [OPEN...]: a group's row in the tree, with the groups named
# OPEN opened beyond the top-level ones the book opens by itself.
group_point() {
  local name=$1
  shift
  row_of "$name" 1003 tree "$@" || fail "the group tree has no single row \"$name\""
}
# person_point NAME GROUP: a person's row in the contact list of a shared group.
person_point() { row_of "$1" 1008 list "$2" || fail "the list of $2 has no single row \"$1\""; }
# book_button DX CAPTION: the book's "确定" (DX 104) or "取消" (DX 34), found
# from the To list and the group tree, as the book lays them out; the book goes.
book_button() {
  local tl tt tr tb l t r b
  read -r tl tt tr tb <<<"$(ctl child 1003 "${book[@]}")"
  read -r l t r b <<<"$(ctl child 1011 "${book[@]}")"
  click $((r - $1)) $((tb + 48))
  ctl gone 10 "${book[@]}" >/dev/null || fail "the address book stayed after \"$2\""
}
confirm() { book_button 104 确定; }
cancel() { book_button 34 取消; }
# typed_lands WHAT TEXT CLASS REPORT: TEXT typed at once, as a person goes on
# typing after WHAT, lands in the stand-in's compose window, not in a window
# just hidden or nowhere.
typed_lands() {
  xdotool type --delay 40 "$2"
  sleep 0.5
  ctl report "$3" >/dev/null || fail "the stand-in $3 did not report its fields"
  grep -q -- "$2" "$4" || { sed 's/^/  /' "$4"; fail "\"$2\" typed after $1 reached none of $3's fields"; }
  echo "\"$2\" typed after $1 landed in $3's field: $(grep -- "$2" "$4" | cut -d: -f1)"
}
# check_fields CLASS REPORT EXPECTED: the stand-in's report of its fields, compared.
check_fields() {
  ctl report "$1" >/dev/null || fail "the stand-in $1 did not report its fields"
  echo "$1's fields:"
  sed 's/^/  /' "$2"
  local got
  got=$(grep -E '^(To|Cc|Bcc): ' "$2")
  [ "$got" = "$3" ] || { printf 'expected:\n%s\n' "$3" >&2; fail "$1's fields differ from what was chosen"; }
}

# hot_key_compose NAME FOLDER EXE CLASS REPORT DX ARGS...: the stand-in
# standins/FOLDER/EXE installed under Program Files\FOLDER and started with
# ARGS, writing its fields to C:\story\REPORT; a click into its compose
# window's title bar (DX pixels from its left) and the hot key Ctrl+Alt+K: the
# address book must come for it.
hot_key_compose() {
  local name=$1 folder=$2 exe=$3 class=$4 report=$5 dx=$6 x y
  shift 6
  mkdir -p "$WINEPREFIX/drive_c/Program Files/$folder"
  cp "$standins/$folder/$exe" "$WINEPREFIX/drive_c/Program Files/$folder/"
  timeout 1200 wine "C:\\Program Files\\$folder\\$exe" "$@" --report "C:\\story\\$report" >/dev/null 2>&1 &
  wait_window 20 "$class" || fail "the $name stand-in's compose window did not come"
  read -r x y <<<"$(at_offset "$dx" 20 "$class")"
  click "$x" "$y"
  xdotool key ctrl+alt+k
  wait_window 15 "${book[@]}" || fail "the hot key Ctrl+Alt+K opened no address book for $name"
  sleep 1
}

# --- The story ------------------------------------------------------------------------

started=$(date +%s%N)
timeout 1200 wine 'C:\Program Files\Microsoft Office\Office15\OUTLOOK.EXE' \
  --report 'C:\story\outlook.txt' >/dev/null 2>&1 &
wait_window 20 rctrl_renwnd32 || fail "the Outlook stand-in's compose window did not come"
# Nobody is signed in: the monitor, once started, shows its login window by
# itself, in front of the compose window.
login=('Quillnet.#32770' 'Quillnet通讯录同步插件')
wait_window 20 "${login[@]}" || fail "the monitor did not start (no login window)"
shown=$(date +%s%N)
echo "the monitor's login window came $(((shown - started) / 1000000)) ms after Outlook started"
sleep 0.5
step "An Outlook 2013 compose window starts; the service starts the monitor, which asks for the sign-in"

read -r x y <<<"$(at_offset 165 67 "${login[@]}")"
click "$x" "$y"
xdotool type --delay 40 "$account"
read -r x y <<<"$(at_offset 165 107 "${login[@]}")"
click "$x" "$y"
xdotool type --delay 40 "$password"
sleep 0.3
step "The account and the password are typed"

progress=('Quillnet.#32770' '同步web联系人')
progress_seen=0
# sign_in: Enter, then the progress window or the login window gone; false
# when the login window stays without either.
sign_in() {
  xdotool key Return
  for _ in $(seq 1 100); do
    if ctl rect "${progress[@]}" >/dev/null; then
      progress_seen=1
      step "Enter signs in (server check, POP3 login over TLS); the sync shows its progress window"
      return 0
    fi
    ctl rect "${login[@]}" >/dev/null || return 0
    sleep 0.2
  done
  return 1
}
# Wine's Schannel has refused mailsim's certificate now and then at the POP3
# step ("server not trusted: error 0x80096004" in the monitor's log), and the
# next try passed (as in wine-signin.sh): a second try is said aloud, and a
# second refusal fails the story.
if ! sign_in; then
  step "The sign-in was refused (the login window says so); Enter once more"
  echo "story: the sign-in was refused; trying once more"
  sign_in || fail "the sign-in was refused twice"
fi
if [ "$progress_seen" = 1 ]; then
  ctl gone 120 "${progress[@]}" >/dev/null || fail "the sync did not end"
else
  echo "story: no progress window was seen"
fi
ctl gone 30 "${login[@]}" >/dev/null || fail "the login window stayed: the sign-in did not pass"
[ -s "$program_dir/account/$account/Address.db" ] || fail "no address book was synchronised for $account"
sleep 0.5
step "Signed in: the login and progress windows are gone, the address book is synchronised"

# The user goes back to the compose window: the address button comes beside its fields.
read -r x y <<<"$(at_offset 600 400 rctrl_renwnd32)"
click "$x" "$y"
wait_window 15 'Quillnet.#32770' 'KX联系人' ||
  fail "no address button beside the Outlook compose window in front"
sleep 0.5
step "Back in the compose window: the address button is attached beside its fields"
read -r x y <<<"$(centre_of 'Quillnet.#32770' 'KX联系人')"
click "$x" "$y"
wait_window 15 "${book[@]}" || fail "no address book after the click on the button"
sleep 1
step "A click on the address button opens the address book for the compose window"
# A department of the shared book: its company opened with a double click,
# the department chosen, two of its people (a click, a Ctrl+click) to To.
company=云帆科技股份有限公司
pt=$(group_point "$company") || exit 1
xdotool mousemove --sync $pt click --repeat 2 --delay 120 1
sleep 0.5
pt=$(group_point 总裁办 "$company") || exit 1
click $pt
sleep 0.8
pt=$(person_point 刘洋文 总裁办) || exit 1
click $pt
pt=$(person_point 蔡强 总裁办) || exit 1
xdotool mousemove --sync $pt keydown ctrl click 1 keyup ctrl
sleep 0.3
step "In the shared book, the company opened and its department 总裁办 chosen: 刘洋文 and 蔡强 are picked"
add_to 1011
step "\"添加>>\" beside To adds the two of them"
search_and_add hongjie.wang@yunfan 1012
step "A search for hongjie.wang@yunfan finds 王红杰; he goes to Cc"
# A private group: a right click on it opens its menu; its third item adds
# the whole group to Bcc.
pt=$(group_point 客户 "$company") || exit 1
xdotool mousemove --sync $pt click 3
menu=('Quillnet.#32768')
wait_window 10 "${menu[@]}" || fail "no menu came for the private group 客户"
sleep 0.3
step "A right click on the private group 客户 opens its menu"
read -r x y <<<"$(at_offset 40 62 "${menu[@]}")"
click "$x" "$y"
ctl gone 10 "${menu[@]}" >/dev/null || fail "the group's menu stayed"
sleep 0.5
step "\"添加到“密送”\" puts the whole group 客户 in Bcc"
confirm
sleep 0.3
step "\"确定\" types the recipients into the Outlook compose window"
# The group comes as its members ordered by the pinyin initials of their
# names: 冯凯 FK, 李飞 LF, 于明子 YMZ, 赵刚 ZG, 张浩伟 ZHW, 张志婷 ZZT.
check_fields rctrl_renwnd32 "$WINEPREFIX/drive_c/story/outlook.txt" \
'To: 刘洋文<liuyangwen@yunfan.example.com>;蔡强<qiang.cai@yunfan.example.com>;
Cc: 王红杰<hongjie.wang@yunfan.example.com>;
Bcc: 冯凯<fengkai@sina.com>;李飞<lifei@163.com>;于明子<yumingzi@sina.com>;赵刚<zhaogang@139.com>;张浩伟<haowei.zhang@126.com>;张志婷<zhangzhiting@126.com>;'
typed_lands '"确定"' after rctrl_renwnd32 "$WINEPREFIX/drive_c/story/outlook.txt"

echo "== Foxmail 7 and the hot key"
fox=('TFoxComposeForm.UnicodeClass')
hot_key_compose "Foxmail 7" Foxmail Foxmail.exe "${fox[@]}" foxmail.txt 500 --kind foxmail7 --at 160 120
step "A Foxmail 7 compose window; the hot key Ctrl+Alt+K opens the address book for it"

# The node of recent recipients is the row below both books' trees, which
# open with their top-level groups: the people just written to Outlook, the
# most recent first.
rows=$(python3 scripts/book-rows.py "$address_db" tree | wc -l)
read -r l t r b <<<"$(ctl child 1003 "${book[@]}")"
[ -n "$l" ] || fail "the address book has no group tree"
click $((l + 80)) $((t + 26 * rows + 13))
sleep 1
step "The node 最近联系人 below both books lists the people just written to Outlook, most recent first"
read -r l t r b <<<"$(ctl child 1008 "${book[@]}")"
click $(((l + r) / 2)) $((t + 24 + 11))
add_to 1011
step "刘洋文, on top of the node, goes to To from there"
search_and_add hongjie.wang@yunfan 1011
step "A search for hongjie.wang@yunfan finds 王红杰; \"添加>>\" puts him in To too"
search_and_add weilei@yunfan 1012
search_and_add duying@yunfan 1013
step "魏磊 goes to Cc and 杜英 to Bcc"
confirm
sleep 0.3
step "\"确定\" types the recipients into Foxmail 7's fields"
check_fields "${fox[@]}" "$WINEPREFIX/drive_c/story/foxmail.txt" \
'To: "刘洋文"<liuyangwen@yunfan.example.com>;"王红杰"<hongjie.wang@yunfan.example.com>;
Cc: "魏磊"<weilei@yunfan.example.com>;
Bcc: "杜英"<duying@yunfan.example.com>;'
typed_lands '"确定"' mk "${fox[@]}" "$WINEPREFIX/drive_c/story/foxmail.txt"

echo "== FlashMail and the hot key"
flash=('Netease NxMail WriteMailForm')
hot_key_compose FlashMail FlashMail FlashMail.exe "${flash[@]}" flashmail.txt 400 --at 240 180
step "A FlashMail compose window; the hot key opens the address book for it"
search_and_add zhangqiangyang@yunfan 1011
confirm
sleep 0.3
step "\"确定\" types the recipient into FlashMail's To field"
check_fields "${flash[@]}" "$WINEPREFIX/drive_c/story/flashmail.txt" \
'To: 张强洋<zhangqiangyang@yunfan.example.com>;
Cc: 
Bcc: '
xdotool key ctrl+alt+k
wait_window 15 "${book[@]}" || fail "the hot key opened no address book for FlashMail a second time"
sleep 1
cancel
sleep 0.3
step "The hot key again, and \"取消\": the book goes, FlashMail is in front with its keys"
typed_lands '"取消"' qx "${flash[@]}" "$WINEPREFIX/drive_c/story/flashmail.txt"

echo "storyboard: $board/index.html"

#!/usr/bin/env bash
# The whole `quillnet sync` of a company book against mailsim on loopback,
# beside a short Python script running the same chain against the same peer:
# the three signed POSTs (private book, check, shared book) with the 100 ms
# pause after each progress report, each reply written to a file, json.loads,
# prepared inserts in one transaction per book. Prints the medians of both,
# and our peak resident size against the shared reply's size.
#   bench/sync_vs_python.sh [CONTACTS] [RUNS]      (defaults 100000, 3)
# BUILD names the build folder (default: build); FULL=1 fills every member of
# every contact.
set -euo pipefail
cd "$(dirname "$0")/.."
contacts=${1:-100000}
runs=${2:-3}
build=${BUILD:-build}
bin="$build/bin"
work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Named objects of our own: a store waits for the address book's named mutex,
# and other programs of this user (a test run beside the bench) must not be
# what the figure measures.
export QN_NAMED_OBJECTS="$work/objects"

cmake --build "$build" --target quillnet >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
python3 tools/mailsim/make_company.py --contacts "$contacts" ${FULL:+--full} --out "$work/books" >/dev/null
account=demo@yunfan.example.com
password=demo1234

mkfifo "$work/sim.out"
python3 tools/mailsim/mailsim.py --config "$work/books/mailsim.json" --cert-dir "$work/certs" \
  --until-killed --lifetime 1800 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
exec 3<"$work/sim.out"
read -r -t 900 ports <&3 || { cat "$work/sim.err" >&2; exit 1; }

folder="$work/program"
mkdir -p "$folder/conf"
cp "$bin/Address.db" "$bin/login.db" "$bin/sysconfig.ini" "$folder/"
cp "$bin/conf/server.ini" "$folder/conf/"
python3 - "$folder" "$ports" <<'EOF'
import configparser, json, sys
folder, ports = sys.argv[1], json.loads(sys.argv[2])
def put(path, section, values):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read(path, encoding="utf-8")
    if not ini.has_section(section):
        ini.add_section(section)
    for k, v in values.items():
        ini.set(section, k, str(v))
    with open(path, "w", encoding="utf-8") as f:
        ini.write(f, space_around_delimiters=False)
put(folder + "/conf/server.ini", "SRVSET", {"MailHost": "127.0.0.1", "MailPort": ports["http"],
    "SmtpHost": "127.0.0.1", "SmtpPort": ports["smtp"], "PopHost": "127.0.0.1",
    "PopPort": ports["pop3s"]})
put(folder + "/sysconfig.ini", "common", {"cafile": ports["cafile"]})
EOF
q() { "$bin/quillnet" --folder "$folder" "$@"; }
q signin "$account" "$password" --remember >"$work/signin.txt" 2>&1 || { cat "$work/signin.txt" >&2; exit 1; }
db="$folder/account/$account/Address.db"

: >"$work/ours.txt"
for _ in $(seq "$runs"); do
  # A fresh copy of the empty book, as the Python chain stores into: every
  # run downloads the whole shared book (stamp 0) and stores it as a first
  # sync does, with no earlier book of 100,000s of rows to delete first.
  cp "$bin/Address.db" "$db"
  rm -f "$db-journal" "$db-wal"
  /usr/bin/time -f "%e %U %S %M" -a -o "$work/ours.txt" "$bin/quillnet" --folder "$folder" \
    sync "$account" >/dev/null 2>&1
done

python3 - "$ports" "$account" "$password" "$bin/Address.db" "$work" "$runs" "$work/ours.txt" <<'PY'
import hashlib, json, os, shutil, sqlite3, statistics, sys, time, urllib.request

ports, account, password, template, work, runs, ours_path = sys.argv[1:8]
ports, runs = json.loads(ports), int(runs)
SALT = "qwtyzxcv7%!lp3#mk+pe"
md5 = lambda s: hashlib.md5(s.encode("utf-8")).hexdigest()
pcode = md5(md5(account) + md5(password))
domain = account.split("@", 1)[1]
base = "http://127.0.0.1:%d/" % ports["http"]
sys.path.insert(0, "bench")
from contact_columns import FROM, TEXTS  # noqa: E402

def post(path, body, reply):
    time.sleep(0.1)  # progress 0
    req = urllib.request.Request(base + path, data=body.encode("utf-8"), method="POST",
                                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    data = urllib.request.urlopen(req).read()
    time.sleep(0.1)  # progress 20
    with open(reply, "wb") as f:
        f.write(data)
    time.sleep(0.1)  # progress 100
    with open(reply, encoding="utf-8") as f:
        return json.loads(f.read())

def book_request(otime, share):
    text = "&domainname=%s&id=kx&mailbox=%s&multi=1&otime=%s&pcode=%s&share=%s&start_time=%s" % (
        domain, account, otime, pcode, share, "1970-01-01 00:00:00")
    return ("&domainname=%s&id=kx&mailbox=%s&multi=1&ochecksum=%s&otime=%s&pcode=%s&share=%s"
            "&start_time=%s" % (domain, account, md5(SALT + text), otime, pcode, share,
                                "1970-01-01 00:00:00"))

def gid(v):
    s = str(v)
    if s.startswith("l"):
        return 1000000000 + int("".join(c for c in s[1:] if c.isdigit()) or 0)
    return int("".join(c for c in s if c.isdigit()) or 0)

def store(db, data, shared):
    suffix = "share" if shared else "self"
    db.execute("BEGIN")
    db.execute("DELETE FROM contact_group_" + suffix)
    depth = {1: 0}
    rows = [(1, 0, "公司共享通讯录" if shared else "私有通讯录", 4 if shared else 0, 0)]
    for g in data.get("groups", []):
        i = gid(g["group_id"]) + (1 if shared else 0)
        p = gid(g["parent_group_id"]) + (1 if shared else 0)
        if not shared and p == 0:
            p = 1
        d = depth[p] + 1 if p in depth else 0
        depth.setdefault(i, d)
        rows.append((i, p, str(g.get("name", "")), 4 if shared else 1, d))
    db.executemany("INSERT OR IGNORE INTO contact_group_%s(id,parent_id,name,type,depth) "
                   "VALUES(?,?,?,?,?)" % suffix, rows)
    db.execute("DELETE FROM contact_" + suffix)
    cols = ",".join(TEXTS) + (",sortid" if shared else "")
    marks = ",".join("?" * (len(TEXTS) + (2 if shared else 1)))
    sql = "INSERT INTO contact_%s(id,cg_id,call_number,%s) VALUES(NULL,0,%s)" % (suffix, cols, marks)
    sql = sql.replace("VALUES(NULL,0,?", "VALUES(NULL,?,0", 1)
    def rows_of(c):
        texts = [str(c[FROM[t]]) if t in FROM and FROM[t] in c else "" for t in TEXTS]
        if shared:
            yield (gid(c.get("dep", 0)) + 1, *texts, int(c.get("sortid", 0)))
        else:
            for g in c.get("groupIds") or [0]:
                yield (int(g) or 1, *texts)
    db.executemany(sql, (r for c in data.get("addresses", []) for r in rows_of(c)))
    db.execute("COMMIT")

def chain():
    path = work + "/py.db"
    shutil.copyfile(template, path)
    start, cpu = time.perf_counter(), time.process_time()
    otime = time.strftime("%Y-%m-%d %H:%M:%S")
    db = sqlite3.connect(path, isolation_level=None)
    for pragma in ("cache_size = 8000", "synchronous = FULL", "temp_store = MEMORY"):
        db.execute("PRAGMA " + pragma)
    store(db, post("api/mailbox/getAddresses", book_request(otime, 0), work + "/r1")["data"], False)
    check = "&domainname=%s&id=kx&mailbox=%s&otime=%s&pcode=%s&ts=0&type=1" % (
        domain, account, otime, pcode)
    post("api/mailbox/getSyncFlag", check + "&ochecksum=" + md5(SALT + check), work + "/r2")
    store(db, post("api/mailbox/getAddresses", book_request(otime, 1), work + "/r3")["data"], True)
    db.close()
    return time.perf_counter() - start, time.process_time() - cpu, os.path.getsize(work + "/r3")

py = [chain() for _ in range(runs)]
ours = [list(map(float, line.split())) for line in open(ours_path) if line.strip()]
reply = py[0][2]
ours_wall = statistics.median(r[0] for r in ours)
ours_cpu = statistics.median(r[1] + r[2] for r in ours)
ours_peak = statistics.median(r[3] for r in ours) * 1024
py_wall = statistics.median(r[0] for r in py)
py_cpu = statistics.median(r[1] for r in py)
print("shared reply %.1f MB; medians of %d runs" % (reply / 1e6, runs))
print("quillnet sync  wall %7.0f ms  cpu %7.0f ms  peak resident %.0f MB (%.2f x the reply)"
      % (ours_wall * 1e3, ours_cpu * 1e3, ours_peak / 1e6, ours_peak / reply))
print("Python chain   wall %7.0f ms  cpu %7.0f ms" % (py_wall * 1e3, py_cpu * 1e3))
print("ours/Python    wall %.2f   cpu %.2f" % (ours_wall / py_wall, ours_cpu / py_cpu))
PY

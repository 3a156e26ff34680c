#!/usr/bin/env bash
# Stores one shared-book reply two ways, side by side, and prints both times:
# our read + parse + StoreShareBook (bench_store_book, with the durable and the
# unsynced settings), and a short Python script doing the same job with the
# standard library (json.loads, then one prepared INSERT per table with
# executemany inside one transaction, the same PRAGMAs).
#   bench/store_vs_python.sh [CONTACTS]      (default 100000)
# BUILD names the build folder (default: build); the benchmark is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
contacts=${1:-100000}
build=${BUILD:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 tools/gen/make_addresses_reply.py --contacts "$contacts" --server-type 1 \
  --out "$work/reply.json"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build "$build" --target bench_store_book >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi

QN_STORE_REPLY="$work/reply.json" "$build/bin/bench_store_book" \
  --benchmark_filter="BM_StoreShareBook(Unsynced)?/$contacts\$" --benchmark_repetitions=5 \
  --benchmark_format=json --benchmark_out="$work/bench.json" >/dev/null

python3 - "$work/reply.json" "$build/bin/Address.db" "$work" "$work/bench.json" <<'PY'
import json, shutil, sqlite3, statistics, sys, time

reply_path, template, work, bench_path = sys.argv[1:5]
sys.path.insert(0, "bench")
from contact_columns import FROM, TEXTS  # noqa: E402
INSERT = ("INSERT INTO contact_share(id,cg_id,call_number," + ",".join(TEXTS) +
          ",sortid) VALUES(NULL,?,0," + ",".join("?" * len(TEXTS)) + ",?)")

def gid(v):
    s = str(v)
    if s.startswith("l"):
        return 1000000000 + int("".join(c for c in s[1:] if c.isdigit()) or 0)
    return int("".join(c for c in s if c.isdigit()) or 0)

def store(synchronous):
    db_path = work + "/py.db"
    shutil.copyfile(template, db_path)
    start, cpu = time.perf_counter(), time.process_time()
    with open(reply_path, encoding="utf-8") as f:
        data = json.loads(f.read())["data"]
    db = sqlite3.connect(db_path, isolation_level=None)
    db.execute("PRAGMA cache_size = 8000")
    db.execute("PRAGMA synchronous = " + synchronous)
    db.execute("PRAGMA temp_store = MEMORY")
    db.execute("BEGIN")
    db.execute("DELETE FROM contact_group_share")
    depth = {1: 0}
    rows = [(1, 0, "公司共享通讯录", 4, 0)]
    for g in data["groups"]:
        i, p = gid(g["group_id"]) + 1, gid(g["parent_group_id"]) + 1
        d = depth[p] + 1 if p in depth else 0
        depth.setdefault(i, d)
        rows.append((i, p, str(g.get("name", "")), 4, d))
    db.executemany("INSERT INTO contact_group_share(id,parent_id,name,type,depth) "
                   "VALUES(?,?,?,?,?)", rows)
    db.execute("DELETE FROM contact_share")
    db.executemany(INSERT, ((gid(c.get("dep", 0)) + 1,
                             *(str(c[FROM[t]]) if t in FROM and FROM[t] in c else ""
                               for t in TEXTS),
                             int(c.get("sortid", 0))) for c in data["addresses"]))
    db.execute("COMMIT")
    db.close()
    return time.perf_counter() - start, time.process_time() - cpu

py, py_cpu = {}, {}
for mode in ("FULL", "OFF"):
    runs = [store(mode) for _ in range(5)]
    py[mode] = statistics.median(r[0] for r in runs)
    py_cpu[mode] = statistics.median(r[1] for r in runs)
with open(bench_path) as f:
    runs = [r for r in json.load(f)["benchmarks"] if r.get("run_type") == "iteration"]
ours, ours_cpu = {}, {}
for r in runs:
    if r.get("error_occurred"):
        sys.exit("benchmark failed: " + r.get("error_message", ""))
    factor = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[r["time_unit"]]
    mode = "OFF" if "Unsynced" in r["name"] else "FULL"
    ours.setdefault(mode, []).append(r["real_time"] * factor)
    ours_cpu.setdefault(mode, []).append(r["cpu_time"] * factor)
ours = {k: statistics.median(v) for k, v in ours.items()}
ours_cpu = {k: statistics.median(v) for k, v in ours_cpu.items()}
# On a busy machine the wall times mostly measure the wait for a core; the
# processor time each side used is the fairer comparison there.
print("medians of 5 runs each; wall time, then processor time")
for mode in ("FULL", "OFF"):
    print("synchronous %-4s  ours %7.1f ms   Python %7.1f ms   ours/Python %.2f   |   "
          "cpu ours %7.1f ms   Python %7.1f ms   ours/Python %.2f"
          % (mode, ours[mode] * 1e3, py[mode] * 1e3, ours[mode] / py[mode],
             ours_cpu[mode] * 1e3, py_cpu[mode] * 1e3, ours_cpu[mode] / py_cpu[mode]))
print("durable against unsynced, wall: ours +%.1f%%, Python +%.1f%%"
      % ((ours["FULL"] / ours["OFF"] - 1) * 100, (py["FULL"] / py["OFF"] - 1) * 100))
PY

# mailsim-start.sh, sourced by the scripts that sign in against mailsim:
#   mailsim_start WORK LIFETIME   writes the bundled company into WORK/books and
#                                 starts mailsim on loopback with it (TLS
#                                 certificates in WORK/certs); false when it
#                                 did not come up within a minute
#   port NAME                     one of its ports, or its CA file ("cafile")
#   mailsim_stop                  ends it (for the caller's cleanup)
# The demonstration account signs in with $account and $password.
account=demo@yunfan.example.com
password=demo1234
sim_pid=""
sim_ports=""

mailsim_start() {
  local work=$1 lifetime=$2
  python3 tools/mailsim/make_company.py --out "$work/books" >/dev/null
  mkfifo "$work/sim.out"
  python3 tools/mailsim/mailsim.py --config "$work/books/mailsim.json" --cert-dir "$work/certs" \
    --until-killed --lifetime "$lifetime" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  # mailsim prints its ports as one line of JSON once it listens.
  exec 3<"$work/sim.out"
  read -r -t 60 sim_ports <&3 || { echo "mailsim did not start" >&2; cat "$work/sim.err" >&2; return 1; }
}

port() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$sim_ports" "$1"; }

mailsim_stop() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  sim_pid=""
  return 0
}

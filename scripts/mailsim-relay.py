#!/usr/bin/env python3
"""mailsim-relay: mailsim for test programs that run under Wine.

A Windows program under Wine cannot start a Linux program with pipes, so the
Windows tests reach mailsim through this relay on the Linux side. It listens on
127.0.0.1 and prints its port. Each connection is one mailsim: its first line is
a JSON array of mailsim's options; the relay starts mailsim with them and from
then on passes lines both ways (the start line, commands and their answers).
When the connection closes, mailsim's standard input closes and it ends.

Paths cross the border in both directions: a Windows path in an option ("Z:/x",
"C:\\users\\...") becomes the Linux path of Wine's drive, and the start line's
"cafile" becomes a "Z:" path. The start line's host is "localhost": Wine's TLS
matches certificates by name, not by address.
"""
import json
import os
import re
import socket
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
MAILSIM = os.path.join(HERE, "..", "tools", "mailsim", "mailsim.py")
DRIVE = re.compile(r"^([A-Za-z]):[\\/]")


def unix_path(arg):
    m = DRIVE.match(arg)
    if not m:
        return arg
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    root = os.path.realpath(os.path.join(prefix, "dosdevices", m.group(1).lower() + ":"))
    rest = arg[3:].replace("\\", "/")
    return os.path.join(root, rest) if rest else root


def relay(conn):
    with conn:
        reader = conn.makefile("rb")
        first = reader.readline()
        try:
            options = [unix_path(str(a)) for a in json.loads(first)]
        except ValueError:
            return
        sim = subprocess.Popen([sys.executable, MAILSIM] + options, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
        start = sim.stdout.readline()
        try:
            info = json.loads(start)
            if "cafile" in info:
                info["cafile"] = "Z:" + info["cafile"]
            if info.get("host") == "127.0.0.1":
                info["host"] = "localhost"
            start = (json.dumps(info, ensure_ascii=False) + "\n").encode()
        except ValueError:
            pass
        conn.sendall(start)

        def answers():
            for line in sim.stdout:
                try:
                    conn.sendall(line)
                except OSError:
                    break

        threading.Thread(target=answers, daemon=True).start()
        for line in reader:
            try:
                sim.stdin.write(line)
                sim.stdin.flush()
            except OSError:
                break
        try:
            sim.stdin.close()
        except OSError:
            pass
        try:
            sim.wait(5)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()


def main():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=relay, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()

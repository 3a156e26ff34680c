#!/usr/bin/env python3
"""ini-set.py FILE SECTION KEY VALUE [SECTION KEY VALUE ...]: sets keys of an
ini file in place, keeping the rest; used to point a program folder at mailsim."""
import re
import sys


def set_key(lines, section, key, value):
    out, current, done = [], None, False
    for line in lines:
        m = re.match(r"\s*\[(.*)\]\s*$", line)
        if m:
            if current is not None and current.lower() == section.lower() and not done:
                out.append(f"{key}={value}")
                done = True
            current = m.group(1)
        elif (current is not None and current.lower() == section.lower()
              and re.match(rf"\s*{re.escape(key)}\s*=", line, re.I)):
            if not done:
                out.append(f"{key}={value}")
                done = True
            continue
        out.append(line)
    if not done:
        if current is None or current.lower() != section.lower():
            out.append(f"[{section}]")
        out.append(f"{key}={value}")
    return out


def main(argv):
    path, rest = argv[1], argv[2:]
    if not rest or len(rest) % 3:
        sys.exit("usage: ini-set.py FILE SECTION KEY VALUE [SECTION KEY VALUE ...]")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i in range(0, len(rest), 3):
        lines = set_key(lines, rest[i], rest[i + 1], rest[i + 2])
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv)

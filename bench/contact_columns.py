"""The contact tables' columns for the Python side of the benchmarks, read from
the C++ list (monitor/Store/ContactColumns.h), so that the two cannot differ.

TEXTS: the text columns in table order; FROM: text column -> the member of a
downloaded contact the sync stores there."""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "monitor", "Store",
                      "ContactColumns.h")
ROW = re.compile(r'\{u"(\w+)", ContactValue::k(Key|Number|Text), u"(\w*)"(, true)?\},')


def read(path=HEADER):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text.split("kContactColumns[] = {", 1)[1].split("\n};", 1)[0]
    rows = []
    for line in body.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line:
            continue
        m = ROW.fullmatch(line)
        if not m:
            raise ValueError("%s: a column not in the one-line form: %r" % (path, line))
        rows.append((m.group(1), m.group(2), m.group(3), bool(m.group(4))))
    if not rows:
        raise ValueError(path + ": no columns")
    return rows


COLUMNS = read()
TEXTS = [name for name, kind, _, _ in COLUMNS if kind == "Text"]
FROM = {name: member for name, kind, member, _ in COLUMNS if kind == "Text" and member}

if __name__ == "__main__":
    print(",".join(name for name, _, _, _ in COLUMNS))

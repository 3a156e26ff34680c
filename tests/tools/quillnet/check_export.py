#!/usr/bin/env python3
"""Reads an export back with independent parsers and compares every field with
the book it came from (the files of make_export_book.py, as mailsim served them):

    check_export.py BOOKDIR vcard|csv FILE [both|private|shared]

vCard is read with the vobject module (Debian's python3-vobject), CSV with the
csv module. Prints each difference and "N contacts checked"; exit status 0 only
when nothing differs.
"""

import csv
import io
import json
import os
import sys


def load(bookdir, name):
    with open(os.path.join(bookdir, name), encoding="utf-8") as f:
        return json.load(f)


def addresses(email):
    return [a.strip() for a in email.split(";") if a.strip()]


def split_name(c):
    name = c.get("name", "")
    family = c.get("x_family", "")
    if not name:
        return "", ""
    if " " in name:
        return family, name[: -len(family)].strip()
    return family, name[len(family):]


def rows(book, shared):
    """One expected row per contact and group, as the address book holds them."""
    groups = {g["id"]: g for g in book["groups"]}

    def company_of(gid):
        # A shared book's top-level groups are its companies.
        g = groups[gid]
        while g["parent"] != 0:
            g = groups[g["parent"]]
        return g["name"]

    out = []
    for c in book["contacts"]:
        for gid in c.get("groups") or [None]:
            group = groups[gid]["name"] if gid is not None else ""
            below_company = shared and gid is not None and groups[gid]["parent"] != 0
            department = group if below_company else ""
            company = c.get("company", "") or (company_of(gid) if below_company else "")
            out.append(dict(c, x_group=group, x_department=department, x_company=company,
                            x_book="shared" if shared else "private"))
    return out


def lines_as_vcard(text):
    # vCard text values carry every line break as one "\n".
    return text.replace("\r\n", "\n").replace("\r", "\n")


def expected_vcard(r):
    g = r.get
    v = lines_as_vcard
    family, given = split_name(r)
    first = (addresses(g("email", "")) or [""])[0]
    card = {
        "fn": [v(g("name", "") or first)],
        "n": [(v(family), v(given))],
        "email": addresses(g("email", "")),
        "tel": sorted(x for x in [
            ("cell", v(g("mobile", ""))), ("work,voice", v(g("company_telephone", ""))),
            ("work,fax", v(g("company_fax", ""))), ("home,voice", v(g("telephone", "")))]
            if x[1]),
        "title": [v(g("job"))] if g("job") else [],
        "url": [v(g("homepage"))] if g("homepage") else [],
        "x-qq": [v(g("qq"))] if g("qq") else [],
        "x-msn": [v(g("msn"))] if g("msn") else [],
        "note": [v(g("remark"))] if g("remark") else [],
        "categories": [[v(r["x_group"])]] if r["x_group"] else [],
        "org": [[v(r["x_company"])] + ([v(r["x_department"])] if r["x_department"] else [])]
        if r["x_company"] or r["x_department"] else [],
    }
    adr = []
    work = ("work", "", "", v(g("company_address", "")), "", "", v(g("company_code", "")), "")
    home = ("home", "", "", v(g("address", "")), v(g("city", "")), "", v(g("postcode", "")),
            v(g("country", "")))
    for a in (work, home):
        if any(a[1:]):
            adr.append(a)
    card["adr"] = sorted(adr)
    return card


def parsed_vcard(card):
    import vobject  # noqa: F401  (imported where it is needed)

    def values(name):
        return [line.value for line in card.contents.get(name, [])]

    def types(line):
        return ",".join(t.lower() for t in line.params.get("TYPE", []))

    out = {
        "fn": values("fn"),
        "n": [(n.family, n.given) for n in values("n")],
        "email": values("email"),
        "tel": sorted((types(line), line.value) for line in card.contents.get("tel", [])),
        "title": values("title"),
        "url": values("url"),
        "x-qq": values("x-qq"),
        "x-msn": values("x-msn"),
        "note": values("note"),
        "categories": values("categories"),
        "org": values("org"),
        "adr": sorted((types(line), a.box, a.extended, a.street, a.city, a.region, a.code,
                       a.country) for line in card.contents.get("adr", []) for a in [line.value]),
    }
    return out


def check_vcard(raw, expected):
    import vobject
    problems = []
    if not raw.endswith(b"\r\n"):
        problems.append("the file does not end with CRLF")
    for number, line in enumerate(raw.split(b"\r\n"), 1):
        if len(line) > 75:
            problems.append("line %d has %d octets" % (number, len(line)))
        if b"\n" in line or b"\r" in line:
            problems.append("line %d has a bare line break" % number)
    text = raw.decode("utf-8")
    cards = list(vobject.readComponents(text))
    for card in cards:
        if card.contents["version"][0].value != "4.0":
            problems.append("a card is not of version 4.0")
    got = [parsed_vcard(c) for c in cards]
    want = [expected_vcard(r) for r in expected]
    return problems + compare(got, want, lambda c: (c["email"][:1], c["categories"]))


CSV_COLUMNS = [
    ("Name", "name"), ("E-mail", None), ("Other e-mails", None), ("Mobile", "mobile"),
    ("Work phone", "company_telephone"), ("Work fax", "company_fax"),
    ("Home phone", "telephone"), ("Title", "job"), ("Work address", "company_address"),
    ("Work postal code", "company_code"), ("Home address", "address"), ("Home city", "city"),
    ("Home postal code", "postcode"), ("Home country", "country"), ("Web page", "homepage"),
    ("QQ", "qq"), ("MSN", "msn"), ("Notes", "remark"), ("Company", "x_company"),
    ("Department", "x_department"), ("Group", "x_group"), ("Book", "x_book"),
]


def expected_csv(r):
    emails = addresses(r.get("email", ""))
    family, given = split_name(r)
    out = {"Family name": family, "Given name": given,
           "E-mail": emails[0] if emails else "", "Other e-mails": ";".join(emails[1:])}
    for column, member in CSV_COLUMNS:
        if member:
            out[column] = r.get(member, "")
    return out


def check_csv(raw, expected):
    problems = []
    if not raw.endswith(b"\r\n"):
        problems.append("the file does not end with CRLF")
    if raw.startswith(b"\xef\xbb\xbf"):
        problems.append("the file starts with a byte-order mark")
    reader = csv.DictReader(io.StringIO(raw.decode("utf-8"), newline=""), strict=True)
    got = list(reader)
    header = reader.fieldnames or []
    missing = {c for c, _ in CSV_COLUMNS} - set(header)
    if missing:
        problems.append("columns missing: %s" % sorted(missing))
    if raw.split(b"\r\n", 1)[0].decode("utf-8") != ",".join(header):
        problems.append("the header row does not end with CRLF")
    want = [expected_csv(r) for r in expected]
    got = [{k: g.get(k) for k in w} for g, w in zip(got, want)] + got[len(want):]
    return problems + compare(got, want, lambda c: (c["E-mail"], c["Group"]))


def compare(got, want, key):
    problems = []
    if len(got) != len(want):
        problems.append("%d contacts read back, %d expected" % (len(got), len(want)))
    got_by_key = {}
    for c in got:
        got_by_key.setdefault(repr(key(c)), []).append(c)
    for w in want:
        candidates = got_by_key.get(repr(key(w)), [])
        if w in candidates:
            candidates.remove(w)
            continue
        near = candidates[0] if candidates else None
        if near is None:
            problems.append("missing: %r" % (w,))
        else:
            for field in w:
                if w[field] != near.get(field):
                    problems.append("%r: %s is %r, expected %r"
                                    % (key(w), field, near.get(field), w[field]))
            candidates.remove(near)
    return problems


def main():
    bookdir, form, path = sys.argv[1:4]
    books = sys.argv[4] if len(sys.argv) > 4 else "both"
    expected = []
    if books in ("both", "private"):
        expected += rows(load(bookdir, "private.json"), False)
    if books in ("both", "shared"):
        expected += rows(load(bookdir, "shared.json"), True)
    with open(path, "rb") as f:
        raw = f.read()
    problems = (check_vcard if form == "vcard" else check_csv)(raw, expected)
    for p in problems[:40]:
        print(p)
    print("%d contacts checked" % len(expected))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the books the export tests sign in to: mailsim's shared.json and
private.json, whose every text member holds what an export has to carry intact:
Chinese names with single and compound surnames, several addresses in one email
field, quotes, commas, semicolons, backslashes, line breaks (LF, CRLF, CR),
characters outside the BMP and values long enough to be folded.

    make_export_book.py --out DIR [--seed N] [--contacts N]

Each contact carries "x_family", the family name its name was made with, which
mailsim passes on and the store ignores: the check reads it from the book.
"""

import argparse
import json
import os
import random

SURNAMES = ["王", "李", "张", "刘", "陈", "欧阳", "司马", "诸葛", "上官"]
GIVEN = ["伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "晓明", "子涵"]
LATIN = [("Pat", "O'Brien"), ("Anne-Marie", "Dupont"), ("José", "Núñez")]

# Pieces every text member is made of.
PIECES = [
    "北京市海淀区中关村大街27号", "say \"hello\"", "a, b, c", "x; y; z", "back\\slash",
    "line one\nline two", "dos\r\nbreak", "old mac\rbreak", "tab\there", "😀 emoji",
    "云帆科技（上海）有限公司研发中心平台研发部存储组；网关组，测试部", "plain",
    "'single' quotes", "100%_done", ",leading comma", "trailing semicolon;",
]

TEXT_MEMBERS = ["mobile", "msn", "qq", "homepage", "country", "city", "address",
                "telephone", "postcode", "company", "company_address", "job",
                "company_telephone", "company_fax", "company_code", "remark"]


def text(rng):
    return " ".join(rng.choice(PIECES) for _ in range(rng.randint(1, 4)))


def person(rng, index):
    if index % 7 == 6:
        given, family = LATIN[index % len(LATIN)]
        return given + " " + family, family
    family = rng.choice(SURNAMES)
    return family + rng.choice(GIVEN), family


def contact(rng, index, groups):
    name, family = person(rng, index)
    # Several addresses joined with ";" (blanks around some), the first unique.
    addresses = ["u%d@quillnet.test" % index] + [
        "%s%d@example.com" % (rng.choice(["a", "b.c", "d-e"]), k)
        for k in range(rng.randint(0, 2))]
    c = {"id": 1000 + index, "groups": groups, "name": name, "x_family": family,
         "email": " ; ".join(addresses) if index % 3 == 0 else ";".join(addresses)}
    for member in TEXT_MEMBERS:
        if rng.random() < 0.85:
            c[member] = text(rng)
    return c


def build(seed, count):
    rng = random.Random(seed)
    shared_groups = [
        {"id": 1, "parent": 0, "name": "云帆科技, \"总部\""},
        {"id": 2, "parent": 1, "name": "研发部; 平台组"},
        {"id": 3, "parent": 2, "name": "测试,质量 \\ QA"},
        {"id": 4, "parent": 0, "name": "Acme; Inc."},
        {"id": 5, "parent": 4, "name": "销售部"},
    ]
    shared = []
    for i in range(count):
        groups = [[1], [2], [3], [5], [2, 5], []][i % 6]
        shared.append(contact(rng, i, groups))
    private_groups = [
        {"id": 101, "parent": 0, "name": "家人"},
        {"id": 102, "parent": 0, "name": "朋友, 同学"},
        {"id": 103, "parent": 102, "name": "大学;同学"},
    ]
    private = []
    for i in range(count, count + count // 2):
        groups = [[101], [102], [103], [101, 103], []][i % 5]
        private.append(contact(rng, i, groups))
    # One with no name at all, and one with nothing but a name.
    private.append({"id": 9998, "groups": [101], "name": "", "email": "nameless@quillnet.test"})
    private.append({"id": 9999, "groups": [102], "name": "赵云", "x_family": "赵"})
    return ({"sharetime": 1700000000, "groups": shared_groups, "contacts": shared},
            {"groups": private_groups, "contacts": private})


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--seed", type=int, default=18)
    p.add_argument("--contacts", type=int, default=60)
    args = p.parse_args()
    shared, private = build(args.seed, args.contacts)
    os.makedirs(args.out, exist_ok=True)
    for name, book in (("shared.json", shared), ("private.json", private)):
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
            json.dump(book, f, ensure_ascii=False)


if __name__ == "__main__":
    main()

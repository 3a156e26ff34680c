#!/usr/bin/env python3
"""Writes monitor/Text/PinyinReadingsTable.cpp, every reading of every
character the pinyin search knows, from the dump pinyin_readings.js makes of
the pinyin-pro dictionary and, for characters it lacks, the pinyin package's
(make_pinyin_readings.sh runs both).

Readings are lower-case ASCII without tone; u-umlaut is written v (lv, nve),
as Chinese keyboards type it, and e-circumflex is written e. A compatibility
ideograph the dictionary does not know takes the readings of the unified
ideograph it stands for. Every GB2312 hanzi must come out with a reading, or
nothing is written; the GBK hanzi without one are counted.

Usage: make_pinyin_readings.py DUMP VERSION [--output FILE | --check FILE]
"""

import argparse
import os
import re
import sys
import unicodedata

# CJK extension A and the unified ideographs, one value a character; the
# compatibility ideographs listed.
DENSE = (0x3400, 0x9FFF)
SPARSE = ((0xF900, 0xFAFF),)
MULTI = 0x8000
HANZI = ("CJK UNIFIED IDEOGRAPH", "CJK COMPATIBILITY IDEOGRAPH")


def spelling(reading):
    """'lǜ' -> 'lv', 'ê' -> 'e'."""
    d = unicodedata.normalize("NFD", reading).replace("u\u0308", "v").replace("U\u0308", "V")
    s = "".join(ch for ch in d if not unicodedata.combining(ch)).lower()
    if not re.fullmatch(r"[a-z]+", s):
        raise ValueError("unexpected reading %r" % reading)
    return s


def read_dump(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cp, readings = line.rstrip("\n").split("\t")
            spelled = []
            for r in readings.split():
                s = spelling(r)
                if s not in spelled:
                    spelled.append(s)
            out[int(cp, 16)] = spelled
    return out


def add_compatibility(readings):
    for first, last in SPARSE:
        for cp in range(first, last + 1):
            if cp in readings:
                continue
            unified = unicodedata.normalize("NFC", chr(cp))
            if unified != chr(cp) and ord(unified) in readings:
                readings[cp] = readings[ord(unified)]


def hanzi_of(lead_range, trail_range, codec):
    out = set()
    for lead in lead_range:
        for trail in trail_range:
            try:
                c = bytes([lead, trail]).decode(codec)
            except UnicodeDecodeError:
                continue
            if len(c) == 1 and unicodedata.name(c, "").startswith(HANZI):
                out.add(ord(c))
    return out


def coverage(readings):
    gb2312 = hanzi_of(range(0xB0, 0xF8), range(0xA1, 0xFF), "gb2312")
    missing = sorted(cp for cp in gb2312 if cp not in readings)
    if missing:
        raise SystemExit("GB2312 hanzi without a reading: " + " ".join("%04X" % c for c in missing))
    # GBK's two-byte area as GB18030 decodes it, which gives the few
    # characters plain GBK maps to the private use area their real places.
    gbk = hanzi_of(range(0x81, 0xFF), range(0x40, 0xFF), "gb18030")
    without = sorted(cp for cp in gbk if cp not in readings)
    return len(gb2312), len(gbk), without


def build(dump, version):
    readings = read_dump(dump)
    add_compatibility(readings)
    n2312, ngbk, without = coverage(readings)
    kept = {cp: r for cp, r in readings.items()
            if DENSE[0] <= cp <= DENSE[1] or any(a <= cp <= b for a, b in SPARSE)}
    syllables = sorted({s for r in kept.values() for s in r})
    index = {s: i for i, s in enumerate(syllables)}
    pool = []

    def value(cp):
        r = kept.get(cp)
        if not r:
            return 0
        if len(r) == 1:
            return index[r[0]] + 1
        at = len(pool)
        pool.append(len(r))
        pool.extend(index[s] for s in r)
        return MULTI | at

    dense = [value(cp) for cp in range(DENSE[0], DENSE[1] + 1)]
    sparse = [(cp, value(cp)) for cp in sorted(kept) if not DENSE[0] <= cp <= DENSE[1]]
    if len(syllables) >= MULTI or len(pool) >= MULTI:
        raise SystemExit("table too large for its encoding")
    stats = ("%d characters with readings (%d with several), %d syllables; "
             "GB2312: all %d; GBK: %d of %d, without: %s"
             % (len(kept), sum(1 for r in kept.values() if len(r) > 1), len(syllables),
                n2312, ngbk - len(without), ngbk,
                " ".join("%04X" % c for c in without) or "none"))
    return emit(version, syllables, dense, sparse, pool), stats


def numbers(values, per_line=20):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ",".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def emit(version, syllables, dense, sparse, pool):
    syl_lines = []
    line = "   "
    for s in syllables:
        item = ' "%s",' % s
        if len(line) + len(item) > 96:
            syl_lines.append(line)
            line = "   "
        line += item
    syl_lines.append(line)
    return TEMPLATE.format(
        version=version,
        syllables="\n".join(syl_lines),
        syllable_count=len(syllables),
        dense_first="0x%04X" % DENSE[0],
        dense_last="0x%04X" % DENSE[1],
        dense=numbers(dense),
        sparse_codes=numbers([c for c, _ in sparse]),
        sparse_values=numbers([v for _, v in sparse]),
        pool=numbers(pool),
    )


TEMPLATE = """\
// Generated by tools/gen/make_pinyin_readings.sh from the npm packages
// {version}; run it again instead of editing this file.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "monitor/Text/PinyinReadings.h"

namespace {{

// Lower case without tone; u-umlaut is written v.
// clang-format off
constexpr const char* kSyllables[{syllable_count}] = {{
{syllables}
}};

// A character's readings: 0 for none, a syllable's index plus one for a
// single reading, else 0x8000 plus the place in kSeveral of a count followed
// by that many syllable indexes.
constexpr uint16_t kSeveralFlag = 0x8000;

// U+3400 to U+9FFF, one value a character.
constexpr char16_t kDenseFirst = {dense_first}, kDenseLast = {dense_last};
constexpr uint16_t kDense[] = {{
{dense}
}};

// Characters with readings outside that block, ascending.
constexpr char16_t kSparseCodes[] = {{
{sparse_codes}
}};
constexpr uint16_t kSparseValues[] = {{
{sparse_values}
}};

constexpr uint16_t kSeveral[] = {{
{pool}
}};
// clang-format on

static_assert(std::size(kSparseCodes) == std::size(kSparseValues));
static_assert(std::size(kDense) == kDenseLast - kDenseFirst + 1);

// Each syllable's own index, so that a single reading is a span like any other.
struct Identity {{
    uint16_t at[std::size(kSyllables)];
    constexpr Identity() : at() {{
        for (uint16_t i = 0; i < std::size(kSyllables); ++i) at[i] = i;
    }}
}};
constexpr Identity kIdentity;

}}  // namespace

size_t PinyinSyllableCount() {{ return std::size(kSyllables); }}

std::string_view PinyinSyllable(size_t index) {{
    return index < std::size(kSyllables) ? kSyllables[index] : std::string_view();
}}

std::span<const uint16_t> PinyinReadingsOf(char16_t c) {{
    uint16_t value = 0;
    if (c >= kDenseFirst && c <= kDenseLast) {{
        value = kDense[c - kDenseFirst];
    }} else {{
        const char16_t* at = std::lower_bound(std::begin(kSparseCodes), std::end(kSparseCodes), c);
        if (at != std::end(kSparseCodes) && *at == c) value = kSparseValues[at - kSparseCodes];
    }}
    if (value == 0) return {{}};
    if (!(value & kSeveralFlag)) return {{&kIdentity.at[value - 1], 1}};
    const uint16_t* several = kSeveral + (value & ~kSeveralFlag);
    return {{several + 1, several[0]}};
}}
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "monitor", "Common", "PinyinReadingsTable.cpp")
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dump", help="the output of pinyin_readings.js")
    ap.add_argument("version", help="the packages it was made from, for the header")
    group = ap.add_mutually_exclusive_group()
    group.add_argument("--output", default=default_out, help="file to write")
    group.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    args = ap.parse_args()

    text, stats = build(args.dump, args.version)
    print(stats, file=sys.stderr)
    if args.check:
        try:
            with open(args.check, "rb") as f:
                same = f.read() == text.encode("utf-8")
        except OSError:
            same = False
        print("up to date" if same else "out of date: " + args.check, file=sys.stderr)
        return 0 if same else 1
    with open(args.output, "wb") as f:
        f.write(text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

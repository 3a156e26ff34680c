// Prints every reading a character of the ranges named on the command line
// (hex, FIRST-LAST) has in the pinyin-pro dictionary, or, for a character that
// one does not know, in the pinyin package's: one line a character that has
// any, its code point in hex, a tab, the readings with their tone marks
// separated by blanks, most common first. Run by make_pinyin_readings.sh.
"use strict";
const { polyphonic } = require(process.argv[2]);
const fallbackModule = require(process.argv[3]);
const fallback = fallbackModule.default || fallbackModule;

// A character a dictionary does not know comes back as itself.
function known(readings, c) {
    return (readings || []).filter((r) => r && r !== c);
}

for (const range of process.argv.slice(4)) {
    const [first, last] = range.split("-").map((h) => parseInt(h, 16));
    for (let cp = first; cp <= last; ++cp) {
        const c = String.fromCodePoint(cp);
        let readings = known(polyphonic(c, { type: "array" })[0], c);
        if (!readings.length) readings = known(fallback(c, { heteronym: true })[0], c);
        if (readings.length) console.log(cp.toString(16).toUpperCase() + "\t" + readings.join(" "));
    }
}

/*
 * FindUnit jumps to the next unit equal to part's first, then memcmp checks the remaining units
 * there, and the loop resumes one past a failed match.
 */
#include "monitor/AddressBook/TextSweep.h"

#include <cstring>

#include "monitor/Text/UnitScan.h"

size_t FindText(std::u16string_view text, std::u16string_view part, size_t from) {
    // As with std::find, an empty part is found at from itself, and at text.size() too.
    if (part.empty()) return from <= text.size() ? from : std::u16string_view::npos;
    if (part.size() > text.size() || from > text.size() - part.size())
        return std::u16string_view::npos;
    const char16_t* s = text.data();
    // Example: text of 10 units, part of 3, gives starts 8 (positions 0 to 7). A FindUnit result
    // equal to starts means the first unit does not occur in range.
    const size_t starts = text.size() - part.size() + 1;  // positions a match can begin at
    const size_t rest = (part.size() - 1) * sizeof(char16_t);
    for (size_t at = from;; ++at) {
        at = FindUnit(s, at, starts, part[0]);
        if (at == starts) return std::u16string_view::npos;
        if (std::memcmp(s + at + 1, part.data() + 1, rest) == 0) return at;
    }
}

/*
 * Doubles each single quote so a value fits a quoted SQL literal.
 */
#include "monitor/Store/SqlText.h"

std::u16string SqlQuote(std::u16string_view value) {
    std::u16string quoted;
    quoted.reserve(value.size());
    for (char16_t c : value) {
        quoted += c;
        // For example, it's becomes it''s.
        if (c == u'\'') quoted += c;
    }
    return quoted;
}

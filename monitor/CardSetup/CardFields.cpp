/*
 * Turns stored contact texts into what the card shows. TrimCardText strips blanks from both ends
 * and is the first step of the other two functions. CardAddressLines splits the email text at
 * semicolons and marks its first line as the default. ParseCardBirthday reads a compact or dashed
 * date and rejects values out of range.
 */
#include "monitor/CardSetup/CardFields.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"

const char16_t kDefaultMark[] = u"(默认)";

std::u16string_view TrimCardText(std::u16string_view text) {
    const std::u16string_view blanks = u" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string_view::npos) return {};
    // The length runs from the first to the last non-blank: for u"  ab " first is 2 and last is 3,
    // so two characters are kept.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::u16string> CardAddressLines(std::u16string_view email) {
    const std::u16string_view text = TrimCardText(email);
    std::vector<std::u16string> lines;
    if (text.empty()) return lines;
    const size_t semicolon = text.find(u';');
    // A leading ";" keeps the whole text as one line: ";a;b" gives the single line ";a;b", then
    // the mark.
    if (semicolon == std::u16string_view::npos || semicolon == 0) {
        lines.emplace_back(text);
    } else {
        size_t from = 0;
        // The test is "<=" so the piece after the last ";" is read too. For "a;b;" the pieces are
        // "a", "b" and an empty one, which is dropped; from then becomes 5 and the loop ends.
        while (from <= text.size()) {
            size_t to = text.find(u';', from);
            if (to == std::u16string_view::npos) to = text.size();
            // Two ";" in a row hold no address; a blank piece is none either.
            std::u16string_view piece = TrimCardText(text.substr(from, to - from));
            if (!piece.empty()) lines.emplace_back(piece);
            from = to + 1;
        }
    }
    // lines is never empty here. The trimmed text starts with a non-blank and its first ";" is
    // past index 0, so the first piece always holds something.
    std::u16string& first = lines.front();
    const std::u16string_view mark = kDefaultMark;
    // Checking the size first keeps first.size() - mark.size() from wrapping when the line is
    // shorter than the mark.
    if (first.size() < mark.size() ||
        first.compare(first.size() - mark.size(), mark.size(), mark) != 0)
        first += mark;
    return lines;
}

std::optional<CardDate> ParseCardBirthday(std::u16string_view stored) {
    const std::u16string_view text = TrimCardText(stored);
    const std::string narrow = plat::Utf16ToUtf8(text);
    CardDate d{0, 0, 0};
    // Eight digits are the compact form; "1990-1-2" is eight characters too.
    const bool compact = text.size() == 8 && std::all_of(text.begin(), text.end(), [](char16_t c) {
                             return c >= u'0' && c <= u'9';
                         });
    // The compact form is cut by width: u"19900102" reads as year 1990, month 1, day 2.
    const int fields = compact ? std::sscanf(narrow.c_str(), "%4d%2d%2d", &d.year, &d.month, &d.day)
                               : std::sscanf(narrow.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day);
    // A text such as "1990-1" fills only two fields and gives nothing.
    if (fields != 3) return std::nullopt;
    if (d.year < 1900 || d.year > 3000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    return d;
}

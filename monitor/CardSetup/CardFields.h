// How the card turns stored texts into what its pages show: the address list
// with its default mark, and the birthday as a date.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern const char16_t kDefaultMark[];  // "(默认)"

// The lines of the address list: the trimmed text split at ";" (a text
// without one, or starting with one, stays whole; an empty last piece adds
// no line, nor do empty pieces between two ";"); the first line carries
// "(默认)" unless it already ends with it.
std::vector<std::u16string> CardAddressLines(std::u16string_view email);

struct CardDate {
    int year, month, day;
};
// "YYYYMMDD" (eight digits once trimmed) or "Y-M-D"; a year of 1900 to
// 3000, a month of 1 to 12 and a day of 1 to 31, else nothing.
std::optional<CardDate> ParseCardBirthday(std::u16string_view text);

// Blanks off both ends.
std::u16string_view TrimCardText(std::u16string_view text);

// A contact's one name field split into family and given name, for the vCard's
// N and the CSV's name columns. Chinese names put the family name first (one
// character, or two for the compound surnames); names with blanks put it last.
#pragma once

#include <string>
#include <string_view>

struct PersonName {
    std::u16string family;
    std::u16string given;
};

PersonName SplitPersonName(std::u16string_view name);

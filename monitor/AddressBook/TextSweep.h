// Finding a text in a long one, as std::u16string_view::find does, but a few
// units at a time: the search of the address book runs through a million
// names or addresses in one sweep, where the plain find compares one unit
// after another.
#pragma once

#include <cstddef>
#include <string_view>

// The first position from `from` on where `part` lies in `text`, or npos;
// the same as text.find(part, from).
size_t FindText(std::u16string_view text, std::u16string_view part, size_t from);

// What the drawing backends know of the faces the windows ask for.
#pragma once

#include <initializer_list>
#include <string_view>

namespace plat {

// The face is one of the names, in any case.
bool IsFaceOneOf(std::u16string_view face, std::initializer_list<std::u16string_view> names);
// The Chinese faces: no line gap, their cell height is their em size.
bool IsCjkFace(std::u16string_view face);
// The song faces ("宋体" and its kin), drawn sharp at the small sizes.
bool IsSongFace(std::u16string_view face);

}  // namespace plat

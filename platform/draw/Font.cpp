// Fonts as the windows ask for them, before a backend maps them to its own.
#include <algorithm>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/draw/FontFaces.h"
#include "platform/draw/Gdi.h"

namespace plat {

// Each name is compared without regard to case; the first match gives true, and an empty list
// gives false.
bool IsFaceOneOf(std::u16string_view face, std::initializer_list<std::u16string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::u16string_view n) { return EqualsNoCase(face, n); });
}

// The song faces plus the bold and the YaHei families, each under its Chinese and its Latin name.
bool IsCjkFace(std::u16string_view face) {
    return IsFaceOneOf(face, {u"宋体", u"新宋体", u"SimSun", u"NSimSun", u"黑体", u"SimHei", u"微软雅黑",
                          u"Microsoft YaHei"});
}

bool IsSongFace(std::u16string_view face) {
    return IsFaceOneOf(face, {u"宋体", u"新宋体", u"SimSun", u"NSimSun"});
}

Font::Font() : m_face(u"宋体") {}

// An empty face falls back to 宋体. The height's sign is dropped, so -12 and 12 give the same font,
// and a weight of zero or below becomes FW_NORMAL.
Font::Font(std::u16string_view face, int height, int weight, bool italic, bool underline)
    : m_face(face.empty() ? std::u16string(u"宋体") : std::u16string(face)),
      m_height(std::abs(height)),
      m_weight(weight <= 0 ? FW_NORMAL : weight),
      m_italic(italic),
      m_underline(underline) {}

}  // namespace plat

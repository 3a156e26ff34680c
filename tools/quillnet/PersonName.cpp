/*
 * Splits one name field into family and given name by the first rule that applies. A middle dot
 * puts the family name after the last dot, and a blank or tab puts it after the last blank. A
 * leading Han character takes one character, or a known two-character compound surname, as the
 * family name. Any other name becomes the family name with an empty given name.
 */
#include "tools/quillnet/PersonName.h"

#include "platform/Text.h"

namespace {

// The compound surnames still in use.
constexpr std::u16string_view kCompoundSurnames[] = {
    u"欧阳", u"司马", u"上官", u"诸葛", u"东方", u"皇甫", u"尉迟", u"公孙", u"慕容", u"长孙",
    u"宇文", u"司徒", u"夏侯", u"轩辕", u"令狐", u"端木", u"西门", u"南宫", u"独孤", u"呼延",
    u"闻人", u"澹台", u"公羊", u"赫连", u"太史", u"申屠", u"钟离", u"司空", u"鲜于", u"百里",
};

bool IsHan(char16_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

}  // namespace

PersonName SplitPersonName(std::u16string_view name) {
    name = plat::Trim(name);
    // Transliterated names: given names, a middle dot, the family name.
    const size_t dot = name.rfind(u'·');
    if (dot != std::u16string_view::npos)
        return {std::u16string(name.substr(dot + 1)), std::u16string(name.substr(0, dot))};
    // The name is trimmed first, so trailing blanks never leave an empty family name here.
    const size_t blank = name.find_last_of(u" \t");
    if (blank != std::u16string_view::npos)
        return {std::u16string(name.substr(blank + 1)),
                std::u16string(plat::Trim(name.substr(0, blank)))};
    // IsHan covers the CJK Unified Ideographs, Extension A and the Compatibility Ideographs
    // blocks.
    if (!name.empty() && IsHan(name[0])) {
        size_t length = 1;
        for (std::u16string_view s : kCompoundSurnames)
            if (name.size() > s.size() && name.substr(0, s.size()) == s) length = s.size();
        return {std::u16string(name.substr(0, length)), std::u16string(name.substr(length))};
    }
    return {std::u16string(name), u""};
}

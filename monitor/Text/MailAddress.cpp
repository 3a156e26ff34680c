#include "monitor/Text/MailAddress.h"

#include <regex>
#include <string>

namespace {

// The ideographs are written as a range of their own: "\w" and the classes
// differ between the standard libraries, explicit ranges do not.
const wchar_t kMailPattern[] =
    L"^((([-0-9a-zA-Z_.\u4e00-\u9fa5]+)@)|@)([-a-zA-Z0-9_\u4e00-\u9fa5]+)([.][-a-zA-Z0-9_\u4e00-\u9fa5])+";

// One wide character per UTF-16 unit: a character beyond the first plane stays
// two units, neither of which any range of the pattern holds, wherever wchar_t
// is wider.
std::wstring WideOf(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(wchar_t(c));
    return out;
}

// The account becomes the name of its folder; longer names no file system
// of ours takes (255 bytes of UTF-8, 255 UTF-16 units).
constexpr size_t kFolderNameLimit = 255;

size_t Utf8Length(std::u16string_view text) {
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

}  // namespace

bool IsMailAddress(std::u16string_view text) {
    if (text.size() > kFolderNameLimit || Utf8Length(text) > kFolderNameLimit) return false;
    static const std::wregex pattern(kMailPattern);
    const std::wstring input = WideOf(text);
    // Anchored at the start, not at the end.
    return std::regex_search(input, pattern, std::regex_constants::match_continuous);
}

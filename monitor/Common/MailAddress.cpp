#include "monitor/Common/MailAddress.h"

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

}  // namespace

bool IsMailAddress(std::u16string_view text) {
    static const std::wregex pattern(kMailPattern);
    const std::wstring input = WideOf(text);
    // Anchored at the start, not at the end.
    return std::regex_search(input, pattern, std::regex_constants::match_continuous);
}

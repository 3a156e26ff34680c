/*
 * Checks what a caller hands an HTTP request: a host name with no path, user or line characters in
 * it, and header lines kept trimmed and unique by name without regard to case.
 */
#include "platform/HttpInput.h"

#include "platform/Text.h"

namespace plat {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::u16string_view NameOf(std::u16string_view line) {
    return Trimmed(line.substr(0, line.find(u':')));
}

}  // namespace

bool IsHostName(std::u16string_view host) {
    // The explicit length 8 keeps the trailing zero unit in the set, so a host holding one is
    // refused.
    return !host.empty() &&
           host.find_first_of(std::u16string_view(u"/?#@ \r\n\0", 8)) == std::u16string_view::npos;
}

HeaderVerdict AddHeaderLine(std::vector<std::u16string>& headers, std::u16string_view line) {
    const std::u16string_view l = Trimmed(line);
    const size_t colon = l.find(u':');
    // A colon at 0 means no name; a CR or LF still there after trimming lies inside the line.
    if (colon == std::u16string_view::npos || colon == 0 ||
        l.find_first_of(u"\r\n") != std::u16string_view::npos)
        return HeaderVerdict::kMalformed;
    const std::u16string_view name = NameOf(l);
    for (const std::u16string& h : headers)
        if (EqualsNoCase(NameOf(h), name)) return HeaderVerdict::kDuplicate;
    headers.emplace_back(l);
    return HeaderVerdict::kAccepted;
}

}  // namespace plat
